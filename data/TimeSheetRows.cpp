/*
 * Keeps the time-sheet table accounts_dep.h_tabel in step with the rows it sums. A single day is
 * re-summed from accounts_dep.smena (shift rows) or accounts_dep.fatigue (works rows) and written
 * through setDayCell. A rebuild deletes one kind of month row and reinserts it with one generated
 * INSERT … SELECT. ForEachDay and DaySums generate the 31-column lists those statements need.
 * Shift rows are told apart by smena>0 and works rows by smena=0, so each rebuild touches only its
 * own kind.
 */
#include "TimeSheetRows.h"

#include "Changes.h"
#include "Locks.h"
#include "Months.h"
#include "Transaction.h"
#include "Unit6.h"

namespace {
// The one writer of a day cell: sets day `day`'s cell of the month's row that
// `keyColumns` name (with their values in `key`) to `hours` (null empties
// it), and inserts the row when hours appear and the month has none.
void setDayCell(const QDate &day, const QVariant &hours, const QStringList &keyColumns, const Binds &key)
{
    // One key list yields both the filter and the insert placeholders, so the UPDATE and the
    // INSERT share the same binds: {w_id, smena} gives "w_id=:w_id and smena=:smena" and ":w_id,
    // :smena".
    QStringList where, values;
    for (const QString &c : keyColumns) {
        where << c + QStringLiteral("=:") + c;
        values << QLatin1Char(':') + c;
    }
    Binds binds = key;
    binds << qMakePair(QStringLiteral("month"), QVariant(day.month())) << qMakePair(QStringLiteral("year"), QVariant(day.year()))
          << qMakePair(QStringLiteral("tim"), hours.isNull() ? QVariant() : QVariant(hours.toInt()));
    // The cell's column comes from the day of the month: the 17th writes d17. Only the column name
    // is put into the SQL text, and day() keeps it within d1..d31.
    const QString column = QStringLiteral("d%1").arg(day.day());
    const int updated =
        DataModule6->Run(QStringLiteral("update accounts_dep.h_tabel set %1=:tim where %2 and month=:month and year=:year")
                             .arg(column, where.join(QStringLiteral(" and "))),
                         binds);
    // When the update found no row and the hours are null, nothing is written, since a missing
    // month row already reads as an empty cell.
    if (updated > 0 || hours.isNull())
        return;
    // Creates the month's row with only this day's cell filled; the other 30 day columns are not
    // set here.
    DataModule6->Run(QStringLiteral("insert into accounts_dep.h_tabel(%1, month, year, %2) values(%3, :month, :year, :tim)")
                         .arg(keyColumns.join(QStringLiteral(", ")), column, values.join(QStringLiteral(", "))),
                     binds);
}

// In one transaction under the month's exclusive lock: deletes the month's
// rows that `rowsOfMonth` selects and inserts them anew with `insertSql`
// (both with the month's values); answers how many it inserted.
int rebuildMonthRows(int month, int year, const QString &rowsOfMonth, const QString &insertSql, const Progress &progress)
{
    // Progress is reported only twice, as 0 of the month's days before the work and all of them
    // after, with nothing in between.
    const MonthPeriod period = MonthBounds(month, year);
    if (progress)
        progress(0, period.days());
    Transaction tx(&DataModule6->ADO_DB);
    LockMonth(month, year, true);
    // rowsOfMonth is pasted into the text as a raw condition: "smena>0" or "smena=0". The delete
    // needs only :month and :year, while the insert gets MonthBinds because its statement also
    // refers to :from and :to.
    DataModule6->Run(QStringLiteral("delete from accounts_dep.h_tabel where ") + rowsOfMonth +
                         QStringLiteral(" and month=:month and year=:year"),
                     {{QStringLiteral("month"), month}, {QStringLiteral("year"), year}});
    const int written = DataModule6->Run(insertSql, MonthBinds(month, year));
    // The change is announced before the commit, so it happens inside the transaction.
    AnnounceChange({Change::Month, period.first});
    tx.commit();
    if (progress)
        progress(period.days(), period.days());
    return written;
}
} // namespace

// Always 31 days, whatever the month's length: "d%1" gives "d1, d2, …, d31".
QString ForEachDay(const QString &pattern, const QString &separator)
{
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << pattern.arg(d);
    return days.join(separator);
}

QString DaySums(const QString &value, const QString &dateColumn)
{
    // Each day's filter compares the date with a constant the server folds
    // once; a day number computed from the date would be computed 31 times a row.
    QStringList days;
    // For d=3 this gives "sum(coalesce(time, 0)) filter (where data = :from::date + 2) as d3". In
    // a 30-day month, d31 compares with the next month's first day, which the rebuilds' "< :to"
    // range leaves out, so that sum covers no rows and the cell stays empty.
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("sum(coalesce(%1, 0)) filter (where %2 = :from::date + %3) as d%4")
                    .arg(value, dateColumn)
                    .arg(d - 1)
                    .arg(d);
    return days.join(QStringLiteral(",\n"));
}

// The key is worker and shift; the sum groups to one row or none, so no rows gives null and the
// cell is emptied.
void SetShiftDayHours(int workerId, int shift, const QDate &day)
{
    LockShiftDay(workerId, shift, day);
    const QVariant hours = DataModule6->Value(
        QStringLiteral("select sum(time) as tim from accounts_dep.smena where w_id=:w_id and smena=:smena and "
                       "data=:data group by w_id, smena, data"),
        {{QStringLiteral("w_id"), workerId}, {QStringLiteral("smena"), shift}, {QStringLiteral("data"), day}});
    setDayCell(day, hours, {QStringLiteral("w_id"), QStringLiteral("smena")},
               {{QStringLiteral("w_id"), workerId}, {QStringLiteral("smena"), shift}});
}

// No lock is taken here; SaveWorksRow and DeleteWorksRow take the key's day lock before calling
// it.
void SetWorksDayHours(const WorksKey &key, const QDate &day)
{
    const Binds keyValues{{QStringLiteral("w_id"), key.workerId},
                          {QStringLiteral("i_type"), key.kind},
                          {QStringLiteral("i_night"), key.night},
                          {QStringLiteral("id_nom"), key.nomId}};
    Binds binds = keyValues;
    binds << qMakePair(QStringLiteral("day"), QVariant(day));
    const QVariant hours = DataModule6->Value(
        QStringLiteral("select sum(f.cnt) as tim from accounts_dep.fatigue f where f.id_p=:w_id and f.id_o=:i_type and "
                       "i_night=:i_night and id_nom=:id_nom and f.d_date=:day group by f.id_p, f.d_date"),
        binds);
    setDayCell(day, hours,
               {QStringLiteral("w_id"), QStringLiteral("i_type"), QStringLiteral("i_night"), QStringLiteral("id_nom")},
               keyValues);
}

// One inserted row per shift and worker. Rows without a worker or with shift 0 are left out, so
// they never reach a shift row.
QString RebuildShiftsSql()
{
    return QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, %1)\n"
                          "select smena, w_id, :month, :year,\n%2\n"
                          "from accounts_dep.smena where data >= :from and data < :to and smena > 0 and w_id is not null\n"
                          "group by smena, w_id")
        .arg(ForEachDay(QStringLiteral("d%1")), DaySums(QStringLiteral("time"), QStringLiteral("data")));
}

// coalesce(i_night, 0) puts rows with a null night mark and with night 0 into one time-sheet row,
// written as night 0.
QString RebuildWorksSql()
{
    return QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, %1)\n"
                          "select id_o, id_p, coalesce(i_night, 0), :month, :year, id_nom,\n%2\n"
                          "from accounts_dep.fatigue where d_date >= :from and d_date < :to and id_p is not null\n"
                          "group by id_p, id_o, coalesce(i_night, 0), id_nom")
        .arg(ForEachDay(QStringLiteral("d%1")), DaySums(QStringLiteral("cnt"), QStringLiteral("d_date")));
}

int RebuildShifts(int month, int year, const Progress &progress)
{
    return rebuildMonthRows(month, year, QStringLiteral("smena>0"), RebuildShiftsSql(), progress);
}

int RebuildWorks(int month, int year, const Progress &progress)
{
    return rebuildMonthRows(month, year, QStringLiteral("smena=0"), RebuildWorksSql(), progress);
}
