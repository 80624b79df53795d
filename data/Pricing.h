#pragma once

#include <QString>

// The rules by which output and works are priced, and the texts that name what
// is priced. Amounts stored in the database include the regional coefficient.

// The price an output row gets for an operation: the norm price, doubled on a
// day off, then times 1.2 in shift 3 or 1.5 in overtime (shift 4).
double OperationPrice(double normPrice, bool dayOff, int shift);

// The hourly price of a works row: the kind's norm price, doubled for work on
// a day off, then times 1.2 for night work.
double WorksPrice(double normPrice, bool dayOff, bool night);

// "Готовая продукция" for product kind 0, "Заготовки" otherwise.
QString ProductKindText(int productKind);
// The operation text the output position editor shows: "mark; kind; product kind".
QString OperationText(const QString &mark, const QString &kind, int productKind);
