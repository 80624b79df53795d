/*
 * Turns a norm price into the price a row gets, doubling it on a day off and then applying a shift
 * or night factor, and builds the texts that name an operation.
 */
#include "Pricing.h"

double OperationPrice(double normPrice, bool dayOff, int shift)
{
    double price = dayOff ? normPrice * 2 : normPrice;
    // The shift factor applies after the day-off doubling: a norm of 10 on a day off in shift 4
    // gives 10 * 2 * 1.5 = 30.
    if (shift == 3)
        price *= 1.2;
    else if (shift == 4)
        price *= 1.5;
    return price;
}

double WorksPrice(double normPrice, bool dayOff, bool night)
{
    double price = dayOff ? normPrice * 2 : normPrice;
    if (night)
        price *= 1.2;
    return price;
}

QString ProductKindText(int productKind)
{
    return productKind == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}

QString OperationText(const QString &mark, const QString &kind, int productKind)
{
    return mark.trimmed() + QStringLiteral("; ") + kind.trimmed() + QStringLiteral("; ") + ProductKindText(productKind);
}
