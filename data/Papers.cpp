#include "Papers.h"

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
