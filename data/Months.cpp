/*
 * Month names, titles and the [first day, next month's first day) bounds every month statement
 * queries. MonthBinds names the four values such statements use; MonthRows runs a statement with
 * them, and SetMonth hands them to a closed dataset.
 */
#include "Months.h"

#include "Dataset.h"
#include "Unit6.h"

const QStringList &MonthNames()
{
    static const QStringList names{"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                   "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    return names;
}

QString MonthTitle(int month, int year)
{
    // A month outside 1..12 gives an empty name, e.g. MonthTitle(13, 2026) is " 2026".
    return MonthNames().value(month - 1) + QLatin1Char(' ') + QString::number(year);
}

MonthPeriod MonthBounds(int month, int year)
{
    const QDate first(year, month, 1);
    // December rolls the year over: 2026-12-01 to 2027-01-01.
    return {first, first.addMonths(1)};
}

Binds MonthBinds(int month, int year)
{
    const MonthPeriod period = MonthBounds(month, year);
    return {{QStringLiteral("from"), period.first}, {QStringLiteral("to"), period.next},
            {QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
}

StatementResult MonthRows(const QString &sql, int month, int year, Connection *connection)
{
    return runStatement(connection ? connection : &DataModule6->ADO_DB, StatementParams(sql, MonthBinds(month, year)));
}

void SetMonth(Dataset *query, int month, int year)
{
    query->close();
    // Only the values the statement names are set, so one using just :from and :to still binds.
    for (const auto &b : MonthBinds(month, year))
        if (query->hasParam(b.first))
            query->setParam(b.first, b.second);
}
