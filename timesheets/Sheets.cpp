/*
 * Describes every month sheet the program offers as a MonthSheet: its name and variant, caption,
 * query text and columns with their grid, print and workbook positions, plus the grouping fields
 * for the grouped sheets. MonthSheets builds the list once, and FindSheet looks a sheet up by name
 * and variant. SetMonth binds a month to the sheet's query, and FillSheetWorkbook writes the
 * records either flat or through writeGroups with group and grand totals. The query texts here
 * share the :from, :to, :month and :year names that MonthBinds supplies.
 */
#include "Sheets.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "GroupWalk.h"
#include "RowSource.h"
#include "SheetExport.h"
#include "ShiftSheet.h"
#include "Unit15.h"
#include "Unit6.h"

namespace {
// "sum(x) y" for each day, one line each.
QString daysOf(const QString &pattern)
{
    // The pattern's first word is summed and its second names the result, e.g. "h.d%1 d%1" becomes
    // the template "sum(h.d%1) d%1" handed to ForEachDay.
    return ForEachDay(QStringLiteral("sum(") + pattern.section(QLatin1Char(' '), 0, 0) + QStringLiteral(") ") +
                          pattern.section(QLatin1Char(' '), 1, 1),
                      QStringLiteral(",\n"));
}

// Background shared by the columns made by total() and by the shift sheet's sum column.
const QColor kTotals(225, 228, 255);
const QString kMoney = QStringLiteral("#0.00");

// Same works query as the piece sheet's modes 14 and 15, but every date range reuses :from and
// :to, so SetMonth's binds cover it.
QString worksSql(int kind)
{
    return QStringList{
        QStringLiteral("select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as "
                       "s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from "
                       "and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night) i_time,"),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:to "
                       "and f.d_date>=:from and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night) f_price,"),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=p.id and "
                       "f.id_o=%1 and f.i_night=h.i_night) average_price,"),
        daysOf("h.d%1 d%1"),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:year and h.month=:month and h.w_id=p.id and i_type=%1 "),
        QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night"),
        QStringLiteral("order by fio"),
    }.join(QLatin1Char('\n')).arg(kind);
}
// sum_all_12 divides the total by 1.2, e.g. 1200.00 gives 1000.00. Sorting by group name and then
// by group id keeps each id_nom's rows together even when two groups share a name, which
// writeGroups relies on because it starts a group wherever the key changes.
QString payrollSql()
{
    // Works money and output money of one worker, group and day both count
    // (UNION ALL), each day's rounded to kopecks before the month adds them,
    // and namesakes stay apart (kept by the worker, not the name). The money is
    // totalled by integer keys before names and groups are joined.
    return QStringLiteral(R"(with days as (
  select f.id_nom, f.id_p, sum(f.cnt * f.price)::numeric(15,2) as money
  from accounts_dep.fatigue f where f.d_date >= :from and f.d_date < :to
  group by f.id_nom, f.id_p, f.d_date
  union all
  select g.id_class_item, s.w_id, sum((s.kol_vo - s.brak) * s.cena::numeric)::numeric(15,2)
  from accounts_dep.smena s join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id
  where s.data >= :from and s.data < :to
  group by g.id_class_item, s.w_id, s.data),
totals as (select id_nom, id_p, sum(money) as money from days group by id_nom, id_p)
select p.fio, i.s_caption as s_nom, i.id as id_nom, t.money::numeric(15,2) as sum_all,
  (t.money / 1.2)::numeric(15,2) as sum_all_12
from totals t
  join cmn_classifier.item i on i.id = t.id_nom
  join accounts_dep.person p on p.id = t.id_p
order by i.s_caption, i.id, p.fio, p.id)");
}

// One row per worker, group and day/night mark of kind `kind`, with the whole group's money as
// f_price_nom and trimmed names. Rows are ordered by group name, then worker, and writeGroups
// walks that order to find where id_nom changes. The day sums end with a comma because p.id and
// h.i_type follow them in the select list.
QString groupSql(int kind)
{
    return QStringList{
        QString(),
        QStringLiteral("select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, "),
        QStringLiteral("case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and "
                       "f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,"),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:to and "
                       "f.d_date>=:from and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night and "
                       "f.id_nom=h.id_nom) f_price,"),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:to and f.d_date>=:from and f.id_p=p.id and "
                       "f.id_o=%1 and f.i_night=h.i_night) average_price,"),
        QStringLiteral("(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where "
                       "f3.d_date<:to and f3.d_date>=:from and f3.id_nom=h.id_nom and f3.id_o=%1) f_price_nom,"),
        daysOf("h.d%1 d%1") + QLatin1Char(','),
        QStringLiteral("p.id, h.i_type"),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i"),
        QStringLiteral("where h.year=:year and h.month=:month and h.w_id=p.id and i_type=%1 and h.id_nom=i.id"),
        QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption"),
        QStringLiteral("order by s_nom, fio"),
    }.join(QLatin1Char('\n')).arg(kind);
}


// Query of each piece-sheet mode, like PieceSheet::sql but using the shared :from/:to/:month/:year
// names; mode 9 is the fallback for any other value.
QString pieceSql(int mode)
{
    if (mode == 14)
        return worksSql(7777);
    if (mode == 15)
        return worksSql(7778);
    if (mode == 17)
        return QStringList{
            QStringLiteral("select p.s_caption fio, p.id,"),
            QStringLiteral("coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:to and "
                           "s.data>=:from and s.w_id=p.id),0)+"),
            QStringLiteral("coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:to and "
                           "f.d_date>=:from and f.id_p=p.id),0) i_time,"),
            QStringLiteral("coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
                           "s.data<:to and s.data>=:from and s.w_id=p.id),0)+ "),
            QStringLiteral("coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where "
                           "f.d_date<:to and f.d_date>=:from and f.id_p=p.id),0) f_price,"),
            daysOf("h.d%1 d%1"),
            QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
            QStringLiteral("where h.year=:year and h.month=:month and h.w_id=p.id"),
            QStringLiteral("group by p.id, p.s_caption"),
            QStringLiteral("order by fio"),
        }.join(QLatin1Char('\n'));
    return QStringList{
        QStringLiteral("select p.s_caption fio, p.id,h.i_type,"),
        QStringLiteral("(select sum(s.time) from accounts_dep.smena s where s.data<:to and s.data>=:from and "
                       "s.w_id=p.id) i_time,"),
        QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
                       "s.data<:to and s.data>=:from and s.w_id=p.id) f_price,"),
        QStringLiteral("(select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from accounts_dep.smena s "
                       "where s.data<:to and s.data>=:from and s.w_id=p.id) average_price,"),
        daysOf("h.d%1 d%1"),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:year and h.month=:month and h.w_id=p.id and i_type=0"),
        QStringLiteral("group by p.id, p.s_caption, h.i_type"),
        QStringLiteral("order by fio"),
    }.join(QLatin1Char('\n'));
}


// A total column: grid width 66 and the totals background; callers add the mask and the workbook
// position.
SheetColumn total(const QString &field, const QString &title)
{
    SheetColumn c = Column(field, title).grid(66);
    c.background = kTotals;
    return c;
}

// The 31 day columns d1..d31, titled by their number. Day d lands in workbook column
// firstSheetColumn + d - 1, e.g. 3 puts day 1 at 3 and day 31 at 33.
QList<SheetColumn> dayColumns(int firstSheetColumn)
{
    QList<SheetColumn> days;
    for (int d = 1; d <= 31; ++d)
        days << Column(QStringLiteral("d%1").arg(d), QString::number(d))
                    .grid(kDayColumnWidth, Qt::AlignCenter)
                    .sheet(firstSheetColumn + d - 1, QString::number(d));
    return days;
}

// The only sheet here with print positions: the day columns take their left edges from
// TForm15::DayLeft, each 5.3 wide, between the name and the total.
MonthSheet shiftSheet()
{
    MonthSheet s;
    s.name = QStringLiteral("shift-sheet");
    s.caption = QStringLiteral("Табель по времени");
    s.sql = TForm15::MonthSql();
    s.columns << Column("fio", "Фамилия И. О.").grid(208).print(0, 80.4, Qt::AlignLeft).sheet(1, "Фамилия И.О.", true);
    QList<SheetColumn> days = dayColumns(2);
    for (int d = 1; d <= 31; ++d)
        days[d - 1].print(TForm15::DayLeft[d - 1], 5.3);
    s.columns << days;
    SheetColumn sum = Column("summ", "Итого").grid(48).print(264.6, 10.3, Qt::AlignHCenter).sheet(33, "Итого");
    sum.background = kTotals;
    s.columns << sum;
    return s;
}

// Workbook layout as in PieceSheet::fillWorkbook: name 1, mark 2 for modes 14 and 15, days 3 to
// 33, hours 34, money 35, and hourly rate 36 except in mode 17. The grid lists money before hours,
// while the workbook puts hours first.
MonthSheet pieceSheet(int mode, const QString &caption, int nameWidth)
{
    MonthSheet s;
    s.name = QStringLiteral("piece-sheet");
    s.variant = mode;
    s.variantOption = QStringLiteral("--mode");
    s.variantWhat = QStringLiteral("вид табеля");
    s.caption = caption;
    s.sql = pieceSql(mode);
    s.columns << Column("fio", "Фамилия И. О.").grid(nameWidth).sheet(1, "Фамилия И.О.", true);
    if (mode == 14 || mode == 15)
        s.columns << Column("s_night", " ").grid(30).sheet(2, QString(), true);
    s.columns << dayColumns(3) << total("f_price", "Итого (р.)").masked(kMoney).sheet(35, "Итого (р.)")
              << total("i_time", "Итого (ч.)").sheet(34, "Итого (ч.)");
    if (mode != 17)
        s.columns << total("average_price", "Час (р.)").masked(kMoney).sheet(36, "Час (р.)");
    return s;
}

// Grouped by id_nom with s_nom as each group's heading; sum_all and sum_all_12 are totalled per
// group and overall. Name and money start at workbook column 2, leaving column 1 for group
// headings.
MonthSheet payroll()
{
    MonthSheet s;
    s.name = QStringLiteral("payroll");
    s.caption = QStringLiteral("Общий табель ЗП (30)");
    s.sql = payrollSql();
    s.columns = {Column("s_nom", "Номенкл. гр.").grid(50).hidden(), Column("fio", "Фамилия И.О.").grid(438).sheet(2, "Фамилия И.О.", true),
                 Column("sum_all", "Сумма").grid(150).masked(kMoney).sheet(3, "Сумма (р.)"),
                 Column("sum_all_12", "Сумма без РК").grid(150).masked(kMoney).sheet(4, "Сумма без РК (р.)")};
    s.groupKey = QStringLiteral("id_nom");
    s.groupName = QStringLiteral("s_nom");
    s.heading = QStringLiteral("Общая ЗП");
    s.sums = QStringList{QStringLiteral("sum_all"), QStringLiteral("sum_all_12")};
    return s;
}

// Any kind other than 7777 gets the average piece-rate captions and heading. Workbook columns:
// name 2, mark 3, days 4 to 34, hours 35, money 36, hourly rate 37; only f_price is totalled per
// group.
MonthSheet groupSheet(int kind)
{
    MonthSheet s;
    s.name = QStringLiteral("group-sheet");
    s.variant = kind;
    s.variantOption = QStringLiteral("--kind");
    s.variantWhat = QStringLiteral("вид работ");
    s.caption = kind == 7777 ? QStringLiteral("Табель по ном. гр. хоз. работы (31)")
                             : QStringLiteral("Табель по ном. гр. ср. сдельная (31)");
    s.sql = groupSql(kind);
    s.columns = {Column("s_nom", "Номенкл. гр.").grid(50).hidden(), Column("fio", "Фамилия И.О.").grid(200).sheet(2, "Фамилия И.О.", true),
                 Column("s_night", "!").grid(50).sheet(3, QString(), true)};
    s.columns << dayColumns(4) << Column("f_price", "Итого (р.)").grid(66).masked(kMoney).sheet(36, "Итого (р.)")
              << Column("i_time", "Итого (ч.)").grid(66).sheet(35, "Итого (ч.)")
              << Column("average_price", "Час (р.)").grid(66).masked(kMoney).sheet(37, "Час (р.)");
    s.groupKey = QStringLiteral("id_nom");
    s.groupName = QStringLiteral("s_nom");
    s.heading = kind == 7777 ? QStringLiteral("ХОЗ. РАБОТЫ") : QStringLiteral("СР. СДЕЛЬНАЯ");
    s.sums = QStringList{QStringLiteral("f_price")};
    return s;
}

// The groups of a grouped sheet's workbook: a heading before each group,
// "ИТОГО:" with its sums (as its lines print them) after it, and the grand
// "ИТОГО:" at the end. Answers how many rows of `rows` it wrote.
int writeGroups(ExcelLink &excel, const MonthSheet &sheet, RowSource &rows, int total, const Progress &progress)
{
    // Summed columns follow the order of sheet.columns, not of sheet.sums; sums and grand keep one
    // running value per summed column at matching indexes.
    QList<const SheetColumn *> summed;
    for (const SheetColumn &c : sheet.columns)
        if (sheet.sums.contains(c.field))
            summed << &c;
    QList<double> sums(summed.size(), 0.0), grand(summed.size(), 0.0);
    int row = 3;
    auto heading = [&](const QString &name) { excel.ExcelWriteCellFormatted(1, 1, row++, name.trimmed(), true, true, true); };
    // Closes the current group: "ИТОГО:" goes in column 2 and each group sum, rounded, goes in its
    // column. Each sum is then added to the grand total and reset to 0 for the next group.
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
        // A step answer of 0 is taken as the start of a new group. The previous group is closed
        // only if one was opened, that is, after at least one line was written.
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
    // With no records, a blank heading still opens a group, so the sheet shows one group total and
    // the grand total, all 0.
    if (done == 0)
        heading(QString());
    closeGroup();
    // The grand total goes in column 1, on the row below the last group total.
    excel.ExcelWriteCellFormatted(1, 1, row, QStringLiteral("ИТОГО:"), true, true, true);
    for (int i = 0; i < summed.size(); ++i)
        excel.ExcelWriteCellFormatted(1, summed[i]->sheetColumn, row, FloatToStr(RoundTo(grand[i], 2)), false, true, true);
    return done;
}
} // namespace

// Counts only columns with a positive grid width, so the answer is the position among grid columns
// that are shown; a zero-width or unknown field gives -1.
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

// Keeps the caption up to " (" and appends the month as year-dash-two-digit-month, e.g. "Табель
// сделка (27)" becomes "Табель сделка", a space, then the period. A caption without " (" is kept
// whole.
QString SheetDocumentName(const MonthSheet &sheet, int month, int year)
{
    return sheet.caption.section(QStringLiteral(" ("), 0, 0) + QLatin1Char(' ') +
           QDate(year, month, 1).toString(QStringLiteral("yyyy-MM"));
}

// Built once, on the first call. FindSheet hands out pointers into this list, and they stay valid
// for the rest of the run. The piece modes and the two group kinds are separate entries told apart
// by variant.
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

// Matches both name and variant, and answers nullptr when none matches, e.g. a piece sheet asked
// for a mode it lacks.
const MonthSheet *FindSheet(const QString &name, int variant)
{
    for (const MonthSheet &s : MonthSheets())
        if (s.name == name && s.variant == variant)
            return &s;
    return nullptr;
}

// A half-open range: :from is the month's first day and :to the first day of the next month,
// matching the queries' >= :from and < :to.
Binds MonthBinds(int month, int year)
{
    const MonthPeriod period = MonthBounds(month, year);
    return {{QStringLiteral("from"), period.first}, {QStringLiteral("to"), period.next},
            {QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
}

// Closes the query before binding and sets only the names the query has, since the sheets' queries
// use different subsets, e.g. payroll has no :month or :year.
void SetMonth(Dataset *query, int month, int year)
{
    query->close();
    for (const auto &b : MonthBinds(month, year))
        if (query->hasParam(b.first))
            query->setParam(b.first, b.second);
}

// Writes the title at row 1, the column titles at row 2 and the records from row 3. A grouped
// sheet also writes its heading into column 1 of row 2. The flat branch subtracts the start row 3
// from WriteRows' answer, while the grouped branch answers writeGroups' record count.
int FillSheetWorkbook(ExcelLink &excel, const MonthSheet &sheet, RowSource &rows, int total, const QString &title,
                      const Progress &progress)
{
    excel.ExcelWriteCellFormatted(1, 1, 1, title, true, true, true);
    WriteTitles(excel, sheet.columns, 2, true);
    LayOutWorkbookSheet(excel, sheet.columns, 2);
    if (!sheet.grouped())
        return WriteRows(excel, sheet.columns, rows, 3, true, total, progress) - 3;
    excel.ExcelWriteCellFormatted(1, 1, 2, sheet.heading, true, true, true);
    if (progress)
        progress(0, total);
    return writeGroups(excel, sheet, rows, total, progress);
}

// Same single-row query as PieceSheet::totals: piece money of positive price and quantity, works
// money of operation 7777, of 7778 and of any operation, and their sum with null parts counted as
// 0. The select has no FROM, so rows[0] exists.
PieceTotals PieceSheetTotals(int month, int year)
{
    const MonthPeriod period = MonthBounds(month, year);
    const Binds bounds{{QStringLiteral("d1"), period.first}, {QStringLiteral("d2"), period.next}};
    const QString piece = QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where "
                                         "s.data<:d2 and s.data>=:d1 and s.cena>0 and s.kol_vo>0)");
    const QString works = QStringLiteral("(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d2 and "
                                         "f.d_date>=:d1 and f.cnt>0 and f.price>0%1)");
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select %1::numeric(100,2) as price, %2::numeric(100,2) as price7, %3::numeric(100,2) as price8, "
                       "(coalesce(%1, 0) + coalesce(%4, 0))::numeric(20,2) as all_price")
            .arg(piece, works.arg(QStringLiteral(" and f.id_o=7777")), works.arg(QStringLiteral(" and f.id_o=7778")),
                 works.arg(QString())),
        bounds);
    const QVector<QVariant> &t = r.rows[0];
    return PieceTotals{t[0], t[1], t[2], t[3]};
}

