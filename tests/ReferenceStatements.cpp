// The statements the reports and the payroll sheet ran before they were made
// set-based, kept word for word (the payroll's names its worker's id beside
// his name): the program's statements must return exactly their rows.
#include "ReferenceStatements.h"

// Looks the name up among five fixed SQL texts; every one takes :from and :to and keeps rows whose
// date is on or after :from and before :to.
QString ReferenceStatement(const QString &name)
{
    // The names CTE picks a worker's display name: the lowest-id contractor person whose s_code
    // casts to the worker id, else the person with the same id, else the local fio. Rows group per
    // worker, product, operation kind, operation and colour, with net quantity kol_vo minus brak
    // and pay as that times cena. Correlated fatigue sums come per worker and product for ids 7777
    // and 7778, per worker for any id, and company-wide for each id, repeated on every row.
    // izdel.id_nom is grouped though not selected because those subqueries use it.
    if (name == QLatin1String("workers"))
        return QStringLiteral(R"(with names as (select w.id, coalesce((select p.s_caption from cmn_contractor.person p where p.s_code::t_id = w.id order by p.id limit 1), (select p.s_caption from cmn_contractor.person p where p.id = w.id), w.fio) as fio from accounts_dep.person w)
select names.fio, smena.w_id, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo,vid_oper.vid,
sum((kol_vo-brak)*smena.cena)::numeric(10,2) as summa,izdel.nom, oper.naimen, color,
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7777),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7778),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum78 from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_o=7777),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_o=7778)
from accounts_dep.smena left join names on names.id=smena.w_id,accounts_dep.izdel,accounts_dep.vid_oper,
accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<:to and smena.data>=:from
group by names.fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, color
order by names.fio, smena.w_id, izdel.nom)");
    // Like "workers", but grouped by marka, with gross kol_vo and brak summed apart and time
    // added. s_prize is prize percent of net pay: prize 10, kol_vo 12, brak 2, cena 5 gives
    // 10*10*5/100 = 5. Fatigue is split by i_night 0 and 1, both as money (cnt*price) and as
    // counts (cnt). The left join keeps output of workers without a names row, with a null fio.
    if (name == QLatin1String("workers-detail"))
        return QStringLiteral(R"(with names as (select w.id, coalesce((select p.s_caption from cmn_contractor.person p where p.s_code::t_id = w.id order by p.id limit 1), (select p.s_caption from cmn_contractor.person p where p.id = w.id), w.fio) as fio from accounts_dep.person w)
select names.fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, sum(time) as sum_time,
sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*
smena.cena)::numeric(10,2) as summa, color, sum(prize*(kol_vo-brak)*cena/100)::numeric(10,2) as s_prize,
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_n from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_n from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),
(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),
(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h_n from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),
(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),
(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h_n from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_o=7777),
(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_o=7778)
from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena left join names on names.id=smena.w_id,accounts_dep.vid_oper
where smena.o_id=oper.id and smena.i_id=izdel.id
and smena.o_id=oper.id and oper.vid=vid_oper.id
and smena.data<:to and smena.data>=:from
group by names.fio, marka,vid_oper.vid, oper.naimen, color, smena.w_id
order by names.fio, smena.w_id, marka, vid_oper.vid, oper.naimen)");
    // No worker names or fatigue here; mass is product massa times net quantity, rounded to two
    // places, which is why massa is in the group by.
    if (name == QLatin1String("products"))
        return QStringLiteral(R"(select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid,
izdel.nom, oper.naimen, color,  round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass
from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<:to and smena.data>=:from
group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom)");
    // Unlike "products", mass here uses the gross kol_vo, while summa still uses net quantity.
    if (name == QLatin1String("products-detail"))
        return QStringLiteral(R"(select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom,
sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk,
sum((kol_vo-brak)*smena.cena) as summa, color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass
from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<:to and smena.data>=:from
group by izdel.nom, marka, vid_oper.vid, oper.naimen, color,massa
order by izdel.nom,marka, vid_oper.vid, oper.naimen)");
    // Sums both views per product item, worker and day, joins them with UNION ALL so equal rows
    // from the two views both count, then re-sums per worker and item. sum_all_12 divides by 1.2:
    // 120.00 gives 100.00.
    if (name == QLatin1String("payroll"))
        return QStringLiteral(R"(select slct.fio, slct.p_id w_id, slct.s_caption s_nom, slct.id id_nom, sum(slct.sum)::numeric(15,2) sum_all, (sum(slct.sum)/1.2)::numeric(15,2) sum_all_12 from
(SELECT p.id p_id, p.fio, i.s_caption, i.id, sum(nf.f_sum)::numeric(15,2) AS sum, nf.d_date
   FROM accounts_dep.v_nom_f nf, cmn_classifier.item i, accounts_dep.person p
  WHERE i.id = nf.id_nom AND p.id::numeric = nf.id_p::numeric and nf.d_date<:to and nf.d_date>=:from
  GROUP BY i.id, i.s_caption, p.id, p.fio, nf.d_date
UNION ALL
 SELECT p.id, p.fio, i.s_caption, i.id, sum(ns.f_sum)::numeric(15,2) AS sum, ns.d_date
   FROM accounts_dep.v_nom_s ns, cmn_classifier.item i, accounts_dep.person p
  WHERE i.id::numeric = ns.id_nom::numeric AND p.id = ns.id_p and ns.d_date<:to and ns.d_date>=:from
  GROUP BY i.id, i.s_caption, p.id, p.fio, ns.d_date) slct  group by slct.p_id, slct.fio, slct.s_caption, slct.id order by slct.s_caption, slct.id, slct.fio, slct.p_id)");
    // Any other name yields an empty string.
    return QString();
}
