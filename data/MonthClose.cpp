/*
 * Records, reopens and checks month closes kept in accounts_dep.month_close. closeWhere is the one
 * reader: it answers a month's newest close row, optionally only one not reopened, and nothing on
 * a database without the table. RefuseClosedMonth is what the lock doors call; RecordClose writes
 * into the caller's transaction, while ReopenMonth opens its own, takes the month's exclusive lock
 * and announces the change before committing, so the other copies hear of it only once it has
 * committed.
 */
#include "MonthClose.h"

#include "Changes.h"
#include "Format.h"
#include "Handler.h"
#include "Locks.h"
#include "Months.h"
#include "Transaction.h"
#include "Unit6.h"


namespace {
// The order here is the index order recordOf reads; coalesce turns missing text into '' while
// reopened_at stays null, so a close not reopened has an invalid reopenedAt.
const QString kCloseColumns = QStringLiteral(
    "id, closed_at, closed_by, coalesce(workstation, ''), coalesce(mode, ''), reopened_at, coalesce(reopened_by, ''), "
    "coalesce(reopen_reason, '')");

MonthCloseRecord recordOf(const QVector<QVariant> &r)
{
    MonthCloseRecord c;
    c.id = r[0].toInt();
    c.closedAt = r[1].toDateTime();
    c.closedBy = r[2].toString();
    c.workstation = r[3].toString();
    c.mode = r[4].toString();
    c.reopenedAt = r[5].toDateTime();
    c.reopenedBy = r[6].toString();
    c.reason = r[7].toString();
    return c;
}

// Whether the database keeps closes (data/journal.sql has been run on it): a
// database without them has no closed month, and its screens still work.
bool closesKept()
{
    // A true answer is kept until the connection string changes; a false one is asked again on
    // every call, so a database that gains the table is seen without a restart.
    static QString database;
    static bool kept = false;
    const QString current = DataModule6->ADO_DB.connectionString();
    if (database != current || !kept) {
        kept = DataModule6->Value(QStringLiteral("select to_regclass('accounts_dep.month_close') is not null")).toBool();
        database = current;
    }
    return kept;
}

// `which` is SQL text appended after the month condition; only constant strings are passed here.
// Among several closes the highest id wins.
std::optional<MonthCloseRecord> closeWhere(int month, int year, const QString &which)
{
    if (!closesKept())
        return std::nullopt;
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select %1 from accounts_dep.month_close where month = :month and year = :year %2 "
                       "order by id desc limit 1")
            .arg(kCloseColumns, which),
        {{QStringLiteral("month"), month}, {QStringLiteral("year"), year}});
    if (r.rows.isEmpty())
        return std::nullopt;
    return recordOf(r.rows[0]);
}

QString when(const QDateTime &at)
{
    const QDateTime local = at.toLocalTime();
    return DateToStr(local.date()) + QStringLiteral(" в ") + local.toString(QStringLiteral("HH:mm"));
}
} // namespace

std::optional<MonthCloseRecord> LastClose(int month, int year)
{
    return closeWhere(month, year, QString());
}

bool IsMonthClosed(int month, int year)
{
    // Any close row of the month not yet reopened makes it closed.
    return closeWhere(month, year, QStringLiteral("and reopened_at is null")).has_value();
}

QString ClosedMonthText(int month, int year, const MonthCloseRecord &close)
{
    // E.g. closedBy "sys", workstation "W1" and an empty mode give "sys, рабочее место W1".
    QStringList who{close.closedBy};
    if (!close.workstation.isEmpty())
        who << QStringLiteral("рабочее место ") + close.workstation;
    if (!close.mode.isEmpty())
        who << QStringLiteral("режим: ") + close.mode;
    return QStringLiteral("Месяц %1 закрыт %2 (%3). Изменять его нельзя. Чтобы изменить, откройте месяц: "
                          "«Табель» → «Открыть месяц…» в полном режиме или tabel-batch reopen %4 --reason ПРИЧИНА.")
        .arg(MonthTitle(month, year), when(close.closedAt), who.join(QStringLiteral(", ")),
             QDate(year, month, 1).toString(QStringLiteral("yyyy-MM")));
}

void RefuseClosedMonth(int month, int year)
{
    Connection &db = DataModule6->ADO_DB;
    // The mark lives in heldLocks beside the lock statements, under a text no lock statement has
    // (e.g. "open 2026-11"), so a month found open is not asked again in the same transaction; a
    // closed month throws and is never marked.
    const QString key = QStringLiteral("open %1-%2").arg(year).arg(month);
    if (db.transactionDepth > 0 && db.heldLocks.contains(key))
        return;
    if (const auto close = closeWhere(month, year, QStringLiteral("and reopened_at is null")))
        throw Refusal(ClosedMonthText(month, year, *close));
    if (db.transactionDepth > 0)
        db.heldLocks.insert(key);
}

int RecordClose(int month, int year, const QString &figuresSql)
{
    // Refused before anything is written.
    if (!closesKept())
        throw Refusal(QStringLiteral("Месяц %1 не закрыт: в базе нет таблиц закрытия месяцев и журнала изменений. "
                                     "Администратору нужно один раз выполнить journal.sql (из документации программы). "
                                     "Ничего не изменено.")
                          .arg(MonthTitle(month, year)));
    // Only month, year, workstation and mode are given; the rest of the close row comes from the
    // table itself.
    const int id = DataModule6
                       ->Value(QStringLiteral("insert into accounts_dep.month_close (month, year, workstation, mode) "
                                              "values (:month, :year, :workstation, :mode) returning id"),
                               {{QStringLiteral("month"), month},
                                {QStringLiteral("year"), year},
                                {QStringLiteral("workstation"), Workstation()},
                                {QStringLiteral("mode"), SessionMode()}})
                       .toInt();
    // figuresSql gets the month's values (:from, :to, :month, :year) plus :close_id, and is
    // wrapped as the subquery f whose w_id, hours, money and money_net are copied.
    Binds binds = MonthBinds(month, year);
    binds << qMakePair(QStringLiteral("close_id"), QVariant(id));
    runStatement(&DataModule6->ADO_DB,
                 StatementParams(QStringLiteral("insert into accounts_dep.month_close_figures (close_id, w_id, hours, money, "
                                                "money_net)\nselect :close_id, w_id, hours, money, money_net from (") +
                                     figuresSql + QStringLiteral(") f"),
                                 binds));
    AnnounceChange({Change::Month, QDate(year, month, 1)});
    return id;
}

void ReopenMonth(int month, int year, const QString &reason)
{
    // Checked before any transaction opens, so an empty reason touches nothing; the reason is
    // stored trimmed.
    if (reason.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Укажите причину, по которой месяц %1 открывается.").arg(MonthTitle(month, year)));
    Transaction tx(&DataModule6->ADO_DB);
    // The month's own lock, without the refusal the other doors make.
    TakeLock(MonthLockSql(month, year, true));
    // Every close of the month not yet reopened is marked; zero rows means no open close, and the
    // refusal below leaves the transaction uncommitted.
    const int reopened = DataModule6->Run(
        QStringLiteral("update accounts_dep.month_close set reopened_at = now(), reopened_by = session_user, "
                       "reopen_reason = :reason, reopen_from = :from where month = :month and year = :year and "
                       "reopened_at is null"),
        {{QStringLiteral("reason"), reason.trimmed()},
         {QStringLiteral("from"), Workstation() + QStringLiteral(", режим: ") + SessionMode()},
         {QStringLiteral("month"), month},
         {QStringLiteral("year"), year}});
    if (reopened == 0)
        throw Refusal(QStringLiteral("Месяц %1 не закрыт.").arg(MonthTitle(month, year)));
    // Announced before the commit, so the notice goes out with it.
    AnnounceChange({Change::Month, QDate(year, month, 1)});
    tx.commit();
}
