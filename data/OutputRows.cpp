/*
 * Writes output rows (accounts_dep.smena) for the screens, each command in its own transaction. A
 * command reads where a stored row stands, takes the shift-day or month locks from Locks.h (which
 * refuse a closed month), checks, writes, sets the shift day's hours in the time sheet through
 * SetShiftDayHours and announces every day and shift it touched before committing. The split
 * helpers keep a brigade's worker list in person_temp until SaveBrigadeSplit turns it into assist
 * rows.
 */
#include "OutputRows.h"

#include "Changes.h"

#include "DbError.h"
#include "Handler.h"
#include "Papers.h"
#include "Transaction.h"
#include "Locks.h"
#include "TimeSheetRows.h"
#include "Unit6.h"
#include "WorkerDay.h"

#include <QMap>
#include <QSet>
#include <optional>

namespace {
// The acceptance mark is not among these, so an update leaves it and insertRow adds it.
Binds rowBinds(const OutputRow &row)
{
    return {{QStringLiteral("w_id"), row.workerId}, {QStringLiteral("i_id"), row.productId},
            {QStringLiteral("o_id"), row.operId},   {QStringLiteral("cena"), row.price},
            {QStringLiteral("kol_vo"), row.quantity}, {QStringLiteral("brak"), row.defects},
            {QStringLiteral("data"), row.day},      {QStringLiteral("smena"), row.shift},
            {QStringLiteral("color"), row.colour},  {QStringLiteral("time"), row.hours},
            {QStringLiteral("vvod"), row.entered}};
}

// A new output row, the enterprise's columns zero; its id.
int insertRow(const OutputRow &row)
{
    Binds binds = rowBinds(row);
    binds << qMakePair(QStringLiteral("ok"), QVariant(row.ok));
    // The enterprise's columns go in as zero; the new id comes from the returning clause.
    return DataModule6
        ->Value(QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                               "vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(:w_id, "
                               ":i_id, :o_id, :cena, :kol_vo, :brak, :data, :smena, :color, :time, :vvod, :ok, 0, 0, 0, 0, "
                               "0, 0) returning id as cur_id"),
                binds)
        .toInt();
}

// Rewrites a row's values; its acceptance mark stays.
void updateRow(int id, const OutputRow &row)
{
    Binds binds = rowBinds(row);
    binds << qMakePair(QStringLiteral("id"), QVariant(id));
    // The enterprise's columns are reset to zero here as well.
    DataModule6->Run(QStringLiteral(
                         "update accounts_dep.SMENA set w_id=:w_id, i_id=:i_id, o_id=:o_id, cena=:cena, kol_vo=:kol_vo, "
                         "brak=:brak, data=:data, smena=:smena, color=:color, time=:time, vvod=:vvod, prize=0, id_doc=0, "
                         "id_doc_item=0, f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=:id"),
                     binds);
}

// Where a stored row stands (its worker, shift and day) and its hours; nothing once deleted.
struct Stored {
    DayKey day;
    int hours = 0;
};
// Read before any lock, so the commands know which day key to lock.
std::optional<Stored> storedRow(int id)
{
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select w_id, smena, data, time from accounts_dep.smena where id=:id"), {{QStringLiteral("id"), id}});
    if (r.rows.isEmpty())
        return std::nullopt;
    return Stored{{r.rows[0][0].toInt(), r.rows[0][1].toInt(), r.rows[0][2].toDate()}, r.rows[0][3].toInt()};
}

// A duplicate has the same worker, operation, product, day, shift and colour.
bool isDuplicate(int id, const OutputRow &row)
{
    Binds key{{QStringLiteral("w_id"), row.workerId}, {QStringLiteral("o_id"), row.operId},
              {QStringLiteral("i_id"), row.productId}, {QStringLiteral("data"), row.day},
              {QStringLiteral("smena"), row.shift},    {QStringLiteral("color"), row.colour}};
    // On an update the row itself is left out, so saving it with unchanged values passes.
    if (id != 0)
        key << qMakePair(QStringLiteral("id"), QVariant(id));
    return DataModule6
               ->Value(QStringLiteral("select count(id) as cnt from accounts_dep.SMENA where w_id=:w_id and o_id=:o_id and "
                                      "i_id=:i_id and data=:data and smena=:smena") +
                           (id != 0 ? QStringLiteral(" and id<>:id") : QString()) + QStringLiteral(" and color=:color"),
                       key)
               .toInt() > 0;
}

// A row no paper can hold is refused before anything is written.
void refuseOutsized(const OutputRow &row)
{
    RefuseOutsized(OutsizedOutput(double(row.quantity), row.defects, row.price, row.hours));
}
} // namespace

int SaveOutputRow(int id, const OutputRow &row)
{
    // Runs before the transaction opens, so an outsized row touches nothing.
    refuseOutsized(row);
    Transaction tx(&DataModule6->ADO_DB);
    std::optional<Stored> stored;
    if (id != 0) {
        stored = storedRow(id);
        // P0002 is PostgreSQL's no-data-found state.
        if (!stored)
            throw DbError(QStringLiteral("output row %1 no longer exists").arg(id), QStringLiteral("P0002"));
    }
    const DayKey after{row.workerId, row.shift, row.day};
    // The old key is locked too, since its day's hours change; LockShiftDays sorts and
    // deduplicates, so a row kept on its day locks once.
    LockShiftDays(stored ? QList<DayKey>{after, stored->day} : QList<DayKey>{after});
    // Under the day lock, so another copy's row for the same key is already committed or still
    // waiting.
    if (isDuplicate(id, row))
        throw Refusal(QStringLiteral("Позиция с такими параметрами уже заведена!"));
    if (id == 0)
        id = insertRow(row);
    else
        updateRow(id, row);
    // What the command adds to the worker's day: a changed row that stays on
    // it adds only its difference.
    const bool sameDay = stored && std::get<0>(stored->day) == row.workerId && std::get<2>(stored->day) == row.day;
    // E.g. a row changed from 3 to 5 hours on the same worker and day adds 2, even across shifts;
    // one moved to another day adds all 5.
    CheckWorkerDay(row.workerId, row.day, row.hours - (sameDay ? stored->hours : 0));
    SetShiftDayHours(row.workerId, row.shift, row.day);
    AnnounceChange({Change::Output, row.day, row.shift});
    // A row moved off its worker, shift or day also leaves its old cell to recompute and announce.
    if (stored && stored->day != after) {
        const auto &[worker, shift, day] = stored->day;
        SetShiftDayHours(worker, shift, day);
        AnnounceChange({Change::Output, day, shift});
    }
    tx.commit();
    return id;
}

void DeleteOutputRow(int id)
{
    Transaction tx(&DataModule6->ADO_DB);
    const std::optional<Stored> stored = storedRow(id);
    if (!stored)
        return; // another copy deleted it already
    const auto &[worker, shift, day] = stored->day;
    // Locked after the read; the delete and the recount then run under the lock.
    LockShiftDay(worker, shift, day);
    DataModule6->Run(QStringLiteral("delete from accounts_dep.smena where id=:id"), {{QStringLiteral("id"), id}});
    SetShiftDayHours(worker, shift, day);
    AnnounceChange({Change::Output, day, shift});
    tx.commit();
}

int DeleteOutputRowsOfProduct(int productId)
{
    const Binds product{{QStringLiteral("id"), productId}};
    Transaction tx(&DataModule6->ADO_DB);
    // Years of rows may go: each month once, exclusively, instead of a lock per day.
    for (const auto &m : DataModule6
                             ->Rows(QStringLiteral("select distinct extract(year from data)::int as y, extract(month from "
                                                   "data)::int as m from accounts_dep.smena where i_id=:id and data is not "
                                                   "null order by 1, 2"),
                                    product)
                             .rows)
        LockMonth(m[1].toInt(), m[0].toInt(), true);
    const StatementResult gone = DataModule6->Rows(
        QStringLiteral("delete from accounts_dep.smena where i_id=:id returning w_id, smena, data"), product);
    // The cells the rows leave, by day of the month: one statement per day sets
    // them all to what their remaining rows hold (empty without rows).
    QMap<int, QSet<QString>> cells;
    QSet<QPair<QDate, int>> days;
    for (const auto &r : gone.rows) {
        const QDate day = r[2].toDate();
        // A row without a valid day or with shift below 1 has no time-sheet cell and is not
        // announced.
        if (!day.isValid() || r[1].toInt() < 1)
            continue;
        days << qMakePair(day, r[1].toInt());
        // A row with a null worker is announced but has no cell to reset.
        if (!r[0].isNull())
            cells[day.day()] << QStringLiteral("(%1, %2, %3, %4)").arg(r[0].toInt()).arg(r[1].toInt()).arg(day.year()).arg(day.month());
    }
    // One statement per day-of-month number: rows gone on 2026-11-05 and 2026-12-05 both land in
    // cells[5], one update sets d5 for both months' tuples, and make_date picks each row's own
    // date; a sum over no rows is null.
    for (auto c = cells.begin(); c != cells.end(); ++c)
        DataModule6->Run(QStringLiteral("update accounts_dep.h_tabel h set d%1=(select sum(s.time) from accounts_dep.smena s "
                                        "where s.w_id=h.w_id and s.smena=h.smena and s.data=make_date(h.year, h.month, %1)) "
                                        "where h.smena>0 and (h.w_id, h.smena, h.year, h.month) in (values %2)")
                             .arg(c.key())
                             .arg(QStringList(c.value().begin(), c.value().end()).join(QStringLiteral(", "))));
    for (const auto &[day, shift] : days)
        AnnounceChange({Change::Output, day, shift});
    tx.commit();
    // Counts every deleted row, those skipped above included.
    return int(gone.rows.size());
}

void MarkOutputRow(int id, const QString &mark)
{
    Transaction tx(&DataModule6->ADO_DB);
    // A missing row gives an invalid date: no lock is taken, and the update below matches nothing
    // and announces nothing.
    const QDate day = DataModule6->Value(QStringLiteral("select data from accounts_dep.smena where id=:id"),
                                         {{QStringLiteral("id"), id}})
                          .toDate();
    if (day.isValid())
        LockMonth(day.month(), day.year(), false);
    const StatementResult marked =
        DataModule6->Rows(QStringLiteral("update accounts_dep.smena set ok=:ok where id=:id returning data, smena"),
                          {{QStringLiteral("ok"), mark}, {QStringLiteral("id"), id}});
    for (const auto &r : marked.rows)
        AnnounceChange({Change::Output, r[0].toDate(), r[1].toInt()});
    tx.commit();
}

void AddSplitWorker(int rowId, int workerId, double payPerHour, double hours)
{
    // Runs on its own, with whatever transaction and locks the caller holds.
    DataModule6->Run(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time) "
                                    "values(:id_smena, :id_person, :f_count, :f_time)"),
                     {{QStringLiteral("id_smena"), rowId},
                      {QStringLiteral("id_person"), workerId},
                      {QStringLiteral("f_count"), payPerHour},
                      {QStringLiteral("f_time"), hours}});
}

void RemoveSplitWorker(int listId)
{
    DataModule6->Run(QStringLiteral("DELETE FROM accounts_dep.person_temp WHERE id=:id"), {{QStringLiteral("id"), listId}});
}

void ClearSplit(int rowId)
{
    DataModule6->Run(QStringLiteral("DELETE FROM accounts_dep.person_temp WHERE id_smena=:id"), {{QStringLiteral("id"), rowId}});
}

void SaveBrigadeSplit(const OutputRow &mainRow, const QList<SplitWorker> &workers)
{
    Transaction tx(&DataModule6->ADO_DB);
    QList<DayKey> days;
    for (const SplitWorker &w : workers)
        days << DayKey{w.workerId, mainRow.shift, mainRow.day};
    // Every worker shares the main row's shift and day, so all their locks are taken before any
    // insert.
    LockShiftDays(days);
    for (const SplitWorker &w : workers) {
        OutputRow row;
        row.workerId = w.workerId;
        row.productId = mainRow.productId;
        row.operId = kAssistOperation;
        row.price = w.pay;
        row.quantity = 1;
        row.day = mainRow.day;
        row.shift = mainRow.shift;
        row.colour = mainRow.colour;
        // qRound rounds half away from zero, e.g. 2.5 hours becomes 3.
        row.hours = qRound(w.hours);
        row.entered = mainRow.entered;
        // A refusal here throws before the commit, after any earlier workers' inserts, leaving the
        // command uncommitted.
        refuseOutsized(row);
        insertRow(row);
        // The list entry goes once its row exists.
        RemoveSplitWorker(w.listId);
        // Each worker gets a new row, so all its hours count toward the day.
        CheckWorkerDay(w.workerId, row.day, row.hours);
        SetShiftDayHours(w.workerId, row.shift, row.day);
    }
    // One notice covers every worker, as they share the day and shift.
    AnnounceChange({Change::Output, mainRow.day, mainRow.shift});
    tx.commit();
}

const QStringList &AcceptedMarks()
{
    static const QStringList marks{QStringLiteral("ok"), QStringLiteral("да")};
    return marks;
}

bool IsAcceptedMark(const QString &mark)
{
    // An exact, case-sensitive match against "ok" and "да".
    return AcceptedMarks().contains(mark);
}
