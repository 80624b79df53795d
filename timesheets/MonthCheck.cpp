/*
 * Checks one month of time-sheet data against the output and works rows it is built from, and
 * closes the month. CheckMonth runs one large statement assembled from the SQL helpers and turns
 * each result row into a Finding with findingOf. It adds the namesake findings from a second query
 * inside the same transaction, then sorts the whole list. CloseMonth rebuilds the sheets and
 * average prices in one transaction, then runs the check and the totals. The kind numbers in the
 * SQL must equal the FindingKind values, and FindingKinds must list the kinds in that same order,
 * because KindInfo indexes the list by int(kind) - 1.
 */
#include "MonthCheck.h"

#include "ExcelLink.h"
#include "Format.h"
#include "OutputRows.h"
#include "ShiftSheet.h"
#include "Sheets.h"
#include "Transaction.h"
#include "Unit6.h"
#include "Works.h"

#include <QHash>
#include <algorithm>

namespace {
// Binds month and year plus the period bounds d1 and d2. Every month query reads dates as data >=
// d1 and data < d2, so the period is half-open.
Binds monthBinds(int month, int year)
{
    const MonthPeriod period = MonthBounds(month, year);
    return {{QStringLiteral("m"), month},
            {QStringLiteral("y"), year},
            {QStringLiteral("d1"), period.first},
            {QStringLiteral("d2"), period.next}};
}

// The month's output rows, works rows and time-sheet cells (one row per
// filled cell), which every finding reads.
QString monthRowsSql()
{
    // Each time-sheet line is unnested into one row per day column, built by ForEachDay. The
    // ordinality gives the 1-based column position as day, and empty cells are dropped. For a line
    // with columns d1..d31 where only d3 holds 8, this yields one cell with day 3 and v 8.
    return QStringLiteral(R"(output as (select id, w_id, data, smena, time, ok from accounts_dep.smena
  where data >= :d1 and data < :d2),
works as (select id, id_p, id_o, coalesce(i_night, 0) as i_night, id_nom, d_date, cnt, price from accounts_dep.fatigue
  where d_date >= :d1 and d_date < :d2),
cells as (select h.w_id, h.smena, h.i_type, h.i_night, coalesce(h.id_nom, 0) as id_nom, c.day::int as day, c.v
  from accounts_dep.h_tabel h cross join lateral unnest(array[%1]) with ordinality as c(v, day)
  where h.month = :m and h.year = :y and c.v is not null))")
        .arg(ForEachDay(QStringLiteral("h.d%1")));
}

// Cells that differ from what the rebuilds would write: a day's sum of the
// hours of the rows of its key (rows without hours count 0), empty without
// rows. Sums only, so the sheets' line costs no more than it must.
// Columns: kind, w_id, day, shift, works, night, grp, a (the cell), b (the sum).
QString cellDifferencesSql()
{
    // The full join keeps cells that have no rows and rows that have no cell. "is distinct from"
    // treats a missing side as a difference. Example: a cell of 8 with rows of 5 and 3 sums to 8
    // and gives nothing. A cell of 8 with one row of 5 gives a = 8 and b = 5. Rows that all lack
    // hours give b = 0 against an empty cell, so they also appear. nullif turns group 0 into null,
    // so the classifier join finds no caption.
    return QStringLiteral(R"(select 1 as kind, coalesce(c.w_id, s.w_id) as w_id, coalesce(c.day, s.day) as day,
  coalesce(c.smena, s.smena) as shift, 0 as works, 0 as night, null::int as grp, c.v::numeric as a, s.v::numeric as b
from (select w_id, smena, day, v from cells where smena > 0) c
full join (select w_id, smena, extract(day from data)::int as day, sum(coalesce(time, 0)) as v
  from output where smena > 0 and w_id is not null group by 1, 2, 3) s
  on s.w_id = c.w_id and s.smena = c.smena and s.day = c.day
where c.v is distinct from s.v
union all
select 2, coalesce(c.w_id, s.id_p), coalesce(c.day, s.day), 0, coalesce(c.i_type, s.id_o), coalesce(c.i_night, s.i_night),
  nullif(coalesce(c.id_nom, s.id_nom), 0), c.v::numeric, s.v::numeric
from (select w_id, i_type, i_night, id_nom, day, v from cells where smena = 0) c
full join (select id_p, id_o, i_night, coalesce(id_nom, 0) as id_nom, extract(day from d_date)::int as day,
    sum(coalesce(cnt, 0)) as v
  from works where id_p is not null group by 1, 2, 3, 4, 5) s
  on s.id_p = c.w_id and s.id_o = c.i_type and s.i_night = c.i_night and s.id_nom = c.id_nom and s.day = c.day
where c.v is distinct from s.v)");
}

// The rows behind a differing cell, read by the worker's indexes for the few found.
QString cellRowsSql()
{
    // The day number becomes a date as d1 + day - 1. The extra "< :d2" drops a day column past the
    // month's end, which would otherwise map into the next month.
    return QStringLiteral(R"(case when d.kind = 1 then
  (select string_agg('№' || o.id || ': ' || coalesce(o.time || ' ч', 'без часов'), ', ' order by o.id)
   from accounts_dep.smena o where o.w_id = d.w_id and o.smena = d.shift and o.data = :d1::date + d.day - 1 and o.data < :d2)
else
  (select string_agg('№' || f.id || ': ' || coalesce(f.cnt || ' ч', 'без часов'), ', ' order by f.id)
   from accounts_dep.fatigue f where f.id_p = d.w_id and f.id_o = d.works and coalesce(f.i_night, 0) = d.night
   and coalesce(f.id_nom, 0) = coalesce(d.grp, 0) and f.d_date = :d1::date + d.day - 1 and f.d_date < :d2)
end)");
}

// Up to ten of a group's rows, and an ellipsis when there are more.
QString firstRows(const QString &row, const QString &order)
{
    // The rows are ordered by the given key, sliced to the first ten and joined. With 12 rows the
    // text is the first ten followed by ", …"; with 10 or fewer there is no ellipsis.
    return QStringLiteral("array_to_string((array_agg(%1 order by %2))[1:10], ', ') || "
                          "case when count(*) > 10 then ', …' else '' end")
        .arg(row, order);
}

// Quotes each accepted mark so the list can be placed inside the "not in (...)" of kind 10.
QString accepted()
{
    QStringList marks;
    for (const QString &m : AcceptedMarks())
        marks << QLatin1Char('\'') + m + QLatin1Char('\'');
    return marks.join(QStringLiteral(", "));
}

// Kinds 1 and 2 differ from their rebuilt sums. Kind 3 is a worker id that matches no enterprise
// card by id or numeric code. Kind 4 is a missing or unlisted worker. Kind 6 is a stale average
// price and kind 7 a zero or null price. Kind 8 is a day over kHoursInDay hours, kind 9 output
// without hours, kind 10 output with an ok mark outside the accepted list, and kind 11 repeated
// time-sheet lines. %1 appears twice, and a single arg call fills both.
QString checkSql()
{
    // Each row is labelled as output or works by src, then numbered by id, and ordered by day,
    // source and id.
    const QString workerRows = firstRows(
        QStringLiteral("case when a.src = 1 then 'выработка №' else 'работы №' end || a.id"), QStringLiteral("a.day, a.src, a.id"));
    return QStringLiteral("with ") + monthRowsSql() + QStringLiteral(",\n") + AveragePricesSql() +
           QStringLiteral(R"(,
anyone as (select w_id as w, data as day, 1 as src, coalesce(time, 0) as hours, id from output
  union all select id_p, d_date, 2, coalesce(cnt, 0), id from works),
cards as (select id as w from cmn_contractor.person
  union select trim(s_code)::t_id from cmn_contractor.person where trim(s_code) ~ '^[0-9]{1,9}$'),
found (kind, w_id, day, shift, works, night, grp, a, b, rows) as (
select d.*, )") + cellRowsSql() + QStringLiteral(" from (") + cellDifferencesSql() +
           QStringLiteral(R"() d
union all
select 3, a.w, extract(day from min(a.day))::int, 0, 0, 0, null, count(*) filter (where a.src = 1),
  count(*) filter (where a.src = 2), %1
from anyone a where a.w is not null and not exists (select 1 from cards c where c.w = a.w) group by a.w
union all
select 4, a.w, extract(day from min(a.day))::int, 0, 0, 0, null, count(*) filter (where a.src = 1),
  count(*) filter (where a.src = 2), %1
from anyone a where a.w is null or not exists (select 1 from accounts_dep.person p where p.id = a.w) group by a.w
union all
select 6, f.id_p, extract(day from f.d_date)::int, 0, f.id_o, coalesce(f.i_night, 0), f.id_nom, f.price, a.price, '№' || f.id
from average_prices a join accounts_dep.fatigue f on f.id = a.id and %4 where f.price is distinct from a.price
union all
select 7, id_p, extract(day from d_date)::int, 0, id_o, i_night, id_nom, price, null,
  '№' || id || ': ' || coalesce(cnt || ' ч', 'без часов')
from works where coalesce(price, 0) = 0
union all
select 8, l.w, extract(day from l.day)::int, 0, 0, 0, null, l.hours, null,
  (select string_agg(x.row, ', ' order by x.src, x.id) from (
     select 1 as src, id, 'выработка №' || id || ': ' || coalesce(time, 0) || ' ч' as row from accounts_dep.smena
     where w_id = l.w and data = l.day
     union all select 2, id, 'работы №' || id || ': ' || coalesce(cnt, 0) || ' ч' from accounts_dep.fatigue
     where id_p = l.w and d_date = l.day) x)
from (select w, day, sum(hours) as hours from anyone where w is not null group by w, day having sum(hours) > %2) l
union all
select 9, w_id, extract(day from data)::int, smena, 0, 0, null, count(*), null, string_agg('№' || id, ', ' order by id)
from output where time is null group by w_id, data, smena
union all
select 10, w_id, extract(day from data)::int, smena, 0, 0, null, count(*), null, string_agg('№' || id, ', ' order by id)
from output where ok is null or ok not in (%3) group by w_id, data, smena
union all
select 11, w_id, null, smena, coalesce(case when smena = 0 then i_type end, 0),
  coalesce(case when smena = 0 then i_night end, 0), nullif(case when smena = 0 then coalesce(id_nom, 0) end, 0),
  count(*), null, string_agg('строка №' || id, ', ' order by id)
from accounts_dep.h_tabel where month = :m and year = :y
group by w_id, smena, case when smena = 0 then i_type end, case when smena = 0 then i_night end,
  case when smena = 0 then coalesce(id_nom, 0) end
having count(*) > 1)
select f.kind, f.w_id, f.day, f.shift, f.works, f.night, trim(i.s_caption), f.a, f.b, f.rows,
  coalesce(nullif(trim(p.fio), ''), (select trim(c.s_caption) from cmn_contractor.person c where c.id = f.w_id))
from found f left join accounts_dep.person p on p.id = f.w_id left join cmn_classifier.item i on i.id = f.grp)")
               .arg(workerRows)
               .arg(TDataModule6::kHoursInDay)
               .arg(accepted())
               .arg(AverageRowsOf(QStringLiteral("f")));
}

// The workers of the month's rows, with their names in the workers list.
QString monthWorkersSql()
{
    // Only ids present in accounts_dep.person come back, so workers missing from that list never
    // count as namesakes.
    return QStringLiteral("select p.id, p.fio from accounts_dep.person p where p.id in (select w_id from accounts_dep.smena "
                          "where data >= :d1 and data < :d2 union select id_p from accounts_dep.fatigue where d_date >= :d1 "
                          "and d_date < :d2)");
}

// Rounds to whole hours, so 7.6 shows as "8 ч". A null value shows the caller's placeholder, which
// tells "cell empty" apart from "no rows".
QString hours(const QVariant &v, const QString &none)
{
    return v.isNull() ? none : QStringLiteral("%1 ч").arg(qRound64(v.toDouble()));
}

// Two special works kinds get their own names, and any other kind shows its number. The day or
// night mark and the group caption, when present, are appended.
QString worksName(int kind, int night, const QString &group)
{
    QString name = kind == kMaintenanceWorks    ? QStringLiteral("Хоз. работы")
                   : kind == kAveragePieceWorks ? QStringLiteral("Ср. сдельная")
                                                : QStringLiteral("Работы вида %1").arg(kind);
    name += night ? QStringLiteral(", ноч.") : QStringLiteral(", дн.");
    if (!group.isEmpty())
        name += QStringLiteral(", группа «%1»").arg(group);
    return name;
}

// A null price shows as empty instead of 0.00, so a missing average price is not mistaken for
// zero.
QString money(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("пусто") : formatMask(v.toDouble(), QStringLiteral("#,##0.00"));
}

// One row of the check's statement as a finding.
Finding findingOf(const QVector<QVariant> &r, int month, int year)
{
    // The columns follow the final select of checkSql: kind, worker, day, shift, works, night,
    // group caption, a, b, rows and worker name.
    Finding f;
    f.kind = FindingKind(r[0].toInt());
    f.workerId = r[1].toInt();
    const int day = r[2].toInt();
    const QDate date(year, month, 1);
    // A day outside 1..daysInMonth leaves f.day invalid. This covers day 31 of a 30-day month, and
    // day 0 from kind 11, whose day is null.
    if (day >= 1 && day <= date.daysInMonth())
        f.day = date.addDays(day - 1);
    f.shift = r[3].toInt();
    const int works = r[4].toInt();
    const int night = r[5].toInt();
    const QString group = r[6].toString();
    const QVariant a = r[7];
    const QVariant b = r[8];
    f.rows = r[9].toString();
    f.worker = r[10].toString();
    // Falls back to the number when neither person list has a name, and to a no-worker text when
    // the id is null or 0.
    if (f.worker.isEmpty())
        f.worker = f.workerId ? QStringLiteral("№ %1").arg(f.workerId) : QStringLiteral("(без работника)");
    // Only day numbers beyond the month's length get the note that the month has no such day.
    const QString dayText = day > date.daysInMonth() ? QStringLiteral("%1 число (в месяце его нет)").arg(day)
                                                     : QStringLiteral("%1 число").arg(day);
    // a is hours for the cell and long-day kinds, and a row count for kinds 3, 4, 9, 10 and 11. b
    // is used separately where it carries the works count.
    const qlonglong count = qRound64(a.toDouble());
    switch (f.kind) {
    case FindingKind::ShiftCell:
        f.text = QStringLiteral("Смена %1, %2: в табеле %3, по строкам выработки %4.")
                     .arg(f.shift)
                     .arg(dayText, hours(a, QStringLiteral("пусто")), hours(b, QStringLiteral("строк нет")));
        break;
    case FindingKind::WorksCell:
        f.text = QStringLiteral("%1, %2: в табеле %3, по строкам работ %4.")
                     .arg(worksName(works, night, group), dayText, hours(a, QStringLiteral("пусто")),
                          hours(b, QStringLiteral("строк нет")));
        break;
    case FindingKind::NoCard:
        f.text = QStringLiteral("Нет карточки предприятия ни с номером, ни с кодом %1: строк выработки %2, строк работ %3.")
                     .arg(f.workerId)
                     .arg(count)
                     .arg(qRound64(b.toDouble()));
        break;
    case FindingKind::NotListed:
        f.text = (f.workerId ? QStringLiteral("Работника № %1 нет в списке рабочих").arg(f.workerId)
                             : QStringLiteral("Строки без работника")) +
                 QStringLiteral(": строк выработки %1, строк работ %2.").arg(count).arg(qRound64(b.toDouble()));
        break;
    case FindingKind::AveragePrice:
        f.text = QStringLiteral("%1: цена %2, а по выработке месяца выходит %3 (нужен «Расчитать ср.сд.»).")
                     .arg(worksName(works, night, group), money(a), money(b));
        break;
    case FindingKind::ZeroPrice:
        f.text = QStringLiteral("%1: строка работ с ценой 0.").arg(worksName(works, night, group));
        break;
    case FindingKind::LongDay:
        f.text = QStringLiteral("За день записано %1 ч, а в сутках %2.").arg(count).arg(TDataModule6::kHoursInDay);
        break;
    case FindingKind::NoHours:
        f.text = QStringLiteral("Смена %1: строк выработки без часов: %2.").arg(f.shift).arg(count);
        break;
    case FindingKind::NotAccepted:
        f.text = QStringLiteral("Смена %1: не принято строк: %2.").arg(f.shift).arg(count);
        break;
    case FindingKind::DuplicateLine:
        f.text = QStringLiteral("Строк табеля с одним ключом: %1 (%2).")
                     .arg(count)
                     .arg(f.shift ? QStringLiteral("смена %1").arg(f.shift) : worksName(works, night, group));
        break;
    // Namesake findings are built whole in namesakes and never come from the statement.
    case FindingKind::Namesake:
        break;
    }
    return f;
}

// Workers of the month who share a name, each with the others of his name:
// names compared trimmed, with single spaces and in any letter case.
QList<Finding> namesakes(int month, int year)
{
    // Names are grouped by their trimmed, space-simplified, case-folded form, but each finding
    // shows the trimmed name as stored. Empty names are skipped. With three workers of one name,
    // each of the three gets a finding that lists the other two.
    const MonthPeriod period = MonthBounds(month, year);
    const StatementResult workers =
        DataModule6->Rows(monthWorkersSql(), {{QStringLiteral("d1"), period.first}, {QStringLiteral("d2"), period.next}});
    QHash<QString, QList<QPair<int, QString>>> byName;
    for (const auto &r : workers.rows) {
        const QString name = r[1].toString().trimmed();
        if (!name.isEmpty())
            byName[name.simplified().toCaseFolded()] << qMakePair(r[0].toInt(), name);
    }
    QList<Finding> found;
    // QHash iteration order is arbitrary, and CheckMonth's sort gives the final order.
    for (const auto &same : std::as_const(byName)) {
        if (same.size() < 2)
            continue;
        for (const auto &w : same) {
            QStringList others;
            for (const auto &o : same)
                if (o.first != w.first)
                    others << QStringLiteral("№ %1").arg(o.first);
            Finding f;
            f.kind = FindingKind::Namesake;
            f.workerId = w.first;
            f.worker = w.second;
            f.text = QStringLiteral("То же имя у работника %1: проверьте, чьи строки чьи.").arg(others.join(QStringLiteral(", ")));
            f.rows = QStringLiteral("работники ") + others.join(QStringLiteral(", "));
            found << f;
        }
    }
    return found;
}
} // namespace

const QList<FindingKindInfo> &FindingKinds()
{
    // The position of each entry must be its enum value minus one, which is what KindInfo relies
    // on.
    static const QList<FindingKindInfo> kinds{
        {FindingKind::ShiftCell, QStringLiteral("shift-cell"), QStringLiteral("Ячейки табеля по сменам")},
        {FindingKind::WorksCell, QStringLiteral("works-cell"), QStringLiteral("Ячейки табеля работ")},
        {FindingKind::NoCard, QStringLiteral("no-card"), QStringLiteral("Нет карточки предприятия")},
        {FindingKind::NotListed, QStringLiteral("not-listed"), QStringLiteral("Нет в списке рабочих")},
        {FindingKind::Namesake, QStringLiteral("namesake"), QStringLiteral("Однофамильцы")},
        {FindingKind::AveragePrice, QStringLiteral("average-price"), QStringLiteral("Цена ср. сдельной устарела")},
        {FindingKind::ZeroPrice, QStringLiteral("zero-price"), QStringLiteral("Работы с ценой 0")},
        {FindingKind::LongDay, QStringLiteral("long-day"), QStringLiteral("День больше 24 часов")},
        {FindingKind::NoHours, QStringLiteral("no-hours"), QStringLiteral("Выработка без часов")},
        {FindingKind::NotAccepted, QStringLiteral("not-accepted"), QStringLiteral("Не принято")},
        {FindingKind::DuplicateLine, QStringLiteral("duplicate-line"), QStringLiteral("Двойные строки табеля")},
    };
    return kinds;
}

const FindingKindInfo &KindInfo(FindingKind kind)
{
    // Kind 1 maps to index 0. A value outside the list's range would index past its end.
    return FindingKinds()[int(kind) - 1];
}

QList<Finding> CheckMonth(int month, int year)
{
    // The block scope ends the transaction before sorting, which needs no database access.
    QList<Finding> found;
    {
        // One snapshot for every kind, so a save between them cannot show half of itself.
        const bool outermost = DataModule6->ADO_DB.transactionDepth == 0;
        Transaction tx(&DataModule6->ADO_DB);
        if (outermost)
            DataModule6->Run(QStringLiteral("set transaction isolation level repeatable read, read only"));
        const StatementResult r = DataModule6->Rows(checkSql(), monthBinds(month, year));
        for (const auto &row : r.rows)
            found << findingOf(row, month, year);
        // The namesake query runs in the same snapshot as the main statement.
        found << namesakes(month, year);
        tx.commit();
    }
    // Sorts by kind first, then by worker name in locale order, then by day, shift and row text.
    // Being stable, it keeps the statement's order for rows that tie on all of these.
    std::stable_sort(found.begin(), found.end(), [](const Finding &x, const Finding &y) {
        if (x.kind != y.kind)
            return x.kind < y.kind;
        if (const int byName = QString::localeAwareCompare(x.worker, y.worker))
            return byName < 0;
        return std::make_tuple(x.day, x.shift, x.rows) < std::make_tuple(y.day, y.shift, y.rows);
    });
    return found;
}

int SheetDifferences(int month, int year)
{
    // Counts only the two cell kinds and skips their row lists, so it costs just the sums.
    return DataModule6
        ->Value(QStringLiteral("with ") + monthRowsSql() + QStringLiteral("\nselect count(*) from (") + cellDifferencesSql() +
                    QStringLiteral(") d"),
                monthBinds(month, year))
        .toInt();
}

// Hours are the sum of every day column of the month's time-sheet lines. The two money totals sum
// the payroll sheet's statement. An empty result yields zeros through the default values of
// value().
MonthTotals MonthTotalsOf(int month, int year)
{
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select (select coalesce(sum(%1), 0) from accounts_dep.h_tabel where month = :month and year = :year), "
                       "coalesce(sum(sum_all), 0), coalesce(sum(sum_all_12), 0) from (%2) p")
            .arg(ForEachDay(QStringLiteral("coalesce(d%1, 0)"), QStringLiteral(" + ")), FindSheet(QStringLiteral("payroll"))->sql),
        MonthBinds(month, year));
    const auto &row = r.rows.value(0);
    return {row.value(0).toLongLong(), row.value(1).toDouble(), row.value(2).toDouble()};
}

MonthEndReport CloseMonth(int month, int year, const Progress &progress)
{
    // Progress is reported from 0 to 4 of 4 steps, and only when a callback is given.
    const int steps = 4;
    auto step = [&](int done) {
        if (progress)
            progress(done, steps);
    };
    MonthEndReport report;
    step(0);
    {
        // Locking, both rebuilds and the average prices commit together, or none of them does.
        Transaction tx(&DataModule6->ADO_DB);
        DataModule6->LockMonth(month, year, true);
        report.shiftLines = RebuildShifts(month, year);
        step(1);
        report.worksLines = RebuildWorks(month, year);
        step(2);
        report.pricedRows = ComputeAveragePrices(month, year);
        tx.commit();
    }
    step(3);
    // Runs after the commit, so the check and the totals read the rebuilt sheets and the new
    // prices.
    report.findings = CheckMonth(month, year);
    report.totals = MonthTotalsOf(month, year);
    step(4);
    return report;
}

QStringList MonthEndLines(const MonthEndReport &report)
{
    // Six lines in a fixed order, with the check's summary last.
    return {QStringLiteral("Табель по сменам перестроен: строк %1.").arg(report.shiftLines),
            QStringLiteral("Табель хоз. работ и ср. сдельной перестроен: строк %1.").arg(report.worksLines),
            QStringLiteral("Цены ср. сдельной рассчитаны: строк работ %1.").arg(report.pricedRows),
            QStringLiteral("Часов в табеле: %1.").arg(report.totals.hours),
            QStringLiteral("Начислено с коэффициентом: %1; без коэффициента: %2.")
                .arg(money(report.totals.money), money(report.totals.moneyWithout)),
            QStringLiteral("Проверка месяца: ") + FindingsSummary(report.findings)};
}

QString FindingsSummary(const QList<Finding> &findings)
{
    // Counts are listed in FindingKinds order, and kinds with no findings are left out. Two
    // shift-cell findings and one zero-price finding give a total of 3 followed by both titles
    // with 2 and 1.
    if (findings.isEmpty())
        return QStringLiteral("расхождений нет.");
    QStringList parts;
    for (const FindingKindInfo &k : FindingKinds()) {
        const auto n = std::count_if(findings.begin(), findings.end(), [&](const Finding &f) { return f.kind == k.kind; });
        if (n)
            parts << QStringLiteral("%1: %2").arg(k.title).arg(n);
    }
    return QStringLiteral("найдено %1 (%2).").arg(findings.size()).arg(parts.join(QStringLiteral(", ")));
}

QStringList FindingLines(const QList<Finding> &findings)
{
    // One tab-separated line per finding: kind code, ISO date or "-", shift or "-", worker, text
    // and rows.
    QStringList lines;
    for (const Finding &f : findings)
        lines << QStringList{KindInfo(f.kind).code,
                             f.day.isValid() ? f.day.toString(Qt::ISODate) : QStringLiteral("-"),
                             f.shift ? QString::number(f.shift) : QStringLiteral("-"),
                             f.worker,
                             f.text,
                             f.rows}
                     .join(QLatin1Char('\t'));
    return lines;
}

void FillCheckWorkbook(ExcelLink &excel, const QList<Finding> &findings, const QString &title)
{
    // The title goes in row 1 and the column headers in row 2, so findings start at row 3.
    excel.ExcelWriteCellFormatted(1, 1, 1, title, true, false, true);
    const QStringList titles{QStringLiteral("Вид"), QStringLiteral("Работник"), QStringLiteral("Дата"),
                             QStringLiteral("Смена"), QStringLiteral("Что не так"), QStringLiteral("Строки")};
    for (int c = 0; c < titles.size(); ++c)
        excel.ExcelWriteCellFormatted(1, c + 1, 2, titles[c], true, true, true);
    excel.ExcelSetHeader(1, 2, true);
    int row = 3;
    for (const Finding &f : findings) {
        // The column order here differs from FindingLines: the kind's title replaces its code, the
        // worker comes before the date, and an invalid date or shift 0 leaves the cell empty.
        const QStringList cells{KindInfo(f.kind).title, f.worker, f.day.isValid() ? DateToStr(f.day) : QString(),
                                f.shift ? QString::number(f.shift) : QString(), f.text, f.rows};
        for (int c = 0; c < cells.size(); ++c)
            excel.ExcelWriteCellFormatted(1, c + 1, row, cells[c], c != 3, c < 4, false);
        ++row;
    }
}
