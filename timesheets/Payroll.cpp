/*
 * Builds the queries and workbooks for two exports: Payroll, a worker's money by nomenclature
 * group, and GroupSheet, a time sheet by day per group for a kind of work. Both write an Excel
 * sheet through writeGrouped, which walks rows sorted by group. GroupedWriter puts a heading
 * before each group, a total after it and the grand total at the end, keeping the running sums of
 * the money columns. The month's date bounds go into each query as repeated parameter pairs set by
 * setPairs.
 */
#include "Payroll.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "GroupWalk.h"

namespace {
// The running totals of an export grouped by nomenclature group: a heading
// before each group, "ИТОГО:" after it, and the grand "ИТОГО:" at the end.
class GroupedWriter {
public:
    // Each entry of moneyColumns is a sheet column to total; a sum's index is its position in that
    // list, not the column number.
    GroupedWriter(ExcelLink &excel, QList<int> moneyColumns) : excel_(excel), columns_(std::move(moneyColumns))
    {
        sums_ = grand_ = QList<double>(columns_.size(), 0.0);
    }
    // The next sheet row to write. Data starts at row 3, under the title in row 1 and the column
    // headings in row 2.
    int row = 3;

    void heading(const QString &group)
    {
        excel_.ExcelWriteCellFormatted(1, 1, row++, group.trimmed(), true, true, true);
    }
    // index is the position in the money columns list: with columns {3, 4}, index 1 adds to column
    // 4's sum.
    void add(int index, double value) { sums_[index] += value; }
    // Writes the group's totals on the current row, moves them into the grand totals and resets
    // them for the next group. Sums are kept unrounded and rounded only for printing.
    void closeGroup()
    {
        excel_.ExcelWriteCellFormatted(1, 2, row, QStringLiteral("ИТОГО:"), true, true, true);
        for (int i = 0; i < columns_.size(); ++i) {
            excel_.ExcelWriteCellFormatted(1, columns_[i], row, FloatToStr(RoundTo(sums_[i], 2)), false, true, true);
            grand_[i] += sums_[i];
            sums_[i] = 0;
        }
        ++row;
    }
    // Written on the current row; the row is not advanced, since nothing follows.
    void grandTotal()
    {
        excel_.ExcelWriteCellFormatted(1, 1, row, QStringLiteral("ИТОГО:"), true, true, true);
        for (int i = 0; i < columns_.size(); ++i)
            excel_.ExcelWriteCellFormatted(1, columns_[i], row, FloatToStr(RoundTo(grand_[i], 2)), false, true, true);
    }

private:
    ExcelLink &excel_;
    QList<int> columns_;
    QList<double> sums_;
    QList<double> grand_;
};

// Walks the rows group by group (by `groupField`), writing headings and totals
// around what `writeRow` writes for each row.
void writeGrouped(GroupedWriter &w, Dataset *rows, const QString &groupField, const QString &nameField,
                  const std::function<void()> &writeRow, const Progress &progress)
{
    // The count is read before the walk, for the progress. With no rows the loop never runs, so
    // the sheet gets one blank heading, a zero total and a zero grand total.
    const int total = rows->recordCount();
    if (rows->isEmpty())
        w.heading(QString());
    GroupWalk walk(1);
    int done = 0;
    for (rows->first(); !rows->eof(); rows->next()) {
        // A step of 0 starts a new group. A total is written only after the first row, so none
        // comes before the first heading.
        if (walk.step({rows->value(groupField)}) == 0) {
            if (done > 0)
                w.closeGroup();
            w.heading(rows->text(nameField));
        }
        writeRow();
        // writeRow writes at w.row, so the row moves on only after it.
        ++w.row;
        if (progress)
            progress(++done, total);
    }
    w.closeGroup();
    w.grandTotal();
}

QString sumDays()
{
    QStringList lines;
    for (int d = 1; d <= 31; ++d)
        lines << QStringLiteral("sum(h.d%1) d%1,").arg(d);
    return lines.join(QLatin1Char('\n'));
}

void setPairs(Dataset *query, int month, int year, int pairs, const QString &name, bool nextFirst)
{
    // For pairs=2 and name "data%1", nextFirst=false sets data1 to the month's first day and data2
    // to the next month's. The Payroll query reads them as d_date>=:data1 and d_date<:data2, so
    // the month is [first, next). With nextFirst=true the odd parameter takes the next month,
    // matching GroupSheet's "<:d_date1 and >=:d_date2".
    const MonthPeriod period = MonthBounds(month, year);
    for (int i = 1; i <= pairs; ++i) {
        query->setParam(name.arg(2 * i - 1), nextFirst ? period.next : period.first);
        query->setParam(name.arg(2 * i), nextFirst ? period.first : period.next);
    }
}
} // namespace

namespace Payroll {
// sum_all_12 is the sum divided by 1.2. The rows are ordered by group caption and then group id,
// so each id_nom's rows come together for the group walk, with the workers sorted inside it.
QString sql()
{
    // Works money and output money of one worker, group and day both count
    // (UNION ALL), and namesakes stay apart (grouped by the worker, not the name).
    return QStringList{
        QStringLiteral("select slct.fio, slct.s_caption s_nom, slct.id id_nom, sum(slct.sum)::numeric(15,2) sum_all, "
                       "(sum(slct.sum)/1.2)::numeric(15,2) sum_all_12 from "),
        QStringLiteral("(SELECT p.id p_id, p.fio, i.s_caption, i.id, sum(nf.f_sum)::numeric(15,2) AS sum, nf.d_date"),
        QStringLiteral("   FROM accounts_dep.v_nom_f nf, cmn_classifier.item i, accounts_dep.person p"),
        QStringLiteral("  WHERE i.id = nf.id_nom AND p.id::numeric = nf.id_p::numeric and nf.d_date<:data2 and "
                       "nf.d_date>=:data1 "),
        QStringLiteral("  GROUP BY i.id, i.s_caption, p.id, p.fio, nf.d_date"),
        QStringLiteral("UNION ALL"),
        QStringLiteral(" SELECT p.id, p.fio, i.s_caption, i.id, sum(ns.f_sum)::numeric(15,2) AS sum, ns.d_date"),
        QStringLiteral("   FROM accounts_dep.v_nom_s ns, cmn_classifier.item i, accounts_dep.person p"),
        QStringLiteral("  WHERE i.id::numeric = ns.id_nom::numeric AND p.id = ns.id_p and ns.d_date<:data4 and "
                       "ns.d_date>=:data3 "),
        QStringLiteral("  GROUP BY i.id, i.s_caption, p.id, p.fio, ns.d_date) slct  group by slct.p_id, slct.fio, "
                       "slct.s_caption, slct.id order by slct.s_caption, slct.id, slct.fio, slct.p_id;"),
    }.join(QLatin1Char('\n'));
}

void setMonth(Dataset *query, int month, int year)
{
    // Sets data1 through data4, one pair for each half of the UNION.
    setPairs(query, month, year, 2, QStringLiteral("data%1"), false);
}

// Row 1 holds the title and row 2 the column headings. Columns 3 and 4 are totaled, from the
// unrounded numbers, while the cells show the values' display text.
void fillWorkbook(ExcelLink &excel, Dataset *rows, const QString &title, const Progress &progress)
{
    excel.ExcelWriteCellFormatted(1, 1, 1, title, true, true, true);
    excel.ExcelWriteCellFormatted(1, 2, 2, QStringLiteral("Фамилия И.О."), true, true, true);
    excel.ExcelWriteCellFormatted(1, 1, 2, QStringLiteral("Общая ЗП"), true, true, true);
    excel.ExcelWriteCellFormatted(1, 3, 2, QStringLiteral("Сумма (р.)"), true, true, true);
    excel.ExcelWriteCellFormatted(1, 4, 2, QStringLiteral("Сумма без РК (р.)"), true, true, true);
    GroupedWriter w(excel, {3, 4});
    writeGrouped(
        w, rows, QStringLiteral("id_nom"), QStringLiteral("s_nom"),
        [&] {
            excel.ExcelWriteCellFormatted(1, 2, w.row, rows->text(QStringLiteral("fio")).trimmed(), true, true, false);
            excel.ExcelWriteCellFormatted(1, 3, w.row, displayText(rows->value(QStringLiteral("sum_all"))), false, true,
                                          false);
            excel.ExcelWriteCellFormatted(1, 4, w.row, displayText(rows->value(QStringLiteral("sum_all_12"))), false,
                                          true, false);
            w.add(0, rows->number(QStringLiteral("sum_all")));
            w.add(1, rows->number(QStringLiteral("sum_all_12")));
        },
        progress);
}
} // namespace Payroll

namespace GroupSheet {
// arg(kind) fills every %1, so kind selects both h.i_type and fatigue's id_o. average_price
// divides the money by the hours over all groups of the worker in the same day or night kind, and
// gives 0 when the hours sum to zero.
QString sql(int kind)
{
    return QStringList{
        QString(),
        QStringLiteral("select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, "),
        QStringLiteral("case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and "
                       "f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,"),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and "
                       "f.d_date>=:d_date4 and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night and "
                       "f.id_nom=h.id_nom) f_price,"),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and "
                       "f.id_o=%1 and f.i_night=h.i_night) average_price,"),
        QStringLiteral("(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where "
                       "f3.d_date<:d_date7 and f3.d_date>=:d_date8 and f3.id_nom=h.id_nom and f3.id_o=%1) f_price_nom,"),
        sumDays(),
        QStringLiteral("p.id, h.i_type"),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=%1 and h.id_nom=i.id"),
        QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption"),
        QStringLiteral("order by s_nom, fio"),
    }.join(QLatin1Char('\n')).arg(kind);
}

QString caption(int kind)
{
    // 7777 gives the household works caption; any other kind gives the average piece-rate one.
    return kind == 7777 ? QStringLiteral("Табель по ном. гр. хоз. работы (31)")
                        : QStringLiteral("Табель по ном. гр. ср. сдельная (31)");
}

void setMonth(Dataset *query, int month, int year)
{
    // Besides the month and year, eight date parameters d_date1 to d_date8 are set, the odd ones
    // to the next month's first day.
    query->setParams({{QStringLiteral("i_month"), month}, {QStringLiteral("i_year"), year}});
    setPairs(query, month, year, 4, QStringLiteral("d_date%1"), true);
}

void fillWorkbook(ExcelLink &excel, Dataset *rows, int kind, const QString &title, const Progress &progress)
{
    // Columns: group headings 1, name 2, day/night 3, days 4..34, hours 35, money 36, per hour 37.
    WriteMonthHeading(excel, title, 2, 4);
    // The heading in row 2, column 1 names the kind by the same 7777 rule as caption().
    excel.ExcelWriteCellFormatted(1, 1, 2, kind == 7777 ? QStringLiteral("ХОЗ. РАБОТЫ") : QStringLiteral("СР. СДЕЛЬНАЯ"),
                                  true, true, true);
    excel.ExcelWriteCellFormatted(1, 35, 2, QStringLiteral("Итого (ч.)"), true, true, true);
    excel.ExcelWriteCellFormatted(1, 36, 2, QStringLiteral("Итого (р.)"), true, true, true);
    excel.ExcelWriteCellFormatted(1, 37, 2, QStringLiteral("Час (р.)"), true, true, true);
    // Only the money column 36 is totaled; the hours and the per-hour price are not.
    GroupedWriter w(excel, {36});
    writeGrouped(
        w, rows, QStringLiteral("id_nom"), QStringLiteral("s_nom"),
        [&] {
            auto text = [rows](const QString &f) { return displayText(rows->value(f)); };
            excel.ExcelWriteCellFormatted(1, 2, w.row, text(QStringLiteral("fio")).trimmed(), true, true, false);
            excel.ExcelWriteCellFormatted(1, 3, w.row, text(QStringLiteral("s_night")), true, true, false);
            for (int d = 1; d <= 31; ++d)
                excel.ExcelWriteCellFormatted(1, d + 3, w.row, text(QStringLiteral("d%1").arg(d)), false, true, false);
            excel.ExcelWriteCellFormatted(1, 35, w.row, text(QStringLiteral("i_time")), false, true, false);
            excel.ExcelWriteCellFormatted(1, 36, w.row, text(QStringLiteral("f_price")), false, true, false);
            excel.ExcelWriteCellFormatted(1, 37, w.row, text(QStringLiteral("average_price")), false, true, false);
            // The group's total is the sum of its lines as printed, like the grid's footer.
            w.add(0, RoundTo(rows->number(QStringLiteral("f_price")), 2));
        },
        progress);
}
} // namespace GroupSheet
