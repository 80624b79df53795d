#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <tuple>

// The advisory locks that keep the copies' writes apart; a door that takes a
// month's lock, or a day's (which takes its month's), is refused there when
// the month is closed. Each is held until
// the open transaction ends; one already held by it is not taken again. Every
// copy must lock a key with the same statement, so the statements are here
// and nowhere else (they hold only numbers and dates the program made).

// A month's lock: shared for saves and deletes that roll up a day of it,
// exclusive for a rebuild of the month.
QString MonthLockSql(int month, int year, bool exclusive);
void LockMonth(int month, int year, bool exclusive);

// The rows of one worker, shift and day: a copy saving them waits until no
// other copy is, so duplicate checks and day totals see every row. Takes the
// day's month shared first, so a month's rebuild and a save never interleave.
QString ShiftDayLockSql(int workerId, int shift, const QDate &day);
void LockShiftDay(int workerId, int shift, const QDate &day);
// Several days' locks, each once and in one order, so two copies locking
// the same days cannot wait for each other.
using DayKey = std::tuple<int, int, QDate>; // worker, shift, day
void LockShiftDays(QList<DayKey> keys);

// The same for a works key (worker, kind, night mark, group) and day.
void LockWorksDay(int workerId, int kind, int night, int nomId, const QDate &day);

// A worker's whole day, output and works rows alike (the 24-hour rule).
void LockWorkerDay(int workerId, const QDate &day);

// Runs a lock statement unless the open transaction holds that lock already.
void TakeLock(const QString &lockSql);
