#pragma once

#include "Command.h"
#include "Connection.h"
#include "Dataset.h"

#include <QDate>
#include <QObject>
#include <tuple>

// The 31 days of a month sheet in SQL: `pattern` with %1 the day (1..31), joined by `separator`.
QString ForEachDay(const QString &pattern, const QString &separator = QStringLiteral(", "));

// The program's one connection and the datasets and commands that more than
// one screen uses.
class TDataModule6 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule6(QObject *parent = nullptr);

    Connection ADO_DB{QStringLiteral("ADO_DB")};

    Dataset *Workers;
    Dataset *Izdel;
    Dataset *Oper;
    Dataset *Vid_oper;
    Dataset *Smena1;
    Dataset *Smena2;
    Dataset *Smena3;
    Dataset *Smena4;
    Dataset *H_Tabel_1;
    Dataset *H_Tabel_2;
    Dataset *H_Tabel_3;

    // Decimal separator for numbers in SQL text, read from accounts_dep.ver.
    QString DbDelim;

    using Binds = ::Binds;

    // Runs a count query (column "cnt"); above 0 shows `message` and answers true.
    bool IsDuplicate(const QString &sql, const QString &message = QString(), const Binds &binds = {});
    // Like IsDuplicate for typed names: counts the rows of `sql` whose `field`,
    // trimmed, equals `text` without regard to letter case (Cyrillic too, on any
    // server locale, because the comparison is made here).
    bool IsDuplicateName(const QString &sql, const QString &field, const QString &text,
                         const QString &message, const Binds &binds = {});
    // Puts DbDelim in place of the first "," (or, without one, the first ".").
    QString DbDecimal(const QString &text);

    // A statement run on the connection: its first value (null without rows),
    // its whole answer, or the rows it touched. Each call owns its statement.
    QVariant Value(const QString &sql, const Binds &binds = {});
    StatementResult Rows(const QString &sql, const Binds &binds = {});
    int Run(const QString &sql, const Binds &binds = {});

    // The shift list of shift 1..4.
    Dataset *ShiftList(int shift) const;
    // Sets the day's cell of the worker's shift time-sheet row to the hours of
    // his output rows of that shift and day (empty when none are left),
    // creating the month's row when hours appear and it has none. Takes the
    // day's lock first, so no roll-up misses another copy's uncommitted rows.
    void SetShiftDayHours(int workerId, int shift, const QDate &day);

    // The one writer of a time-sheet day cell: sets day `day`'s cell of the
    // month's row that `keyColumns` name (with their values in `key`) to
    // `hours` (null empties it), and inserts the row when hours appear and the
    // month has none.
    void SetDayCell(const QDate &day, const QVariant &hours, const QStringList &keyColumns, const Binds &key);

    // Inside a transaction: waits until no other copy of the program is saving
    // rows of this worker, shift and day, and keeps them out until the commit,
    // so duplicate checks and day totals see every row. Takes the day's month
    // shared first, so a month's rebuild and a save never interleave.
    void LockShiftDay(int workerId, int shift, const QDate &day);
    // The same for a works key (worker, kind, night mark, group) and day.
    void LockWorksDay(int workerId, int kind, int night, int nomId, const QDate &day);
    // A month's lock: shared for saves and deletes that roll up a day of it,
    // exclusive for a rebuild of the month, until the transaction ends.
    void LockMonth(int month, int year, bool exclusive);
    static QString MonthLockSql(int month, int year, bool exclusive);
    // Runs a lock statement unless the open transaction holds that lock already.
    void TakeLock(const QString &lockSql);
    // Several days' locks, each once and in one order, so two copies locking
    // the same days cannot wait for each other.
    using DayKey = std::tuple<int, int, QDate>;
    void LockShiftDays(QList<DayKey> keys);
    // The statement that takes one day's lock (every copy must use the same key).
    static QString ShiftDayLockSql(int workerId, int shift, const QDate &day);

    // A worker's day holds at most 24 hours: his output rows of every shift and
    // his works rows together. Called inside a command's transaction after it
    // has added `added` hours to the worker's day (the difference, for a
    // changed row); refuses the command (a Refusal naming the day and the
    // hours recorded before) when it raised the day above 24 hours. A day
    // already over them (older rows, the enterprise system) can still be
    // lowered or saved unchanged. Takes the worker's day lock, so two copies
    // saving for him at once cannot pass it together.
    void CheckWorkerDay(int workerId, const QDate &day, int added);
    static const int kHoursInDay = 24;

    static QString smenaSql(int shift);
    static QString hTabelSql(int shift);
};

extern TDataModule6 *DataModule6;
