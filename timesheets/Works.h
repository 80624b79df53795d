#pragma once

#include "ShiftSheet.h"

#include <QDate>

// The works register: hours of maintenance works (kind 7777) and average
// piece-rate works (7778) per worker, group and day, and the works-based rows
// of the time sheet that follow them.

const int kMaintenanceWorks = 7777;
const int kAveragePieceWorks = 7778;

// The key of a works-based time-sheet row, less the month.
struct WorksKey {
    int workerId = 0;
    int kind = 0;
    int night = 0;
    int nomId = 0;
    bool operator==(const WorksKey &o) const
    {
        return workerId == o.workerId && kind == o.kind && night == o.night && nomId == o.nomId;
    }
    bool operator<(const WorksKey &o) const
    {
        return std::tie(workerId, kind, night, nomId) < std::tie(o.workerId, o.kind, o.night, o.nomId);
    }
};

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

// Sets the day cell of a works key to the hours of its works rows that day
// (empty when none are left), creating the month's row when hours appear.
void SetWorksDayHours(const WorksKey &key, const QDate &day);

// Rebuilds the month's works-based time-sheet rows from the works rows, in one
// transaction under the month's exclusive lock; shift rows are kept.
// Answers how many lines it wrote.
int RebuildWorks(int month, int year, const Progress &progress = {});
QString RebuildWorksSql();

// Sets the price of every average piece-rate works row of the month to the
// worker's piece-rate earnings per hour in the month, with the row's weekend
// and night factors; 0 for a worker without output hours. Under the month's
// exclusive lock, so saves of the month never interleave with it. Answers how
// many rows it priced.
int ComputeAveragePrices(int month, int year);
// The statement's definitions (after "with"; parameters m, y, d1, d2), ending
// in "average_prices": each such row's id and the price it gets.
QString AveragePricesSql();
// What makes a works row (named `row`) one of the month's average piece-rate
// rows. A statement joining "average_prices" back to the works rows repeats it,
// so the rows are found by the month's index, not by reading every year's.
QString AverageRowsOf(const QString &row);
