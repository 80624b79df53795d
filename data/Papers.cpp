#include "Papers.h"

#include "Format.h"
#include "Handler.h"

#include <cmath>

namespace {
const double kMaxAmount = 99999999.99;
// A row's hours beyond a day are the day rule's to refuse; beyond a month's
// they are no hours at all, and their sums would leave the time sheet's cells.
const double kMaxHours = 24 * 31;

// Also true for a value that is no number (NaN): it fits nowhere.
bool beyond(double value, double limit)
{
    return !(std::fabs(value) <= limit);
}
} // namespace

QString WorkerNamesCte(const QString &idsSql)
{
    // A card found by the code is the enterprise's own naming of the worker;
    // the card with his id, then the workers list, keep a worker without one
    // on paper instead of dropping his lines.
    return QStringLiteral(R"(names as (
  select n.id, n.fio, case when n.fio = '' then '№ ' || n.id else n.fio || ' (№ ' || n.id || ')' end as worker
  from (select x.id,
      coalesce(trim((select p.s_caption from cmn_contractor.person p where p.s_code::t_id = x.id order by p.id limit 1)),
        trim((select p.s_caption from cmn_contractor.person p where p.id = x.id)),
        trim((select w.fio from accounts_dep.person w where w.id = x.id)), '') as fio
    from (select distinct ids.id from (%1) ids(id) where ids.id is not null) x) n))")
        .arg(idsSql);
}

QString OutputAmount(const QString &row)
{
    return QStringLiteral("round((%1.kol_vo - %1.brak) * %1.cena::numeric, 2)").arg(row);
}

QString WorksAmount(const QString &row)
{
    return QStringLiteral("round(%1.cnt * %1.price, 2)").arg(row);
}

QString WithoutCoefficient(const QString &amount)
{
    // numeric rounds halves away from zero: 57570.675 is 57570.68.
    return QStringLiteral("round((%1) / 1.2, 2)").arg(amount);
}

QString NetShare(const QString &gross, const QString &parentNet, const QString &partition, const QString &order)
{
    return QStringLiteral("%1 + case when row_number() over (partition by %3 order by abs(%5) desc, %4) = 1 "
                          "then %2 - sum(%1) over (partition by %3) else 0 end")
        .arg(WithoutCoefficient(gross), parentNet, partition, order, gross);
}

QString MoneyPartsCte()
{
    return QStringLiteral(R"(money_rows as (
  select s.w_id as w, g.id_class_item as grp, 0 as kind, 0 as night, %1 as gross, s.time as hours
  from accounts_dep.smena s join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id
  where s.data >= :from and s.data < :to
  union all
  select f.id_p, f.id_nom, f.id_o, coalesce(f.i_night, 0), %2, f.cnt
  from accounts_dep.fatigue f where f.d_date >= :from and f.d_date < :to),
money_parts as (
  select w, grp, kind, night, gross, hours, %3 as net
  from (select w, grp, kind, night, sum(gross) as gross, sum(hours) as hours from money_rows
    group by w, grp, kind, night) p))")
        .arg(OutputAmount(QStringLiteral("s")), WorksAmount(QStringLiteral("f")),
             NetShare(QStringLiteral("gross"), WithoutCoefficient(QStringLiteral("sum(gross) over (partition by w, grp)")),
                      QStringLiteral("w, grp"), QStringLiteral("kind, night")));
}

OutsizedValue OutsizedOutput(double quantity, double defects, double price, double hours)
{
    if (beyond(quantity, kMaxAmount))
        return {Outsized::Quantity, quantity};
    if (const double amount = (quantity - defects) * price; beyond(amount, kMaxAmount))
        return {Outsized::Amount, amount};
    if (hours < 0 || beyond(hours, kMaxHours))
        return {Outsized::Hours, hours};
    return {};
}

OutsizedValue OutsizedWorks(double hours, double price)
{
    if (hours < 0 || beyond(hours, kMaxHours))
        return {Outsized::Hours, hours};
    if (beyond(hours * price, kMaxAmount))
        return {Outsized::Amount, hours * price};
    return {};
}

QString OutsizedText(Outsized what, double value)
{
    switch (what) {
    case Outsized::Quantity:
        return QStringLiteral("количество %1 больше допустимого %2")
            .arg(formatMask(value, QStringLiteral("#,##0.###")), formatMask(kMaxAmount, QStringLiteral("#,##0.00")));
    case Outsized::Amount:
        return QStringLiteral("сумма %1 р. больше допустимой %2 р.")
            .arg(formatMask(value, QStringLiteral("#,##0.00")), formatMask(kMaxAmount, QStringLiteral("#,##0.00")));
    case Outsized::Hours:
        return QStringLiteral("часов %1, а в месяце их от 0 до %2").arg(formatMask(value, QStringLiteral("#,##0"))).arg(kMaxHours);
    case Outsized::None:
        break;
    }
    return QString();
}

void RefuseOutsized(const OutsizedValue &found)
{
    if (found.what == Outsized::None)
        return;
    QString text = OutsizedText(found.what, found.value);
    text[0] = text[0].toUpper();
    throw Refusal(text + QStringLiteral(": такую строку не вместят табели и отчеты. Ничего не сохранено."));
}

QString OutsizedRowsSql()
{
    // The same tests as OutsizedOutput and OutsizedWorks, in the same order;
    // "not (x <= limit)" also takes a price that is no number. An output row
    // of small figures (every row of a plant) is passed by comparisons alone,
    // before its amount is worked out in floating point.
    return QStringLiteral(R"(select 1 as src, s.id, s.w_id as w, s.data as day, s.smena as shift,
  case when not (abs(s.kol_vo) <= %1) then 1 when not (abs((s.kol_vo - s.brak) * s.cena) <= %1) then 2 else 3 end as what,
  case when not (abs(s.kol_vo) <= %1) then s.kol_vo::float8 when not (abs((s.kol_vo - s.brak) * s.cena) <= %1)
    then (s.kol_vo - s.brak) * s.cena else s.time end as value
from accounts_dep.smena s where s.data >= :from and s.data < :to
  and not (abs(s.kol_vo) < 10000 and s.brak between -10000 and 10000 and abs(s.cena) < 1000 and s.time between 0 and %2)
  and (not (abs(s.kol_vo) <= %1) or not (abs((s.kol_vo - s.brak) * s.cena) <= %1) or s.time < 0 or s.time > %2)
union all
select 2, f.id, f.id_p, f.d_date, 0, case when f.cnt < 0 or f.cnt > %2 then 3 else 2 end,
  case when f.cnt < 0 or f.cnt > %2 then f.cnt::float8 else (f.cnt * f.price)::float8 end
from accounts_dep.fatigue f where f.d_date >= :from and f.d_date < :to
  and (f.cnt < 0 or f.cnt > %2 or not (abs(f.cnt * f.price) <= %1)))")
        .arg(QString::number(kMaxAmount, 'f', 2))
        .arg(kMaxHours);
}
