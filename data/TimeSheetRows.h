#pragma once

#include "Progress.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <tuple>

// The writes of the time sheet (accounts_dep.h_tabel): a month's row per
// worker and shift, or per works key, with one cell per day. A day cell
// follows the rows it sums; a rebuild writes a month anew.

// The 31 days of a month row in SQL: `pattern` with %1 the day (1..31), joined by `separator`.
QString ForEachDay(const QString &pattern, const QString &separator = QStringLiteral(", "));
// The 31 sums of `value` over the rows dated on each day by `dateColumn`
// (rows without a value count 0), as d1..d31; the month starts at :from.
QString DaySums(const QString &value, const QString &dateColumn);

// Sets the day's cell of the worker's shift row to the hours of his output
// rows of that shift and day (empty when none are left), creating the month's
// row when hours appear and it has none. Takes the day's lock first, so no
// roll-up misses another copy's uncommitted rows.
void SetShiftDayHours(int workerId, int shift, const QDate &day);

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
// Sets the day cell of a works key to the hours of its works rows that day
// (empty when none are left), creating the month's row when hours appear.
void SetWorksDayHours(const WorksKey &key, const QDate &day);

// Rebuilds a month's shift rows (shift 1..4) from the output rows, in one
// transaction under the month's exclusive lock: a day cell is the sum of the
// hours of the worker's rows of that day and shift (rows without hours count
// 0); a day without rows stays empty. Works-based rows are kept. Answers how
// many lines it wrote.
int RebuildShifts(int month, int year, const Progress &progress = {});
// The same for the works-based rows, from the works rows; shift rows are kept.
int RebuildWorks(int month, int year, const Progress &progress = {});
// The statements the rebuilds insert a month with (the month's values).
QString RebuildShiftsSql();
QString RebuildWorksSql();
