/*
 * Builds and runs the PostgreSQL transaction-level advisory locks that order the copies' writes,
 * one first key per kind of key: 7702 for months, 7701 for shift days, 7703 for works days, 7704
 * for worker days. Day statements take their month shared in the same round trip, and every door
 * except LockWorkerDay then calls RefuseClosedMonth. All of them go through TakeLock, which runs a
 * given statement once per transaction.
 */
#include "Locks.h"

#include "MonthClose.h"
#include "Unit6.h"

#include <algorithm>

QString MonthLockSql(int month, int year, bool exclusive)
{
    // The second key is year * 100 + month, e.g. November 2026 gives 202611, the same value the
    // day statements use for their shared month lock, so a rebuild and a save meet on one key.
    return QStringLiteral("select 1 as locked from (select %1(7702, %2)) l")
        .arg(exclusive ? QStringLiteral("pg_advisory_xact_lock") : QStringLiteral("pg_advisory_xact_lock_shared"))
        .arg(year * 100 + month);
}

void LockMonth(int month, int year, bool exclusive)
{
    TakeLock(MonthLockSql(month, year, exclusive));
    RefuseClosedMonth(month, year);
}

QString ShiftDayLockSql(int workerId, int shift, const QDate &day)
{
    // The day's month is taken shared first, in the same round trip.
    return QStringLiteral("select 1 as locked from (select pg_advisory_xact_lock_shared(7702, %4), "
                          "pg_advisory_xact_lock(7701, hashtext('%1:%2:%3'))) l")
        .arg(workerId)
        .arg(shift)
        .arg(day.toString(Qt::ISODate))
        .arg(day.year() * 100 + day.month());
}

void LockShiftDay(int workerId, int shift, const QDate &day)
{
    TakeLock(ShiftDayLockSql(workerId, shift, day));
    RefuseClosedMonth(day.month(), day.year());
}

// The keys come by value, so they can be sorted and deduplicated here.
void LockShiftDays(QList<DayKey> keys)
{
    // Months first, in one order, then the days: no two copies wait for each other.
    QList<int> months;
    for (const auto &key : keys)
        months << std::get<2>(key).year() * 100 + std::get<2>(key).month();
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    // With one month, each day's statement takes it shared itself; with several, all are taken
    // first in ascending order, e.g. days in 2026-12 and 2026-11 lock 202611, then 202612, before
    // any day. Each LockMonth also refuses a closed month.
    if (months.size() > 1)
        for (int m : months)
            LockMonth(m % 100, m / 100, false);
    // A std::tuple sorts by worker, then shift, then day, so every copy takes the same set in the
    // same order.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const auto &[worker, shift, day] : keys)
        LockShiftDay(worker, shift, day);
}

void LockWorksDay(int workerId, int kind, int night, int nomId, const QDate &day)
{
    TakeLock(QStringLiteral("select 1 as locked from (select pg_advisory_xact_lock_shared(7702, %1), "
                            "pg_advisory_xact_lock(7703, hashtext('%2:%3:%4:%5:%6'))) l")
                 .arg(day.year() * 100 + day.month())
                 .arg(workerId)
                 .arg(kind)
                 .arg(night)
                 .arg(nomId)
                 .arg(day.toString(Qt::ISODate)));
    RefuseClosedMonth(day.month(), day.year());
}

// Takes no month lock and makes no closed-month check.
void LockWorkerDay(int workerId, const QDate &day)
{
    TakeLock(QStringLiteral("select 1 as locked from (select pg_advisory_xact_lock(7704, hashtext('%1:%2'))) l")
                 .arg(workerId)
                 .arg(day.toString(Qt::ISODate)));
}

void TakeLock(const QString &lockSql)
{
    Connection &db = DataModule6->ADO_DB;
    // Outside a transaction PostgreSQL releases the lock when its own statement ends, so nothing
    // is remembered and it runs each time.
    const bool inTransaction = db.transactionDepth > 0;
    // The statement text is the key: two texts for one lock would both run.
    if (inTransaction && db.heldLocks.contains(lockSql))
        return;
    DataModule6->Value(lockSql);
    if (inTransaction)
        db.heldLocks.insert(lockSql);
}
