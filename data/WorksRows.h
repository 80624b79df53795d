#pragma once

#include "TimeSheetRows.h"

#include <QDate>
#include <QString>

// The writes of works rows (accounts_dep.fatigue): hours of maintenance works
// (kind 7777) and average piece-rate works (7778) per worker, group and day,
// each one transaction with the time-sheet cells that follow from it.

const int kMaintenanceWorks = 7777;
const int kAveragePieceWorks = 7778;

struct WorksRow {
    WorksKey key;
    QDate day;
    int hours = 0;
    double price = 0;
    bool holiday = false;
    int shift = 1;
};

// Adds a works row (id 0) or changes one, with the day cells of its key and,
// when the change moved it to another key, of the old key: one transaction.
// Answers the row's id.
int SaveWorksRow(int id, const WorksRow &row);
// Deletes a works row and clears its hours from its key's day cell.
void DeleteWorksRow(int id);

// Sets the price of every average piece-rate works row of the month to the
// worker's piece-rate earnings per hour in the month, with the row's weekend
// and night factors; 0 for a worker without output hours. Under the month's
// exclusive lock, so saves of the month never interleave with it. Answers how
// many rows it priced.
int ComputeAveragePrices(int month, int year);
// The statement's definitions (after "with"; the month's values), ending
// in "average_prices": each such row's id and the price it gets.
QString AveragePricesSql();
// What makes a works row (named `row`) one of the month's average piece-rate
// rows. A statement joining "average_prices" back to the works rows repeats it,
// so the rows are found by the month's index, not by reading every year's.
QString AverageRowsOf(const QString &row);
