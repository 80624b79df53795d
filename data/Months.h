#pragma once

class Connection;

#include "SqlText.h"

#include <QDate>
#include <QStringList>

class Dataset;

// The month names of the month boxes, January first.
const QStringList &MonthNames();
// "Март 2026": the month's name and the year, as the sheets title them.
QString MonthTitle(int month, int year);

// A month as the statements query it: [first day, first day of the next month).
struct MonthPeriod {
    QDate first;
    QDate next;
    int days() const { return first.daysInMonth(); }
};
MonthPeriod MonthBounds(int month, int year);

// A month's values, by the one set of names every month statement uses:
// :from and :to (the first days of the month and of the next), :month and :year.
Binds MonthBinds(int month, int year);
// Runs a statement over the month with those of the month's values it names
// (on `connection`, the program's own by default).
StatementResult MonthRows(const QString &sql, int month, int year, Connection *connection = nullptr);
// Binds the month to a dataset's statement (closed): whichever of the month's values it names.
void SetMonth(Dataset *query, int month, int year);
