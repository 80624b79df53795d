/*
 * Checks a payroll month for inconsistencies and closes it. CheckMonth runs one large statement
 * whose rows findingOf turns into findings. It adds namesakes, paper reconciliations and changes
 * made since the last close, all in one transaction on the connection held in g_checkOn, then
 * sorts them. CloseMonth locks the month, refuses rows no paper can hold, rebuilds both time
 * sheets, prices average piece-work and records the close figures in one transaction. It then runs
 * the check and the totals separately. The remaining functions turn findings and journal entries
 * into text lines, summaries and workbooks.
 */
#include "MonthCheck.h"

#include "DbError.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Handler.h"
#include "Journal.h"
#include "MonthClose.h"
#include "OutputRows.h"
#include "Papers.h"
#include "Reports.h"
#include "RowSource.h"
#include "ShiftSheet.h"
#include "SheetExport.h"
#include "Sheets.h"
#include "Transaction.h"
#include "Unit6.h"
#include "WorksRows.h"
#include "Locks.h"
#include "Months.h"
#include "TimeSheetRows.h"
#include "WorkerDay.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {
// Where the month check reads: the reader (a standby when one is set) while
// a check of its own runs, else the program's connection.
Connection *g_checkOn = nullptr;

// g_checkOn is set by the Reading guard in CheckMonth and cleared by its destructor, so the
// helpers below read inside the check's snapshot only while CheckMonth runs.
Connection *checkConnection()
{
    return g_checkOn ? g_checkOn : &DataModule6->ADO_DB;
}
} // namespace

namespace {

// Cells that differ from what the rebuilds would write: a day's sum of the
// hours of the rows of its key (rows without hours count 0), empty without
// rows. Each time-sheet line is compared whole with its rows' day sums, and
// only the lines that differ are taken apart into cells: the sheets' line
// reads the month's rows once and costs little more than the sheet. A filled
// cell is compared wherever it stands; a day with rows and no filled cell is
// one difference of its key, however many lines the key has.
// Columns: kind, w_id, day, shift, works, night, grp, a (the cell), b (the sum).
QString cellDifferencesSql()
{
    // Both day lists come from the same pattern, so the two arrays have one element per day in the
    // same order and unnest(l.a, l.b) pairs each cell with its sum.
    const QString cells = ForEachDay(QStringLiteral("h.d%1"));
    const QString sums = ForEachDay(QStringLiteral("s.d%1"));
    // Kind 1 matches shift lines (smena > 0) with hours summed from smena by worker and shift;
    // kind 2 matches works lines (smena = 0) with fatigue counts summed by worker, operation,
    // night flag and group. A missing group counts as 0 on both sides so the full join meets, and
    // nullif turns 0 back into null. The full join also keeps lines without rows and rows without
    // a line. Example: a worker has two lines for shift 1, one matching its sums whole and one
    // empty. The key is covered, so the empty line's blank cells are not reported.
    return QStringLiteral(R"(select kind, w_id, day, shift, works, night, grp, a::numeric, b::numeric from (
  select l.kind, l.w_id, c.day::int as day, l.shift, l.works, l.night, l.grp, c.a, c.b, l.covered,
    bool_or(c.a is not null) over k as filled, row_number() over k as nth
  from (select *, bool_or(not differs) over (partition by kind, w_id, shift, works, night, grp) as covered from (
    select 1 as kind, coalesce(h.w_id, s.w_id) as w_id, coalesce(h.smena, s.smena) as shift, 0 as works, 0 as night,
      null::int as grp, array[%1] as a, array[%2] as b, (%1) is distinct from (%2) as differs
    from (select * from accounts_dep.h_tabel where month = :month and year = :year and smena > 0) h
    full join (select w_id, smena, %3
      from accounts_dep.smena where data >= :from and data < :to and smena > 0 and w_id is not null
      group by w_id, smena) s on s.w_id = h.w_id and s.smena = h.smena
    union all
    select 2, coalesce(h.w_id, s.id_p), 0, coalesce(h.i_type, s.id_o), coalesce(h.i_night, s.i_night),
      nullif(coalesce(h.nom, s.nom), 0), array[%1], array[%2], (%1) is distinct from (%2)
    from (select *, coalesce(id_nom, 0) as nom from accounts_dep.h_tabel where month = :month and year = :year and smena = 0) h
    full join (select id_p, id_o, coalesce(i_night, 0) as i_night, coalesce(id_nom, 0) as nom, %4
      from accounts_dep.fatigue where d_date >= :from and d_date < :to and id_p is not null
      group by id_p, id_o, coalesce(i_night, 0), coalesce(id_nom, 0)) s
      on s.id_p = h.w_id and s.id_o = h.i_type and s.i_night = h.i_night and s.nom = h.nom) lines) l
  cross join lateral unnest(l.a, l.b) with ordinality as c(a, b, day)
  where l.differs
  window k as (partition by l.kind, l.w_id, l.shift, l.works, l.night, l.grp, c.day)) x
where a is distinct from b and (a is not null or not covered and not filled and nth = 1))")
        .arg(cells, sums, DaySums(QStringLiteral("time"), QStringLiteral("data")),
             DaySums(QStringLiteral("cnt"), QStringLiteral("d_date")));
}

// The rows behind a differing cell, read by the worker's indexes for the few found.
QString cellRowsSql()
{
    // A finding's day becomes a date as :from plus day minus 1. Day 31 of a 30-day month lands on
    // :to and is excluded by `< :to`, so it never picks up the next month's rows.
    return QStringLiteral(R"(case when d.kind = 1 then
  (select string_agg('№' || o.id || ': ' || coalesce(o.time || ' ч', 'без часов'), ', ' order by o.id)
   from accounts_dep.smena o where o.w_id = d.w_id and o.smena = d.shift and o.data = :from::date + d.day - 1 and o.data < :to)
else
  (select string_agg('№' || f.id || ': ' || coalesce(f.cnt || ' ч', 'без часов'), ', ' order by f.id)
   from accounts_dep.fatigue f where f.id_p = d.w_id and f.id_o = d.works and coalesce(f.i_night, 0) = d.night
   and coalesce(f.id_nom, 0) = coalesce(d.grp, 0) and f.d_date = :from::date + d.day - 1 and f.d_date < :to)
end)");
}

// Up to ten of a group's rows, and an ellipsis when there are more.
QString firstRows(const QString &row, const QString &order)
{
    // The slice [1:10] keeps the first ten in the given order, while count(*) counts the whole
    // group, so the ellipsis appears from the eleventh row on. This is an aggregate and only works
    // inside a grouped query.
    return QStringLiteral("array_to_string((array_agg(%1 order by %2))[1:10], ', ') || "
                          "case when count(*) > 10 then ', …' else '' end")
        .arg(row, order);
}

QString accepted()
{
    // Each mark is wrapped in single quotes and joined with commas for the IN list that picks the
    // not-accepted rows.
    QStringList marks;
    for (const QString &m : AcceptedMarks())
        marks << QLatin1Char('\'') + m + QLatin1Char('\'');
    return marks.join(QStringLiteral(", "));
}

// Every branch of found yields the same ten columns, first of them a kind number. The numbered
// branches are: 1 and 2, time-sheet cells; 3, workers whose id is neither a card's id nor a
// numeric s_code; 4, workers missing from accounts_dep.person, plus rows without a worker; 6,
// prices off the average; 7, zero or null prices; 8, days over kHoursInDay; 9 and 10, shift rows
// without hours or not accepted; 12, outsized rows; 11, time-sheet lines sharing a key. findingOf
// reads these columns by position.
QString checkSql()
{
    // One firstRows aggregate serves both branches of the unknown and wordless workers, listing
    // their rows by day, source and id.
    const QString workerRows = firstRows(
        QStringLiteral("case when a.src = 1 then 'выработка №' else 'работы №' end || a.id"), QStringLiteral("a.day, a.src, a.id"));
    // The month's rows are read where each kind needs them: a worker's rows
    // only for the few workers found, by his indexes.
    return QStringLiteral("with ") + AveragePricesSql() +
           QStringLiteral(R"(,
day_hours as (select w, day, sum(hours) as hours from (
    select w_id as w, data as day, coalesce(time, 0) as hours from accounts_dep.smena where data >= :from and data < :to
    union all
    select id_p, d_date, coalesce(cnt, 0) from accounts_dep.fatigue where d_date >= :from and d_date < :to) r
  where w is not null group by w, day),
cards as (select id as w from cmn_contractor.person
  union select trim(s_code)::t_id from cmn_contractor.person where trim(s_code) ~ '^[0-9]{1,9}$'),
unknown as (select 3 as kind, w from (select distinct w from day_hours) m where not exists (select 1 from cards c where c.w = m.w)
  union all
  select 4, w from (select distinct w from day_hours) m where not exists (select 1 from accounts_dep.person p where p.id = m.w)),
found (kind, w_id, day, shift, works, night, grp, a, b, rows) as (
select d.*, )") + cellRowsSql() + QStringLiteral(" from (") + cellDifferencesSql() +
           QStringLiteral(R"() d
union all
select u.kind, u.w, extract(day from min(a.day))::int, 0, 0, 0, null, count(*) filter (where a.src = 1),
  count(*) filter (where a.src = 2), %1
from unknown u cross join lateral (
  select 1 as src, id, data as day from accounts_dep.smena where w_id = u.w and data >= :from and data < :to
  union all
  select 2, id, d_date from accounts_dep.fatigue where id_p = u.w and d_date >= :from and d_date < :to) a
group by u.kind, u.w
union all
select 4, null, extract(day from min(a.day))::int, 0, 0, 0, null, count(*) filter (where a.src = 1),
  count(*) filter (where a.src = 2), %1
from (select 1 as src, id, data as day from accounts_dep.smena where w_id is null and data >= :from and data < :to
  union all
  select 2, id, d_date from accounts_dep.fatigue where id_p is null and d_date >= :from and d_date < :to) a
having count(*) > 0
union all
select 6, f.id_p, extract(day from f.d_date)::int, 0, f.id_o, coalesce(f.i_night, 0), f.id_nom, f.price, a.price, '№' || f.id
from average_prices a join accounts_dep.fatigue f on f.id = a.id and %4 where f.price is distinct from a.price
union all
select 7, id_p, extract(day from d_date)::int, 0, id_o, coalesce(i_night, 0), id_nom, price, null,
  '№' || id || ': ' || coalesce(cnt || ' ч', 'без часов')
from accounts_dep.fatigue where d_date >= :from and d_date < :to and coalesce(price, 0) = 0
union all
select 8, l.w, extract(day from l.day)::int, 0, 0, 0, null, l.hours, null,
  (select string_agg(x.row, ', ' order by x.src, x.id) from (
     select 1 as src, id, 'выработка №' || id || ': ' || coalesce(time, 0) || ' ч' as row from accounts_dep.smena
     where w_id = l.w and data = l.day
     union all select 2, id, 'работы №' || id || ': ' || coalesce(cnt, 0) || ' ч' from accounts_dep.fatigue
     where id_p = l.w and d_date = l.day) x)
from day_hours l where l.hours > %2
union all
select case when time is null then 9 else 10 end, w_id, extract(day from data)::int, smena, 0, 0, null, count(*), null,
  string_agg('№' || id, ', ' order by id)
from (select id, w_id, data, smena, time from accounts_dep.smena where data >= :from and data < :to and time is null
  union all
  select id, w_id, data, smena, 0 from accounts_dep.smena
  where data >= :from and data < :to and (ok is null or ok not in (%3))) o
group by time is null, w_id, data, smena
union all
select 12, o.w, extract(day from o.day)::int, coalesce(o.shift, 0), o.src, o.what, null, o.value::numeric, null,
  case when o.src = 1 then 'выработка №' else 'работы №' end || o.id
from (%5) o
union all
select 11, w_id, null, smena, coalesce(case when smena = 0 then i_type end, 0),
  coalesce(case when smena = 0 then i_night end, 0), nullif(case when smena = 0 then coalesce(id_nom, 0) end, 0),
  count(*), null, string_agg('строка №' || id, ', ' order by id)
from accounts_dep.h_tabel where month = :month and year = :year
group by w_id, smena, case when smena = 0 then i_type end, case when smena = 0 then i_night end,
  case when smena = 0 then coalesce(id_nom, 0) end
having count(*) > 1),
%6
select f.kind, f.w_id, f.day, f.shift, f.works, f.night, trim(i.s_caption), f.a, f.b, f.rows, n.worker
from found f left join names n on n.id = f.w_id left join cmn_classifier.item i on i.id = f.grp)")
               .arg(workerRows)
               .arg(kHoursInDay)
               .arg(accepted())
               .arg(AverageRowsOf(QStringLiteral("f")), OutsizedRowsSql(), WorkerNamesCte(QStringLiteral("select w_id from found")));
}

// The workers of the month's rows: id, the workers list's name, the name
// papers print, and that name with the number.
QString monthWorkersSql()
{
    // The four columns are id, list name, paper name and labelled name, which namesakes reads as
    // r[0] to r[3]; the left join keeps a worker missing from the list, with a null list name.
    return QStringLiteral("with ids as (select w_id from accounts_dep.smena where data >= :from and data < :to "
                          "union select id_p from accounts_dep.fatigue where d_date >= :from and d_date < :to),\n") +
           WorkerNamesCte(QStringLiteral("select w_id from ids")) +
           QStringLiteral("\nselect n.id, trim(p.fio), n.fio, n.worker from names n left join accounts_dep.person p on p.id = n.id");
}

QString hours(const QVariant &v, const QString &none)
{
    // qRound64 rounds half away from zero: 7.5 hours shows as 8 h; a null value shows the caller's
    // word instead.
    return v.isNull() ? none : QStringLiteral("%1 ч").arg(qRound64(v.toDouble()));
}

QString worksName(int kind, int night, const QString &group)
{
    // A night flag of zero reads as a day shift, and the group is appended only when its caption
    // is non-empty.
    QString name = kind == kMaintenanceWorks    ? QStringLiteral("Хоз. работы")
                   : kind == kAveragePieceWorks ? QStringLiteral("Ср. сдельная")
                                                : QStringLiteral("Работы вида %1").arg(kind);
    name += night ? QStringLiteral(", ноч.") : QStringLiteral(", дн.");
    if (!group.isEmpty())
        name += QStringLiteral(", группа «%1»").arg(group);
    return name;
}

QString money(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("пусто") : MoneyText(v);
}

// One row of the check's statement as a finding.
Finding findingOf(const QVector<QVariant> &r, int month, int year)
{
    // The row's columns are, in checkSql's order: kind, worker, day, shift, works, night, group
    // caption, a, b, rows text and worker label.
    Finding f;
    f.kind = FindingKind(r[0].toInt());
    f.workerId = r[1].toInt();
    const int day = r[2].toInt();
    const QDate date(year, month, 1);
    // A day outside 1 to the month's length, such as 31 in a 30-day month or a null day read as 0,
    // leaves f.day invalid; dayText then marks a day past the month's end.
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
    // A worker id of 0, which a null id reads as, gets the no-worker marker, and any other id
    // without a name gets its number.
    if (f.worker.isEmpty())
        f.worker = f.workerId ? QStringLiteral("№ %1").arg(f.workerId) : QStringLiteral("(без работника)");
    const QString dayText = day > date.daysInMonth() ? QStringLiteral("%1 число (в месяце его нет)").arg(day)
                                                     : QStringLiteral("%1 число").arg(day);
    // a is rounded once for the kinds that report a count or whole hours; for NoCard and NotListed
    // it is the output rows and b is the works rows.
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
        f.text = QStringLiteral("За день записано %1 ч, а в сутках %2.").arg(count).arg(kHoursInDay);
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
    case FindingKind::Outsized: {
        // For outsized rows, the night column carries the code of what is too large and a carries
        // the value, as OutsizedRowsSql selects them; the first letter is capitalised to start the
        // sentence.
        QString text = OutsizedText(Outsized(night), a.toDouble());
        text[0] = text[0].toUpper();
        f.text = text + QStringLiteral(": бумаги такую строку не вместят, исправьте её.");
        break;
    }
    // These kinds never come from the statement; namesakes, paperFindings and afterCloseFindings
    // build them with their own text.
    case FindingKind::Namesake:
    case FindingKind::PaperDiffers:
    case FindingKind::AfterClose:
        break;
    }
    return f;
}

// Workers of the month who share a name, in the workers list or on paper
// (the card's), each with the others of his name: names compared trimmed,
// with single spaces and in any letter case.
QList<Finding> namesakes(int month, int year)
{
    // Each worker enters under at most two keys, his list name and paper name, each simplified and
    // case-folded; when both fold alike the set keeps one, so "ANNA  Lee" and "anna lee" give one
    // key.
    const StatementResult workers = MonthRows(monthWorkersSql(), month, year, checkConnection());
    QHash<QString, QList<int>> byName;
    QHash<int, QString> labels;
    for (const auto &r : workers.rows) {
        const int id = r[0].toInt();
        labels.insert(id, r[3].toString());
        QSet<QString> names;
        for (int c : {1, 2})
            if (!r[c].toString().trimmed().isEmpty())
                names << r[c].toString().simplified().toCaseFolded();
        for (const QString &name : names)
            byName[name] << id;
    }
    // Every pair inside a name group is linked both ways, and the sets merge across keys: if 3 and
    // 8 share a list name and 8 and 11 a paper name, 8 gets {3, 11} and 3 gets {8}.
    QMap<int, QSet<int>> others;
    for (const QList<int> &same : std::as_const(byName))
        for (int w : same)
            for (int o : same)
                if (o != w)
                    others[w] << o;
    QList<Finding> found;
    // QMap walks workers in ascending id order, one finding each, with the others listed by
    // ascending number.
    for (auto w = others.begin(); w != others.end(); ++w) {
        QList<int> ids = w.value().values();
        std::sort(ids.begin(), ids.end());
        QStringList numbers;
        for (int o : ids)
            numbers << QStringLiteral("№ %1").arg(o);
        Finding f;
        f.kind = FindingKind::Namesake;
        f.workerId = w.key();
        f.worker = labels.value(w.key());
        f.text = QStringLiteral("То же имя у работника %1: проверьте, чьи строки чьи.").arg(numbers.join(QStringLiteral(", ")));
        f.rows = QStringLiteral("работники ") + numbers.join(QStringLiteral(", "));
        found << f;
    }
    return found;
}

// A paper reconciled with the rows it comes from: its statement; its figures
// of each worker over its rows `p` ("worker, hours, money, money without the
// coefficient", grouped by the worker); the same figures worked out from the
// rows (`chk_truth`, or the time-sheet table's `chk_table`), for the workers it
// must show; the reasons it leaves rows out; and whether it lists only the
// workers with a time-sheet line of its kind.
struct Paper {
    QString title;
    QString sql;
    // Four columns over the paper's rows p, grouped by the first (the worker); a figure the paper
    // lacks is selected as null::numeric.
    QString figures;
    QString truth;
    // Reason codes from reasonsSql that explain a gap on this paper; other reasons are not offered
    // for it.
    QStringList drops;
    bool listsLines = false;
};

QString sheetTitle(const QString &name, int variant = 0)
{
    // The caption up to " (": "Name (mode)" gives "Name".
    return FindSheet(name, variant)->caption.section(QStringLiteral(" ("), 0, 0);
}

QList<Paper> papers()
{
    const QString sheetFigures = QStringLiteral("p.id, sum(p.i_time), sum(p.f_price), null::numeric");
    // Kind 7777 reads the 7 columns of chk_truth (rows7, h7, m7); any other kind reads the 8
    // columns.
    auto works = [](int kind) {
        return QStringLiteral("select w, h%1, m%1, null::numeric from chk_truth where rows%1 > 0").arg(kind == 7777 ? 7 : 8);
    };
    // The shift sheet's hours are checked against chk_table, the time-sheet table, not against the
    // rows themselves.
    const Paper shift{QStringLiteral("Табель по сменам"), FindSheet(QStringLiteral("shift-sheet"))->sql,
                      QStringLiteral("p.w_id, sum(p.summ), null::numeric, null::numeric"),
                      QStringLiteral("select w, hours, null::numeric, null::numeric from chk_table"), {}, false};
    QList<Paper> list{shift};
    list << Paper{sheetTitle(QStringLiteral("piece-sheet"), 9), FindSheet(QStringLiteral("piece-sheet"), 9)->sql, sheetFigures,
                  QStringLiteral("select w, out_hours, out_money, null::numeric from chk_truth where out_rows > 0"), {}, true};
    // Mode 14 is checked against kind 7777 and mode 15 against kind 7778.
    for (int mode : {14, 15})
        list << Paper{sheetTitle(QStringLiteral("piece-sheet"), mode), FindSheet(QStringLiteral("piece-sheet"), mode)->sql,
                      sheetFigures, works(mode == 14 ? 7777 : 7778), {}, true};
    list << Paper{sheetTitle(QStringLiteral("piece-sheet"), 17), FindSheet(QStringLiteral("piece-sheet"), 17)->sql, sheetFigures,
                  QStringLiteral("select w, coalesce(out_hours, 0) + coalesce(works_hours, 0), "
                                 "coalesce(out_money, 0) + coalesce(works_money, 0), null::numeric from chk_truth"),
                  {}, true};
    // The payroll is checked on money and money without the coefficient only; its hours stay null
    // on both sides.
    list << Paper{sheetTitle(QStringLiteral("payroll")), FindSheet(QStringLiteral("payroll"))->sql,
                  QStringLiteral("p.w_id, null::numeric, sum(p.sum_all), sum(p.sum_all_12)"),
                  QStringLiteral("select w, null::numeric, money, net from chk_truth"),
                  {QStringLiteral("no-product"), QStringLiteral("no-group"), QStringLiteral("works-no-group"),
                   QStringLiteral("not-listed")},
                  false};
    for (int kind : {7777, 7778})
        list << Paper{sheetTitle(QStringLiteral("group-sheet"), kind), FindSheet(QStringLiteral("group-sheet"), kind)->sql,
                      sheetFigures, works(kind), {QStringLiteral("works-no-group")}, true};
    auto reportTitle = [](const QString &name) {
        return FindReport(name)->title.trimmed().section(QStringLiteral(" за период"), 0, 0);
    };
    // Taking max of the works sums adds them once per worker, while summa is summed over all his
    // rows.
    list << Paper{reportTitle(QStringLiteral("workers")), FindReport(QStringLiteral("workers"))->sql,
                  QStringLiteral("p.w_id, null::numeric, sum(p.summa) + max(p.f_sum78), sum(p.summa_net) + max(p.n_sum78)"),
                  QStringLiteral("select w, null::numeric, money, net from chk_truth where out_rows > 0"),
                  {QStringLiteral("no-product"), QStringLiteral("no-kind")}, false};
    list << Paper{reportTitle(QStringLiteral("workers-detail")), FindReport(QStringLiteral("workers-detail"))->sql,
                  QStringLiteral("p.w_id, sum(p.sum_time) + max(p.f_sum7h + p.f_sum7h_n + p.f_sum8h + p.f_sum8h_n), "
                                 "sum(p.summa) + max(p.f_sum7 + p.f_sum7_n + p.f_sum8 + p.f_sum8_n), "
                                 "sum(p.summa_net) + max(p.n_sum7 + p.n_sum7_n + p.n_sum8 + p.n_sum8_n)"),
                  QStringLiteral("select w, coalesce(out_hours, 0) + coalesce(h7, 0) + coalesce(h8, 0), "
                                 "coalesce(out_money, 0) + coalesce(m7, 0) + coalesce(m8, 0), net from chk_truth where out_rows > 0"),
                  {QStringLiteral("no-product"), QStringLiteral("no-kind"), QStringLiteral("works-kind")}, false};
    return list;
}

// Each worker's figures worked out from the month's rows: rows, hours and
// money by source, all money, and money without the coefficient (his groups'
// figures added up); and the time-sheet table's hours by worker.
QString truthSql()
{
    // The rows are summed once by worker, group and kind; every figure comes
    // from those few sums.
    return QStringLiteral(R"(chk_parts as (
  select w, grp, kind, count(*) as n, sum(hours) as hours, sum(gross) as gross from (
    select s.w_id as w, g.id_class_item as grp, 0 as kind, %1 as gross, s.time as hours
    from accounts_dep.smena s left join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id where s.data >= :from and s.data < :to
    union all
    select f.id_p, f.id_nom, f.id_o, %2, f.cnt from accounts_dep.fatigue f where f.d_date >= :from and f.d_date < :to) r
  group by w, grp, kind),
chk_nets as (select w, sum(net) as net from (select w, %3 as net from chk_parts group by w, grp) g group by w),
chk_truth as (
  select r.w, coalesce(sum(n) filter (where kind = 0), 0) as out_rows, coalesce(sum(n) filter (where kind = 7777), 0) as rows7,
    coalesce(sum(n) filter (where kind = 7778), 0) as rows8,
    sum(hours) filter (where kind = 0) as out_hours, sum(gross) filter (where kind = 0) as out_money,
    sum(hours) filter (where kind = 7777) as h7, sum(gross) filter (where kind = 7777) as m7,
    sum(hours) filter (where kind = 7778) as h8, sum(gross) filter (where kind = 7778) as m8,
    sum(hours) filter (where kind <> 0) as works_hours, sum(gross) filter (where kind <> 0) as works_money,
    sum(gross) as money, n.net
  from chk_parts r join chk_nets n on n.w = r.w group by r.w, n.net),
chk_table as (select w_id as w, sum(%4) as hours from accounts_dep.h_tabel where month = :month and year = :year
  group by w_id))")
        .arg(OutputAmount(QStringLiteral("s")), WorksAmount(QStringLiteral("f")),
             WithoutCoefficient(QStringLiteral("sum(gross)")), ForEachDay(QStringLiteral("coalesce(d%1, 0)"), QStringLiteral(" + ")));
}

// Every paper against the rows: one line per paper and worker whose figures differ.
QString reconciliationSql(const QList<Paper> &list)
{
    // For paper i, paper-i and truth-i are full joined on the worker, so a worker found on either
    // side is compared. Nulls count as 0, so a paper showing 0 money where truth has no row is no
    // difference. The selected columns are paper index, worker, three paper figures, three truth
    // figures and missing, which paperFindings reads by position.
    QStringList ctes{truthSql()}, selects;
    for (int i = 0; i < list.size(); ++i) {
        // "group by 1" groups by the first figure column, which every paper's figures start with
        // the worker.
        ctes << QStringLiteral("paper%1(w, hours, money, net) as (select %2 from (%3) p group by 1),\n"
                               "truth%1(w, hours, money, net) as (%4)")
                    .arg(i)
                    .arg(list[i].figures, list[i].sql, list[i].truth);
        selects << QStringLiteral("select %1 as paper, coalesce(p.w, t.w) as w, p.hours, p.money, p.net, t.hours, t.money, "
                                  "t.net, p.w is null as missing\n"
                                  "from paper%1 p full join truth%1 t on t.w = p.w\n"
                                  "where coalesce(p.w, t.w) is not null and (coalesce(p.hours, 0) <> coalesce(t.hours, 0) "
                                  "or coalesce(p.money, 0) <> coalesce(t.money, 0) or coalesce(p.net, 0) <> coalesce(t.net, 0))")
                       .arg(i);
    }
    // The names CTE comes last because it reads diffs.
    ctes << QStringLiteral("diffs as (%1)").arg(selects.join(QStringLiteral("\nunion all\n")))
         << WorkerNamesCte(QStringLiteral("select w from diffs"));
    return QStringLiteral("with ") + ctes.join(QStringLiteral(",\n")) +
           QStringLiteral("\nselect d.*, n.worker from diffs d left join names n on n.id = d.w");
}

// The month's rows that papers leave out, by worker and reason: output rows
// without a product, of a product without a nomenclature group, of an
// operation without a kind; rows of a worker missing from the workers list;
// works rows without a group or of another kind.
QString reasonsSql()
{
    // A row can fall under several codes at once, such as not listed and without a group, and is
    // then listed under each. The columns are worker, code, reason text and rows list.
    return QStringLiteral(R"(with reasons(w, code, why, src, id) as (
  select s.w_id, 'no-product', 'нет изделия', 1, s.id from accounts_dep.smena s
    left join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id where s.data >= :from and s.data < :to and g.id is null
  union all
  select s.w_id, 'no-group', 'изделие «' || coalesce(trim(g.s_caption), '') || '» без номенклатурной группы', 1, s.id
    from accounts_dep.smena s join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id
    where s.data >= :from and s.data < :to and g.id_class_item is null
  union all
  select s.w_id, 'no-kind', 'операция без вида', 1, s.id from accounts_dep.smena s
    left join accounts_dep.oper op on op.id = s.o_id left join accounts_dep.vid_oper v on v.id = op.vid
    where s.data >= :from and s.data < :to and v.id is null
  union all
  select s.w_id, 'not-listed', 'работника нет в списке рабочих', 1, s.id from accounts_dep.smena s
    where s.data >= :from and s.data < :to and not exists (select 1 from accounts_dep.person p where p.id = s.w_id)
  union all
  select f.id_p, 'not-listed', 'работника нет в списке рабочих', 2, f.id from accounts_dep.fatigue f
    where f.d_date >= :from and f.d_date < :to and not exists (select 1 from accounts_dep.person p where p.id = f.id_p)
  union all
  select f.id_p, 'works-no-group', 'работы без номенклатурной группы', 2, f.id from accounts_dep.fatigue f
    where f.d_date >= :from and f.d_date < :to and f.id_nom is null
  union all
  select f.id_p, 'works-kind', 'работы вида ' || coalesce(f.id_o::text, '(нет)') || ' не печатаются', 2, f.id
    from accounts_dep.fatigue f where f.d_date >= :from and f.d_date < :to and (f.id_o is null or f.id_o not in (7777, 7778)))
select w, code, why, %1 from reasons a where w is not null group by w, code, why)")
        .arg(firstRows(QStringLiteral("case when a.src = 1 then 'выработка №' else 'работы №' end || a.id"),
                       QStringLiteral("a.src, a.id")));
}

// "10 ч, 120,00 р., без р/к 100,00 р." of the figures a paper shows.
QString figures(const QVariant &hours, const QVariant &money, const QVariant &net, bool showsHours, bool showsMoney,
                bool showsNet)
{
    // A null figure reads as 0 here; hours keep up to two decimals and money always two.
    QStringList parts;
    if (showsHours)
        parts << QStringLiteral("%1 ч").arg(formatMask(hours.toDouble(), QStringLiteral("#,##0.##")));
    if (showsMoney)
        parts << QStringLiteral("%1 р.").arg(formatMask(money.toDouble(), QStringLiteral("#,##0.00")));
    if (showsNet)
        parts << QStringLiteral("без р/к %1 р.").arg(formatMask(net.toDouble(), QStringLiteral("#,##0.00")));
    return parts.join(QStringLiteral(", "));
}

// Findings of the papers that differ from their rows, each naming the rows
// the paper leaves out and why.
QList<Finding> paperFindings(int month, int year)
{
    const QList<Paper> list = papers();
    const StatementResult diffs = MonthRows(reconciliationSql(list), month, year, checkConnection());
    // The reasons query runs only when some paper differs.
    if (diffs.rows.isEmpty())
        return {};
    QHash<int, QList<QPair<QString, QString>>> reasons; // worker -> (code, "выработка №1, №2: why")
    for (const auto &r : MonthRows(reasonsSql(), month, year, checkConnection()).rows)
        reasons[r[0].toInt()] << qMakePair(r[1].toString(), r[3].toString() + QStringLiteral(": ") + r[2].toString());
    QList<Finding> found;
    for (const auto &r : diffs.rows) {
        const Paper &paper = list[r[0].toInt()];
        // A figure the paper does not show is null on both sides.
        const bool showsHours = !r[2].isNull() || !r[5].isNull();
        const bool showsMoney = !r[3].isNull() || !r[6].isNull();
        const bool showsNet = !r[4].isNull() || !r[7].isNull();
        Finding f;
        f.kind = FindingKind::PaperDiffers;
        f.workerId = r[1].toInt();
        f.worker = r[9].toString();
        // missing means the paper has no line for the worker at all, so his paper figures are
        // replaced by that remark.
        const QString onPaper = r[8].toBool() ? QStringLiteral("работника нет")
                                              : figures(r[2], r[3], r[4], showsHours, showsMoney, showsNet);
        f.text = QStringLiteral("«%1»: %2; по строкам %3")
                     .arg(paper.title, onPaper, figures(r[5], r[6], r[7], showsHours, showsMoney, showsNet));
        // Money ends in "р." already, so the dot is added only when the text ends in hours, such
        // as "10 ч", and is never doubled.
        if (!f.text.endsWith(QLatin1Char('.')))
            f.text += QLatin1Char('.');
        QStringList why;
        for (const auto &reason : reasons.value(f.workerId))
            if (paper.drops.contains(reason.first))
                why << reason.second;
        // A paper that lists only workers with a time-sheet line of its kind, missing a worker
        // with no other reason, points to the time-sheet line.
        if (why.isEmpty() && paper.listsLines && r[8].toBool())
            why << QStringLiteral("нет строки табеля за месяц: перестройте табель");
        f.rows = why.isEmpty() ? QStringLiteral("причина не найдена") : why.join(QStringLiteral("; "));
        found << f;
    }
    return found;
}
// Refuses a close while the month has rows no paper can hold: the rebuilds
// and the totals would stop on them without saying which.
void refuseOutsized(int month, int year)
{
    // The message shows at most ten rows in day, source and id order, then how many more: thirteen
    // rows give ten lines and a remark about three.
    const StatementResult found = MonthRows(QStringLiteral("with o as (") + OutsizedRowsSql() + QStringLiteral("),\n") +
                                                WorkerNamesCte(QStringLiteral("select w from o")) +
                                                QStringLiteral("\nselect o.day, n.worker, o.src, o.id, o.what, o.value::float8 "
                                                               "from o left join names n on n.id = o.w "
                                                               "order by o.day, o.src, o.id"),
                                            month, year);
    if (found.rows.isEmpty())
        return;
    QStringList lines;
    for (const auto &r : found.rows.mid(0, 10))
        lines << QStringLiteral("%1, %2, %3 №%4: %5")
                     .arg(DateToStr(r[0].toDate()),
                          r[1].isNull() ? QStringLiteral("(без работника)") : r[1].toString(),
                          r[2].toInt() == 1 ? QStringLiteral("выработка") : QStringLiteral("работы"))
                     .arg(r[3].toInt())
                     .arg(OutsizedText(Outsized(r[4].toInt()), r[5].toDouble()));
    if (found.rows.size() > 10)
        lines << QStringLiteral("… и ещё строк: %1.").arg(found.rows.size() - 10);
    // The throw leaves CloseMonth before tx.commit() and before any rebuild has run.
    throw Refusal(QStringLiteral("Месяц %1 не закрыт: в строках значения, которые не вместят бумаги месяца.\n%2\n"
                                 "Исправьте эти строки и закройте месяц снова. Ничего не изменено.")
                      .arg(MonthTitle(month, year), lines.join(QLatin1Char('\n'))));
}

// Every worker whose figures differ from what the month's last close signed,
// with the journal's entries behind him made after it.
QList<Finding> afterCloseFindings(int month, int year)
{
    const std::optional<MonthCloseRecord> close = LastClose(month, year);
    // A month never closed has nothing to compare with and gives no findings.
    if (!close)
        return {};
    Binds binds = MonthBinds(month, year);
    binds << qMakePair(QStringLiteral("close_id"), QVariant(close->id));
    // signed and current figures are full joined with missing values as 0, so a worker who appears
    // or disappears after the close is reported; the row comparison treats equal triples as
    // unchanged.
    const StatementResult moved = runStatement(
        checkConnection(),
        StatementParams(QStringLiteral("with now_f as (") + WorkerFiguresSql() + QStringLiteral(R"(),
signed as (select w_id, hours, money, money_net from accounts_dep.month_close_figures where close_id = :close_id),
moved as (select coalesce(s.w_id, n.w_id) as w_id, coalesce(s.hours, 0) as sh, coalesce(s.money, 0) as sm,
    coalesce(s.money_net, 0) as sn, coalesce(n.hours, 0) as nh, coalesce(n.money, 0) as nm, coalesce(n.money_net, 0) as nn
  from signed s full join now_f n on n.w_id = s.w_id),
changed as (select * from moved where (sh, sm, sn) is distinct from (nh, nm, nn)),
)") + WorkerNamesCte(QStringLiteral("select w_id from changed")) +
                            QStringLiteral("\nselect c.w_id, coalesce(n.worker, '№ ' || c.w_id), c.sh, c.sm, c.sn, c.nh, c.nm, c.nn "
                                           "from changed c left join names n on n.id = c.w_id"),
                        binds));
    if (moved.rows.isEmpty())
        return {};
    QHash<int, QStringList> behind;
    // Only journal entries after the close are collected, and only those of workers whose figures
    // moved are used.
    for (const JournalEntry &e : MonthJournal(month, year, close->closedAt))
        behind[e.workerId] << JournalAuthorText(e) + QStringLiteral(": ") + JournalChangeText(e);
    const QString signedAt = DateToStr(close->closedAt.toLocalTime().date()) + QStringLiteral(" в ") +
                             close->closedAt.toLocalTime().toString(QStringLiteral("HH:mm"));
    // This lambda shadows the file's figures(); hours are shown as the database gives them, not
    // rounded.
    auto figures = [](const QVariant &h, const QVariant &m, const QVariant &n) {
        return QStringLiteral("%1 ч, %2, без р/к %3").arg(h.toString(), money(m), money(n));
    };
    QList<Finding> found;
    for (const auto &r : moved.rows) {
        Finding f;
        f.kind = FindingKind::AfterClose;
        f.workerId = r[0].toInt();
        f.worker = r[1].toString();
        f.text = QStringLiteral("При закрытии %1 подписано: %2; теперь: %3.")
                     .arg(signedAt, figures(r[2], r[3], r[4]), figures(r[5], r[6], r[7]));
        f.rows = behind.value(f.workerId).join(QStringLiteral("; "));
        found << f;
    }
    return found;
}
} // namespace

const QList<FindingKindInfo> &FindingKinds()
{
    // The order has to follow FindingKind's numbering because KindInfo indexes int(kind) - 1;
    // FindingsSummary also reports kinds in this order.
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
        {FindingKind::Outsized, QStringLiteral("outsized"), QStringLiteral("Слишком большие значения")},
        {FindingKind::PaperDiffers, QStringLiteral("paper"), QStringLiteral("Бумаги расходятся со строками")},
        {FindingKind::AfterClose, QStringLiteral("after-close"), QStringLiteral("Изменено после закрытия месяца")},
    };
    return kinds;
}

const FindingKindInfo &KindInfo(FindingKind kind)
{
    return FindingKinds()[int(kind) - 1];
}

QList<Finding> CheckMonth(int month, int year)
{
    QList<Finding> found;
    {
        // One snapshot for every kind, so a save between them cannot show half of itself.
        // A check of its own reads where reports read; within a command, what the command sees.
        const bool outermost = DataModule6->ADO_DB.transactionDepth == 0;
        // The Reading guard is made before the transaction, so it is destroyed after it, and it
        // clears g_checkOn even when a statement throws.
        Connection *on = outermost ? DataModule6->ADO_DB.reader() : &DataModule6->ADO_DB;
        struct Reading {
            explicit Reading(Connection *c) { g_checkOn = c; }
            ~Reading() { g_checkOn = nullptr; }
        } reading(on);
        Transaction tx(on);
        // The isolation level is set only for a transaction of the check's own, as the first
        // statement in it; a nested check runs in the caller's transaction as it already is.
        if (outermost)
            runStatement(on, StatementParams(QStringLiteral("set transaction isolation level repeatable read, read only"), {}));
        const StatementResult r = MonthRows(checkSql(), month, year, on);
        bool outsized = false;
        for (const auto &row : r.rows) {
            found << findingOf(row, month, year);
            outsized = outsized || found.last().kind == FindingKind::Outsized;
        }
        found << namesakes(month, year);
        // A paper cannot be made with a row no column holds; the rows are found above.
        if (!outsized)
            found << paperFindings(month, year);
        found << afterCloseFindings(month, year);
        tx.commit();
    }
    // stable_sort keeps the statement's order among equal keys. The name is compared before " (№
    // ", so "Lee (№ 5)" and "Lee (№ 12)" tie on name and then sort by number, 5 before 12.
    std::stable_sort(found.begin(), found.end(), [](const Finding &x, const Finding &y) {
        if (x.kind != y.kind)
            return x.kind < y.kind;
        // Name, then number, as papers order workers.
        if (const int byName = QString::localeAwareCompare(x.worker.section(QStringLiteral(" (№ "), 0, 0),
                                                           y.worker.section(QStringLiteral(" (№ "), 0, 0)))
            return byName < 0;
        if (x.workerId != y.workerId)
            return x.workerId < y.workerId;
        // Findings of one worker and kind are then ordered by day, shift and rows text.
        return std::make_tuple(x.day, x.shift, x.rows) < std::make_tuple(y.day, y.shift, y.rows);
    });
    return found;
}

QStringList ReconciledStatements()
{
    QStringList statements;
    // The statements come in the same order as the papers list.
    for (const Paper &paper : papers())
        statements << paper.sql;
    return statements;
}

int SheetDifferences(int month, int year)
{
    // An empty result yields a null through value(0), which reads as 0.
    return MonthRows(QStringLiteral("select count(*) from (") + cellDifferencesSql() + QStringLiteral(") d"),
                     month, year)
        .rows.value(0)
        .value(0)
        .toInt();
}

MonthTotals MonthTotalsOf(int month, int year)
{
    // The hours are the sum of every day column of the month's time-sheet lines; the money comes
    // from the payroll sheet's statement. An empty result gives zeros through value().
    const StatementResult r = MonthRows(
        QStringLiteral("select (select coalesce(sum(%1), 0) from accounts_dep.h_tabel where month = :month and year = :year), "
                       "coalesce(sum(sum_all), 0), coalesce(sum(sum_all_12), 0) from (%2) p")
            .arg(ForEachDay(QStringLiteral("coalesce(d%1, 0)"), QStringLiteral(" + ")), FindSheet(QStringLiteral("payroll"))->sql),
        month, year);
    const auto &row = r.rows.value(0);
    return {row.value(0).toLongLong(), row.value(1).toDouble(), row.value(2).toDouble()};
}

QString WorkerFiguresSql()
{
    // The full join keeps a worker who has only hours or only money. RecordClose and
    // afterCloseFindings both use this statement, so the signed figures and the current ones are
    // computed alike.
    return QStringLiteral(R"(select coalesce(h.w_id, p.w_id) as w_id, coalesce(h.hours, 0) as hours,
  coalesce(p.money, 0) as money, coalesce(p.money_net, 0) as money_net
from (select w_id, sum(%1) as hours from accounts_dep.h_tabel where month = :month and year = :year group by w_id) h
full join (select w_id, sum(sum_all) as money, sum(sum_all_12) as money_net from (%2) pay group by w_id) p on p.w_id = h.w_id
where coalesce(h.w_id, p.w_id) is not null)")
        .arg(ForEachDay(QStringLiteral("coalesce(d%1, 0)"), QStringLiteral(" + ")), FindSheet(QStringLiteral("payroll"))->sql);
}

MonthEndReport CloseMonth(int month, int year, const Progress &progress)
{
    // Progress steps: 0 before the start, 1 after the shift rebuild, 2 after the works rebuild, 3
    // after the commit, 4 at the end.
    const int steps = 4;
    auto step = [&](int done) {
        if (progress)
            progress(done, steps);
    };
    MonthEndReport report;
    step(0);
    {
        Transaction tx(&DataModule6->ADO_DB);
        // Outsized rows are refused before any rebuild. Average prices are computed after the
        // works rebuild, and the close figures are recorded last inside the transaction, so they
        // are those of the rebuilt month.
        LockMonth(month, year, true);
        refuseOutsized(month, year);
        report.shiftLines = RebuildShifts(month, year);
        step(1);
        report.worksLines = RebuildWorks(month, year);
        step(2);
        report.pricedRows = ComputeAveragePrices(month, year);
        RecordClose(month, year, WorkerFiguresSql());
        tx.commit();
    }
    step(3);
    // The month is rebuilt now, whatever happens to what follows.
    try {
        // A failing check leaves the committed close in place; its message is kept in checkFailure
        // for MonthEndLines.
        report.findings = CheckMonth(month, year);
        report.totals = MonthTotalsOf(month, year);
    } catch (const DbError &e) {
        report.checkFailure = e.userText();
    } catch (const std::exception &e) {
        report.checkFailure = QString::fromUtf8(e.what());
    }
    step(4);
    return report;
}

QStringList MonthEndLines(const MonthEndReport &report)
{
    QStringList lines{QStringLiteral("Табель по сменам перестроен: строк %1.").arg(report.shiftLines),
                      QStringLiteral("Табель хоз. работ и ср. сдельной перестроен: строк %1.").arg(report.worksLines),
                      QStringLiteral("Цены ср. сдельной рассчитаны: строк работ %1.").arg(report.pricedRows)};
    // When the check failed, the totals and findings are not reported because they were never
    // filled.
    if (!report.checkFailure.isEmpty())
        return lines << QStringLiteral("Месяц перестроен; проверка не выполнена: ") + report.checkFailure;
    return lines << QStringLiteral("Часов в табеле: %1.").arg(report.totals.hours)
                 << QStringLiteral("Начислено с коэффициентом: %1; без коэффициента: %2.")
                        .arg(money(report.totals.money), money(report.totals.moneyWithout))
                 << QStringLiteral("Проверка месяца: ") + FindingsSummary(report.findings);
}

QString FindingsSummary(const QList<Finding> &findings)
{
    // Example: two shift-cell findings and one namesake give "найдено 3 (" with each kind's title
    // and count, in FindingKinds order.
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
    // A tab or a line break in a name would split the line for whatever reads it.
    auto field = [](QString text) {
        static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
        return text.replace(breaks, QStringLiteral(" "));
    };
    QStringList lines;
    for (const Finding &f : findings)
        lines << QStringList{KindInfo(f.kind).code,
                             f.day.isValid() ? f.day.toString(Qt::ISODate) : QStringLiteral("-"),
                             f.shift ? QString::number(f.shift) : QStringLiteral("-"),
                             field(f.worker),
                             field(f.text),
                             field(f.rows)}
                     .join(QLatin1Char('\t'));
    return lines;
}

namespace {
// A workbook of lines held in memory: the title in row 1, the columns' titles
// in row 2, a line a row from row 3.
void fillListWorkbook(ExcelLink &excel, const QString &title, const QList<SheetColumn> &columns,
                      const QVector<QVector<QVariant>> &lines)
{
    QStringList fields;
    for (const SheetColumn &c : columns)
        fields << c.field;
    // The field names follow the column order, so each line's values line up with the columns by
    // index.
    ListRows rows(fields, lines);
    // The title goes in cell 1,1 as bold text that is not fitted, so a long title does not widen
    // column 1.
    excel.ExcelWriteCellFormatted(1, 1, 1, title, true, false, true);
    WriteTitles(excel, columns, 2, true);
    // Header rows are 2, so the title and the column titles stay in view and head every printed
    // page.
    LayOutWorkbookSheet(excel, columns, 2);
    WriteRows(excel, columns, rows, 3, true, int(lines.size()));
}
} // namespace

void FillCheckWorkbook(ExcelLink &excel, const QList<Finding> &findings, const QString &title)
{
    // The shift stays a number; the reasons and row numbers are long texts.
    static const QList<SheetColumn> columns{
        Column("kind").sheet(1, "Вид", true),           Column("worker").sheet(2, "Работник", true),
        Column("day").sheet(3, "Дата", true),           Column("shift").sheet(4, "Смена"),
        Column("text").sheet(5, "Что не так", true).unfitted(), Column("rows").sheet(6, "Строки", true).unfitted(),
    };
    QVector<QVector<QVariant>> lines;
    for (const Finding &f : findings)
        lines.push_back({KindInfo(f.kind).title, f.worker, f.day.isValid() ? DateToStr(f.day) : QString(),
                         f.shift ? QString::number(f.shift) : QString(), f.text, f.rows});
    fillListWorkbook(excel, title, columns, lines);
}

QStringList HistoryLines(const QList<JournalEntry> &entries)
{
    QStringList lines;
    // Each line is the author text and the change text, separated by a tab.
    for (const JournalEntry &e : entries)
        lines << JournalAuthorText(e) + QLatin1Char('\t') + JournalChangeText(e);
    return lines;
}

void FillHistoryWorkbook(ExcelLink &excel, const QList<JournalEntry> &entries, const QString &title)
{
    static const QList<SheetColumn> columns{
        Column("at").sheet(1, "Когда", true), Column("user").sheet(2, "Пользователь", true),
        Column("application").sheet(3, "Программа", true), Column("address").sheet(4, "Адрес", true),
        Column("change").sheet(5, "Что изменено", true).unfitted(),
    };
    QVector<QVector<QVariant>> lines;
    for (const JournalEntry &e : entries) {
        // Times are shown in local time, to the second.
        const QDateTime local = e.at.toLocalTime();
        lines.push_back({DateToStr(local.date()) + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm:ss")), e.user,
                         e.application, e.address, JournalChangeText(e)});
    }
    fillListWorkbook(excel, title, columns, lines);
}
