#include "WorksRows.h"

#include "Changes.h"
#include "DbError.h"
#include "Locks.h"
#include "Months.h"
#include "Papers.h"
#include "Transaction.h"
#include "Unit6.h"
#include "WorkerDay.h"

#include <algorithm>
#include <optional>

namespace {
Binds keyBinds(const WorksKey &key)
{
    return {{QStringLiteral("w"), key.workerId},
            {QStringLiteral("kind"), key.kind},
            {QStringLiteral("night"), key.night},
            {QStringLiteral("nom"), key.nomId}};
}

// The month's lock shared and the key's day, each key once and in one order.
void lockKeys(QList<WorksKey> keys, const QDate &day)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const WorksKey &k : keys)
        LockWorksDay(k.workerId, k.kind, k.night, k.nomId, day);
}

// A stored works row's key, day and hours; nothing when another copy deleted it.
struct Stored {
    WorksKey key;
    QDate day;
    int hours = 0;
};
std::optional<Stored> storedRow(int id)
{
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select id_p, id_o, i_night, id_nom, d_date, cnt from accounts_dep.fatigue where id=:id"),
        {{QStringLiteral("id"), id}});
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &row = r.rows[0];
    return Stored{{row[0].toInt(), row[1].toInt(), row[2].toInt(), row[3].toInt()}, row[4].toDate(), row[5].toInt()};
}
} // namespace

int SaveWorksRow(int id, const WorksRow &row)
{
    RefuseOutsized(OutsizedWorks(row.hours, row.price));
    Transaction tx(&DataModule6->ADO_DB);
    // A changed row keeps its day; only its key and figures change.
    std::optional<Stored> before;
    if (id != 0) {
        before = storedRow(id);
        if (!before)
            throw DbError(QStringLiteral("works row %1 no longer exists").arg(id), QStringLiteral("P0002"));
    }
    const QDate day = before ? before->day : row.day;
    lockKeys(before ? QList<WorksKey>{row.key, before->key} : QList<WorksKey>{row.key}, day);
    Binds binds = keyBinds(row.key);
    binds << qMakePair(QStringLiteral("cnt"), QVariant(row.hours)) << qMakePair(QStringLiteral("price"), QVariant(row.price))
          << qMakePair(QStringLiteral("holiday"), QVariant(row.holiday ? 1 : 0));
    if (before) {
        binds << qMakePair(QStringLiteral("id"), QVariant(id));
        DataModule6->Run(QStringLiteral("UPDATE accounts_dep.fatigue SET id_nom=:nom, id_o=:kind, id_p=:w, cnt=:cnt, "
                                        "price=:price, i_holiday=:holiday, i_night=:night where id=:id"),
                         binds);
    } else {
        binds << qMakePair(QStringLiteral("day"), QVariant(day)) << qMakePair(QStringLiteral("month"), QVariant(day.month()))
              << qMakePair(QStringLiteral("year"), QVariant(day.year())) << qMakePair(QStringLiteral("shift"), QVariant(row.shift));
        id = DataModule6
                 ->Value(QStringLiteral("INSERT INTO accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, "
                                        "cnt, price, i_holiday, i_night)VALUES(:nom, :kind, :w, :day, :month, :year, :shift, "
                                        ":cnt, :price, :holiday, :night) returning id"),
                         binds)
                 .toInt();
    }
    const bool sameWorker = before && before->key.workerId == row.key.workerId;
    CheckWorkerDay(row.key.workerId, day, row.hours - (sameWorker ? before->hours : 0));
    SetWorksDayHours(row.key, day);
    if (before && !(before->key == row.key))
        SetWorksDayHours(before->key, day);
    AnnounceChange({Change::Works, day});
    tx.commit();
    return id;
}

void DeleteWorksRow(int id)
{
    Transaction tx(&DataModule6->ADO_DB);
    const std::optional<Stored> stored = storedRow(id);
    if (!stored)
        return; // another copy deleted it already
    lockKeys({stored->key}, stored->day);
    DataModule6->Run(QStringLiteral("delete from accounts_dep.fatigue where id=:id"), {{QStringLiteral("id"), id}});
    SetWorksDayHours(stored->key, stored->day);
    AnnounceChange({Change::Works, stored->day});
    tx.commit();
}

QString AverageRowsOf(const QString &row)
{
    return QStringLiteral("%1.i_mnth = :month and %1.i_year = :year and %1.id_o = 7778").arg(row);
}

QString AveragePricesSql()
{
    // Each worker with such rows has his month summed once per night and
    // weekend mark that his rows carry (his rows read by his index), with the
    // very terms of the per-row formula, and his rows of that mark take the
    // price from there: no join of rows to sums the planner could get wrong.
    // The prices are computed once (materialized), whatever reads them after.
    return QStringLiteral("average_marks as (select f.id_p, f.i_night, f.i_holiday, array_agg(f.id) as ids "
                          "from accounts_dep.fatigue f where ") +
           AverageRowsOf(QStringLiteral("f")) + QStringLiteral(" group by f.id_p, f.i_night, f.i_holiday),\n"
        "average_prices as materialized (select r.id, coalesce(case when coalesce(e.hours,0)=0 then 0 else "
        "round(coalesce(e.money/e.hours,0)::numeric, 2) end,0) as price from average_marks k "
        "cross join lateral (select sum(s.time) as hours, "
        "sum((s.kol_vo-s.brak)*((s.cena+s.cena*k.i_night*0.2)*(case when k.i_holiday = 0 then 1 else 2 end))) as money "
        "from accounts_dep.smena s where s.w_id = k.id_p and s.data<:to and s.data>=:from) e "
        "cross join unnest(k.ids) as r(id))");
}

int ComputeAveragePrices(int month, int year)
{
    // The month's lock waits for every save of the month that has begun, so
    // the statement after it reads what they committed, and keeps new ones
    // out until the prices are written: no row keeps another worker's price.
    Transaction tx(&DataModule6->ADO_DB);
    LockMonth(month, year, true);
    const int priced = DataModule6->Run(
        QStringLiteral("with ") + AveragePricesSql() +
            QStringLiteral("\nUPDATE accounts_dep.fatigue f SET price=a.price from average_prices a where f.id = a.id and ") +
            AverageRowsOf(QStringLiteral("f")),
        MonthBinds(month, year));
    AnnounceChange({Change::Month, QDate(year, month, 1)});
    tx.commit();
    return priced;
}
