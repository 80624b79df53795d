/*
 * Builds the month time sheets and fills their workbooks. Each sheet's SQL is put together from
 * shared pieces, and its columns are laid out for the grid, the printed page and the spreadsheet.
 * The finished sheets live in one list that is built on the first MonthSheets() call. The SQL
 * helpers chain common table expressions: linesOfMonth opens the "with" and defines lines, while
 * outputOfMonth and worksOfMonth each begin with ",\n" and read lines, so they only work after it.
 * FillSheetWorkbook writes a sheet's rows either flat or, for a sheet with a group key, through
 * writeGroups with group and grand totals.
 */
#include "Sheets.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "GroupWalk.h"
#include "RowSource.h"
#include "SheetExport.h"
#include "ShiftSheet.h"
#include "Papers.h"
#include "Unit6.h"
#include "Months.h"
#include "TimeSheetRows.h"

namespace {
// "sum(x) y" for each day, one line each.
QString daysOf(const QString &pattern)
{
    // The pattern is split at its first space into the summed expression and its name, so "h.d%1
    // d%1" becomes "sum(h.d%1) d%1" before ForEachDay repeats it.
    return ForEachDay(QStringLiteral("sum(") + pattern.section(QLatin1Char(' '), 0, 0) + QStringLiteral(") ") +
                          pattern.section(QLatin1Char(' '), 1, 1),
                      QStringLiteral(",\n"));
}

// Background given to the total columns.
const QColor kTotals(225, 228, 255);
// Display mask for the money columns, with two decimals.
const QString kMoney = QStringLiteral("#0.00");

// The month's time-sheet lines that `where` selects, and the names of their
// workers: every line prints, under the worker's name and number.
QString linesOfMonth(const QString &where)
{
    // `where` is pasted straight after the month condition, so it must start with " and"; an empty
    // string keeps every line of the month. The names are limited to the workers these lines
    // mention.
    return QStringLiteral("with lines as (select * from accounts_dep.h_tabel h where h.year=:year and h.month=:month%1),\n")
               .arg(where) +
           WorkerNamesCte(QStringLiteral("select w_id from lines"));
}

// Each worker's output hours and money of the month (`output`), and his
// works hours and money of the kinds `kinds` selects by night mark (`works`).
QString outputOfMonth()
{
    // Begins with ",\n" because it continues the "with" that linesOfMonth opens; only workers
    // present in lines are summed, over shifts dated in [:from, :to).
    return QStringLiteral(",\noutput as (select s.w_id, sum(s.time) as hours, sum(%1) as money from accounts_dep.smena s\n"
                          "  where s.data >= :from and s.data < :to and s.w_id in (select w_id from lines) group by s.w_id)")
        .arg(OutputAmount(QStringLiteral("s")));
}
QString worksOfMonth(const QString &kinds)
{
    // A null night mark counts as 0, so such works join the day lines (i_night 0); `kinds` must
    // start with " and", and an empty string keeps every kind.
    return QStringLiteral(",\nworks as (select f.id_p, coalesce(f.i_night, 0) as i_night, sum(f.cnt) as hours, sum(%1) as money\n"
                          "  from accounts_dep.fatigue f where f.d_date >= :from and f.d_date < :to%2\n"
                          "  and f.id_p in (select w_id from lines) group by f.id_p, coalesce(f.i_night, 0))")
        .arg(WorksAmount(QStringLiteral("f")), kinds);
}

// Money per hour: 0 without hours.
QString perHour(const QString &money, const QString &hours)
{
    // %1 is the money and %2 the hours; null or zero hours give 0 instead of a division error, and
    // money 1000 over 8 hours gives 125.00.
    return QStringLiteral("case when coalesce(%2, 0) = 0 then 0 else (%1 / %2)::numeric(15,2) end").arg(money, hours);
}

// One line per worker and night mark of the works kind. The day cells sum that worker's time-sheet
// lines, while hours, money and money per hour come from works of the same kind and night mark. A
// worker with no such works gets null hours and money and 0 per hour.
QString worksSql(int kind)
{
    return linesOfMonth(QStringLiteral(" and h.i_type=%1").arg(kind)) + worksOfMonth(QStringLiteral(" and f.id_o=%1").arg(kind)) +
           QStringLiteral("\nselect n.fio, n.worker, h.w_id as id, h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end "
                          "as s_night, h.i_night,\n  wk.hours as i_time, wk.money::numeric(15,2) as f_price, %1 as average_price,\n"
                          "%2\nfrom lines h join names n on n.id = h.w_id\n"
                          "  left join works wk on wk.id_p = h.w_id and wk.i_night = h.i_night\n"
                          "group by h.w_id, n.fio, n.worker, h.i_type, h.i_night, wk.hours, wk.money\n"
                          "order by n.fio, h.w_id, h.i_night")
               .arg(perHour(QStringLiteral("wk.money"), QStringLiteral("wk.hours")), daysOf("h.d%1 d%1"));
}

// One row per nomenclature group and worker, ordered by the group's caption so that a group's rows
// come together for writeGroups; the inner join on accounts_dep.person drops workers with no
// person row.
QString payrollSql()
{
    // A worker's money in a group, with and without the coefficient, as every
    // paper counts it; money of no group or no listed worker has no line here.
    return QStringLiteral("with ") + MoneyPartsCte() +
           QStringLiteral(",\ntotals as (select grp, w, sum(gross) as money, sum(net) as net from money_parts\n"
                          "  where grp is not null and w is not null group by grp, w),\n") +
           WorkerNamesCte(QStringLiteral("select w from totals")) + QStringLiteral(R"(
select n.fio, n.worker, t.w as w_id, i.s_caption as s_nom, i.id as id_nom, t.money::numeric(15,2) as sum_all,
  t.net::numeric(15,2) as sum_all_12
from totals t
  join cmn_classifier.item i on i.id = t.grp
  join accounts_dep.person p on p.id = t.w
  join names n on n.id = t.w
order by i.s_caption, i.id, n.fio, t.w)");
}

// One line per worker, night mark and nomenclature group of the kind. f_price_nom is the group's
// money over every worker with works of that kind in the period, not only those in lines, and 0
// when there is none. Each chained arg fills the lowest remaining placeholder: first %1 with the
// amount, then %2 with the kind, then %3 and %4 together.
QString groupSql(int kind)
{
    // Money per hour is the worker's over every group of the kind and night mark.
    return linesOfMonth(QStringLiteral(" and h.i_type=%1").arg(kind)) + worksOfMonth(QStringLiteral(" and f.id_o=%1").arg(kind)) +
           QStringLiteral(R"(,
in_groups as (select f.id_p, coalesce(f.i_night, 0) as i_night, f.id_nom, sum(f.cnt) as hours, sum(%1) as money
  from accounts_dep.fatigue f where f.d_date >= :from and f.d_date < :to and f.id_o = %2 group by 1, 2, 3),
of_groups as (select id_nom, sum(money) as money from in_groups group by id_nom)
select trim(i.s_caption) as s_nom, n.fio, n.worker, h.id_nom, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night,
  h.i_night, g.hours as i_time, g.money::numeric(15,2) as f_price, %3 as average_price,
  coalesce(o.money, 0)::numeric(15,2) as f_price_nom,
%4,
h.w_id as id, h.i_type
from lines h join names n on n.id = h.w_id join cmn_classifier.item i on i.id = h.id_nom
  left join in_groups g on g.id_p = h.w_id and g.i_night = h.i_night and g.id_nom = h.id_nom
  left join works wk on wk.id_p = h.w_id and wk.i_night = h.i_night
  left join of_groups o on o.id_nom = h.id_nom
group by h.w_id, n.fio, n.worker, h.i_type, h.i_night, h.id_nom, i.s_caption, g.hours, g.money, wk.hours, wk.money, o.money
order by s_nom, h.id_nom, n.fio, h.w_id, h.i_night)")
               .arg(WorksAmount(QStringLiteral("f")))
               .arg(kind)
               .arg(perHour(QStringLiteral("wk.money"), QStringLiteral("wk.hours")), daysOf("h.d%1 d%1"));
}

// Modes 14 and 15 are the works sheets of kinds 7777 and 7778, mode 17 adds output to all works,
// and any other mode gives output alone.
QString pieceSql(int mode)
{
    if (mode == 14)
        return worksSql(7777);
    if (mode == 15)
        return worksSql(7778);
    // all_works sums each worker's works over both night marks so that he keeps a single line; a
    // missing output or works part counts 0.
    if (mode == 17)
        return linesOfMonth(QString()) + outputOfMonth() + worksOfMonth(QString()) +
               QStringLiteral(R"(,
all_works as (select id_p, sum(hours) as hours, sum(money) as money from works group by id_p)
select n.fio, n.worker, h.w_id as id, coalesce(o.hours, 0) + coalesce(wk.hours, 0) as i_time,
  (coalesce(o.money, 0) + coalesce(wk.money, 0))::numeric(15,2) as f_price,
%1
from lines h join names n on n.id = h.w_id left join output o on o.w_id = h.w_id left join all_works wk on wk.id_p = h.w_id
group by h.w_id, n.fio, n.worker, o.hours, o.money, wk.hours, wk.money
order by n.fio, h.w_id)")
                   .arg(daysOf("h.d%1 d%1"));
    // Any other mode, 9 among them, uses only lines of type 0, with output hours, output money and
    // money per hour.
    return linesOfMonth(QStringLiteral(" and h.i_type=0")) + outputOfMonth() +
           QStringLiteral(R"(
select n.fio, n.worker, h.w_id as id, h.i_type, o.hours as i_time, o.money::numeric(15,2) as f_price, %1 as average_price,
%2
from lines h join names n on n.id = h.w_id left join output o on o.w_id = h.w_id
group by h.w_id, n.fio, n.worker, h.i_type, o.hours, o.money
order by n.fio, h.w_id)")
               .arg(perHour(QStringLiteral("o.money"), QStringLiteral("o.hours")), daysOf("h.d%1 d%1"));
}


SheetColumn total(const QString &field, const QString &title)
{
    SheetColumn c = Column(field, title).grid(66);
    c.background = kTotals;
    return c;
}

// With firstSheetColumn 2, d1 lands in spreadsheet column 2 and d31 in column 32, so the next free
// column is 33.
QList<SheetColumn> dayColumns(int firstSheetColumn)
{
    QList<SheetColumn> days;
    for (int d = 1; d <= 31; ++d)
        days << Column(QStringLiteral("d%1").arg(d), QString::number(d))
                    .grid(kDayColumnWidth, Qt::AlignCenter)
                    .sheet(firstSheetColumn + d - 1, QString::number(d));
    return days;
}

MonthSheet shiftSheet()
{
    MonthSheet s;
    s.name = QStringLiteral("shift-sheet");
    s.caption = QStringLiteral("Табель по времени");
    // One line per worker over all his time-sheet rows of the month, shifts
    // and works alike, so the sheet's hours are the table's.
    s.sql = linesOfMonth(QString()) +
            QStringLiteral("\nselect n.fio, n.worker, h.w_id, %1,\nsum(%2) as summ\nfrom lines h join names n on n.id = h.w_id\n"
                           "group by h.w_id, n.fio, n.worker order by n.fio, h.w_id")
                .arg(ForEachDay(QStringLiteral("sum(d%1) as d%1"), QStringLiteral(",")),
                     ForEachDay(QStringLiteral("coalesce(d%1,0)"), QStringLiteral("+")));
    s.columns << Column("worker", "Фамилия И. О.").grid(208).print(0, 80.4, Qt::AlignLeft).sheet(1, "Фамилия И.О.", true);
    // The printed page's day columns, left edges in mm.
    static const double dayLeft[31] = {81.2,  87.8,  93.7,  100.0, 106.1, 112.4, 118.8, 125.4, 131.8, 137.6, 143.1,
                                       148.7, 154.3, 159.8, 165.4, 170.9, 176.5, 182.0, 187.6, 193.1, 198.7, 204.3,
                                       209.8, 215.4, 220.9, 226.5, 232.0, 237.6, 243.2, 248.7, 254.3};
    // The name takes spreadsheet column 1, so the days start at column 2.
    QList<SheetColumn> days = dayColumns(2);
    // Each day gets its own left edge from dayLeft and the same 5.3 size.
    for (int d = 1; d <= 31; ++d)
        days[d - 1].print(dayLeft[d - 1], 5.3);
    s.columns << days;
    // Column 33 is the first one free after d31, which sits in column 32.
    SheetColumn sum = Column("summ", "Итого").grid(48).print(264.6, 10.3, Qt::AlignHCenter).sheet(33, "Итого");
    sum.background = kTotals;
    s.columns << sum;
    return s;
}

// Modes 9, 14, 15 and 17 all share the name "piece-sheet"; variant and --mode let tabel-batch tell
// them apart.
MonthSheet pieceSheet(int mode, const QString &caption, int nameWidth)
{
    MonthSheet s;
    s.name = QStringLiteral("piece-sheet");
    s.variant = mode;
    s.variantOption = QStringLiteral("--mode");
    s.variantWhat = QStringLiteral("вид табеля");
    s.caption = caption;
    s.sql = pieceSql(mode);
    s.columns << Column("worker", "Фамилия И. О.").grid(nameWidth).sheet(1, "Фамилия И.О.", true);
    // Only the works statements of modes 14 and 15 select s_night, so only they get the night-mark
    // column, in spreadsheet column 2.
    if (mode == 14 || mode == 15)
        s.columns << Column("s_night", " ").grid(30).sheet(2, QString(), true);
    // The days fill spreadsheet columns 3 to 33; hours go to 34 and money to 35, even though money
    // comes first in the grid.
    s.columns << dayColumns(3) << total("f_price", "Итого (р.)").masked(kMoney).sheet(35, "Итого (р.)")
              << total("i_time", "Итого (ч.)").sheet(34, "Итого (ч.)");
    // Mode 17's statement selects no average_price, so it gets no per-hour column.
    if (mode != 17)
        s.columns << total("average_price", "Час (р.)").masked(kMoney).sheet(36, "Час (р.)");
    return s;
}

MonthSheet payroll()
{
    MonthSheet s;
    s.name = QStringLiteral("payroll");
    s.caption = QStringLiteral("Общий табель ЗП (30)");
    s.sql = payrollSql();
    // The group caption has no spreadsheet column, and the name sits in column 2, which leaves
    // column 1 for the group headings and the heading written into row 2.
    s.columns = {Column("s_nom", "Номенкл. гр.").grid(50).hidden(), Column("worker", "Фамилия И.О.").grid(438).sheet(2, "Фамилия И.О.", true),
                 Column("sum_all", "Сумма").grid(150).masked(kMoney).sheet(3, "Сумма (р.)"),
                 Column("sum_all_12", "Сумма без РК").grid(150).masked(kMoney).sheet(4, "Сумма без РК (р.)")};
    // Rows group by the group's id, are headed by its caption, and both money columns are summed
    // per group.
    s.groupKey = QStringLiteral("id_nom");
    s.groupName = QStringLiteral("s_nom");
    s.heading = QStringLiteral("Общая ЗП");
    s.sums = QStringList{QStringLiteral("sum_all"), QStringLiteral("sum_all_12")};
    return s;
}

MonthSheet groupSheet(int kind)
{
    MonthSheet s;
    s.name = QStringLiteral("group-sheet");
    s.variant = kind;
    s.variantOption = QStringLiteral("--kind");
    s.variantWhat = QStringLiteral("вид работ");
    // Only 7777 gets the хоз. работы caption and heading; any other kind gets the ср. сдельная
    // ones.
    s.caption = kind == 7777 ? QStringLiteral("Табель по ном. гр. хоз. работы (31)")
                             : QStringLiteral("Табель по ном. гр. ср. сдельная (31)");
    s.sql = groupSql(kind);
    s.columns = {Column("s_nom", "Номенкл. гр.").grid(50).hidden(), Column("worker", "Фамилия И.О.").grid(200).sheet(2, "Фамилия И.О.", true),
                 Column("s_night", "!").grid(50).sheet(3, QString(), true)};
    // The days fill spreadsheet columns 4 to 34, after the name in 2 and the night mark in 3; then
    // come hours in 35, money in 36 and per-hour in 37.
    s.columns << dayColumns(4) << Column("f_price", "Итого (р.)").grid(66).masked(kMoney).sheet(36, "Итого (р.)")
              << Column("i_time", "Итого (ч.)").grid(66).sheet(35, "Итого (ч.)")
              << Column("average_price", "Час (р.)").grid(66).masked(kMoney).sheet(37, "Час (р.)");
    s.groupKey = QStringLiteral("id_nom");
    s.groupName = QStringLiteral("s_nom");
    s.heading = kind == 7777 ? QStringLiteral("ХОЗ. РАБОТЫ") : QStringLiteral("СР. СДЕЛЬНАЯ");
    // Only the money is summed per group; hours and per-hour are not.
    s.sums = QStringList{QStringLiteral("f_price")};
    return s;
}

// The groups of a grouped sheet's workbook: a heading before each group,
// "ИТОГО:" with its sums (as its lines print them) after it, and the grand
// "ИТОГО:" at the end. Answers how many rows of `rows` it wrote.
int writeGroups(ExcelLink &excel, const MonthSheet &sheet, RowSource &rows, int total, const Progress &progress)
{
    // The summed columns follow the order of sheet.columns, not of sums, and the pointers stay
    // valid only as long as the sheet does.
    QList<const SheetColumn *> summed;
    for (const SheetColumn &c : sheet.columns)
        if (sheet.sums.contains(c.field))
            summed << &c;
    QList<double> sums(summed.size(), 0.0), grand(summed.size(), 0.0);
    // Rows 1 and 2 hold the title and the column titles, so the data starts at row 3.
    int row = 3;
    auto heading = [&](const QString &name) { excel.ExcelWriteCellFormatted(1, 1, row++, name.trimmed(), true, true, true); };
    // Writes the group's "ИТОГО:" in column 2 and each sum under its own column, then adds the
    // sums to the grand totals and clears them for the next group.
    auto closeGroup = [&] {
        excel.ExcelWriteCellFormatted(1, 2, row, QStringLiteral("ИТОГО:"), true, true, true);
        for (int i = 0; i < summed.size(); ++i) {
            excel.ExcelWriteCellFormatted(1, summed[i]->sheetColumn, row, FloatToStr(RoundTo(sums[i], 2)), false, true, true);
            grand[i] += sums[i];
            sums[i] = 0;
        }
        ++row;
    };
    GroupWalk walk(1);
    int done = 0;
    while (rows.next()) {
        // A step answering 0 opens a group: the previous group, if any row came before, is closed
        // first, and then the new heading is written.
        if (walk.step({rows.data(rows.fieldIndex(sheet.groupKey), ValueRole)}) == 0) {
            if (done > 0)
                closeGroup();
            heading(rows.data(rows.fieldIndex(sheet.groupName), ValueRole).toString());
        }
        WriteRow(excel, sheet.columns, rows, row++, true);
        // The totals add the figures as the lines print them.
        for (int i = 0; i < summed.size(); ++i)
            sums[i] += RoundTo(rows.data(rows.fieldIndex(summed[i]->field), ValueRole).toDouble(), 2);
        ++done;
        if (progress)
            progress(done, total);
    }
    // With no rows, an empty heading and a zero "ИТОГО:" are still written, so the sheet always
    // ends with a group total and then the grand total.
    if (done == 0)
        heading(QString());
    closeGroup();
    // The grand total's label goes in column 1, unlike the group totals' in column 2, on the row
    // after the last group total.
    excel.ExcelWriteCellFormatted(1, 1, row, QStringLiteral("ИТОГО:"), true, true, true);
    for (int i = 0; i < summed.size(); ++i)
        excel.ExcelWriteCellFormatted(1, summed[i]->sheetColumn, row, FloatToStr(RoundTo(grand[i], 2)), false, true, true);
    return done;
}
} // namespace

// Only columns with a positive grid width take a position or can be found: if the first of three
// columns has width 0, the third answers 1.
int MonthSheet::gridColumn(const QString &field) const
{
    int at = 0;
    for (const SheetColumn &c : columns) {
        if (c.gridWidth <= 0)
            continue;
        if (c.field == field)
            return at;
        ++at;
    }
    return -1;
}

// The caption is cut before its first " (", so "Общий табель ЗП (30)" gives "Общий табель ЗП",
// followed by a space, the year and the two-digit month; a caption with no " (" is kept whole.
QString SheetDocumentName(const MonthSheet &sheet, int month, int year)
{
    return sheet.caption.section(QStringLiteral(" ("), 0, 0) + QLatin1Char(' ') +
           QDate(year, month, 1).toString(QStringLiteral("yyyy-MM"));
}

// Built once, on the first call, so every pointer FindSheet answers points into this list.
const QList<MonthSheet> &MonthSheets()
{
    static const QList<MonthSheet> sheets{
        shiftSheet(),
        pieceSheet(9, QStringLiteral("Табель сделка (27)"), 238),
        pieceSheet(14, QStringLiteral("Табель хоз. работы (27)"), 208),
        pieceSheet(15, QStringLiteral("Табель ср. сдельная (27)"), 208),
        pieceSheet(17, QStringLiteral("Общий табель (27)"), 304),
        payroll(),
        groupSheet(7777),
        groupSheet(7778),
    };
    return sheets;
}

// Both name and variant must match, so "piece-sheet" with the default 0 finds nothing, because
// every piece sheet has a nonzero mode.
const MonthSheet *FindSheet(const QString &name, int variant)
{
    for (const MonthSheet &s : MonthSheets())
        if (s.name == name && s.variant == variant)
            return &s;
    return nullptr;
}

int FillSheetWorkbook(ExcelLink &excel, const MonthSheet &sheet, RowSource &rows, int total, const QString &title,
                      const Progress &progress)
{
    excel.ExcelWriteCellFormatted(1, 1, 1, title, true, true, true);
    WriteTitles(excel, sheet.columns, 2, true);
    LayOutWorkbookSheet(excel, sheet.columns, 2);
    if (!sheet.grouped())
        return WriteRows(excel, sheet.columns, rows, 3, true, total, progress) - 3;
    // The groups' heading goes into column 1 of row 2, the title cell that their hidden group
    // column leaves free.
    excel.ExcelWriteCellFormatted(1, 1, 2, sheet.heading, true, true, true);
    // Reports 0 done before the first row is written.
    if (progress)
        progress(0, total);
    return writeGroups(excel, sheet, rows, total, progress);
}

// piece counts (kol_vo - brak) * cena over shifts with a positive price and quantity, and works
// counts cnt * price with both positive, once for each kind 7777 and 7778 and once for all kinds.
// A sum over no rows is null, so price, price7 and price8 may be null, while all_price counts a
// null part as 0.
PieceTotals PieceSheetTotals(int month, int year)
{
    const QString piece = QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where "
                                         "s.data<:to and s.data>=:from and s.cena>0 and s.kol_vo>0)");
    const QString works = QStringLiteral("(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:to and "
                                         "f.d_date>=:from and f.cnt>0 and f.price>0%1)");
    const StatementResult r = MonthRows(
        QStringLiteral("select %1::numeric(100,2) as price, %2::numeric(100,2) as price7, %3::numeric(100,2) as price8, "
                       "(coalesce(%1, 0) + coalesce(%4, 0))::numeric(20,2) as all_price")
            .arg(piece, works.arg(QStringLiteral(" and f.id_o=7777")), works.arg(QStringLiteral(" and f.id_o=7778")),
                 works.arg(QString())),
        month, year);
    // A select of ungrouped aggregates gives exactly one row, so row 0 is there.
    const QVector<QVariant> &t = r.rows[0];
    return PieceTotals{t[0], t[1], t[2], t[3]};
}

