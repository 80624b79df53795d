/*
 * Describes the four printed period reports: workers, products, workers in detail and products in
 * detail. Each description pairs one SQL statement over the period's output rows, with the bounds
 * :from and :to, with its detail columns and its nested groups of header and footer bands. The
 * Cells helper lays out those bands: labels, fields, per-row sums, and roll-up totals of cells
 * named with as(). Reports() builds the descriptions once and FindReport looks them up by name.
 * ProductsExport reuses the products report's statement for a workbook, and FillPeriodWorkbook
 * writes any such export.
 */
#include "Reports.h"

#include "Format.h"
#include "Papers.h"
#include "Pricing.h"
#include "SheetExport.h"

// Zero or a negative colour prints a single space, 1 prints the primer note, and any other code
// prints as RAL. For example, 5 gives " (RAL: 5)".
QString ColourPrintText(int colour)
{
    if (colour <= 0)
        return QStringLiteral(" ");
    return colour == 1 ? QStringLiteral(" (грунт)") : QStringLiteral(" (RAL: %1)").arg(colour);
}

// Unlike the printed form, this appends to the operation's text and labels the code as a colour.
// For example, "Покраска" with colour 3 gives "Покраска (цвет: 3)". A colour of 0 or below returns
// the kind unchanged.
QString ColourExportText(const QString &kind, int colour)
{
    if (colour == 1)
        return kind + QStringLiteral(" (грунт)");
    if (colour > 1)
        return kind + QStringLiteral(" (цвет: %1)").arg(colour);
    return kind;
}

namespace {
// Greys for the title band, the group headers, the shaded sum cells and the report footer.
const QColor kTitleBackground(0xF4, 0xF4, 0xF4);
const QColor kGroupBackground(0xE0, 0xE0, 0xE0);
const QColor kShaded(0xEF, 0xEF, 0xEF);
const QColor kFooterBackground(0xDC, 0xDC, 0xDC);
const Qt::Alignment L = Qt::AlignLeft;
const Qt::Alignment C = Qt::AlignHCenter;

// A default font with only its size and weight set. Every band in the reports takes its font from
// here.
QFont font(double points, bool bold)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// All four edges. Every report footer band is framed with it.
const Qt::Edges kFramed = Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge;

// Money prints in roubles and kopecks.
const QString kMoney = QStringLiteral("#0.00");

// Cells are written as the layouts give them: position and width in mm, alignment, content.
struct Cells {
    QFont font;
    double lineHeight = 0; // a band of several lines
    // This is 1-based and is set by at(). It only matters when lineHeight is set.
    int line = 1;
    QColor background;     // shaded cells
    // Copied into each sums or total cell as resetAfterPrint. Group footers set it so each group
    // starts from zero, while the report footer leaves it false and adds up over the whole report.
    bool reset = false;    // sums reset after printing
    // Cells in the order they were added. as() names the last one.
    QList<ReportCell> out;

    Cells &at(int l)
    {
        line = l;
        return *this;
    }
    // Stamps the current font, mask and background on the cell. Callers use the returned reference
    // right away, before anything else is added.
    ReportCell &add(ReportCell c, const QString &mask = QString())
    {
        c.font = font;
        c.mask = mask;
        c.background = background;
        if (lineHeight > 0) {
            c.top = (line - 1) * lineHeight;
            c.height = lineHeight;
        }
        out << c;
        return out.last();
    }
    // A fixed text; without a width, as wide as the text.
    Cells &label(double left, const QString &text, double width = 0)
    {
        add(ReportCell::text(left, width, text, L));
        return *this;
    }
    Cells &field(double left, double width, const QString &name, Qt::Alignment a, const QString &mask = QString())
    {
        add(ReportCell::ofField(left, width, name, a), mask);
        return *this;
    }
    Cells &expr(double left, double width, ReportValue value, Qt::Alignment a, const QString &mask = QString())
    {
        add(ReportCell::ofExpression(left, width, std::move(value), a), mask);
        return *this;
    }
    // sum(term), or an expression over the cell's sums.
    Cells &sums(double left, double width, QList<ReportTerm> terms, ReportValue value, const QString &mask = QString())
    {
        // Sum cells are always centred. Each term is evaluated per row and added up, and the value
        // then reads those sums. ctx.sum(i) is the sum of the i-th term, in the order the terms
        // are given.
        ReportCell &c = add(ReportCell::ofExpression(left, width, std::move(value), C), mask);
        c.sums = std::move(terms);
        c.resetAfterPrint = reset;
        return *this;
    }
    Cells &sum(double left, double width, const QString &field, const QString &mask = QString())
    {
        // A single term reading the field's number; the cell prints that term's sum.
        return sums(left, width, {[field](const ReportContext &ctx) { return ctx.number(field); }},
                    [](const ReportContext &ctx) { return ctx.sum(); }, mask);
    }
    // A sum of money: of the amounts as the rows print them, in kopecks.
    Cells &money(double left, double width, const QString &field)
    {
        // Each row's amount is rounded to kopecks before adding, so the footer agrees with the
        // printed rows. For example, two rows of 10.004 print as 10.00 each and sum to 20.00, not
        // 20.01.
        return sums(left, width, {money(field)}, [](const ReportContext &ctx) { return ctx.sum(); }, kMoney);
    }
    static ReportTerm money(const QString &field)
    {
        return [field](const ReportContext &ctx) { return RoundTo(ctx.number(field), 2); };
    }
    // Names the last cell, so totals can roll up what it prints.
    Cells &as(const QString &id)
    {
        // Several cells may share one id: the maintenance and average-price lines both use
        // allWorksNet, and a total adds every cell that carries it.
        out.last().id = id;
        return *this;
    }
    // A total of what the cells named `ids` print (since its last reset).
    Cells &total(double left, double width, const QStringList &ids)
    {
        // The printed value is the sum of the rolled-up cells' printed values, always masked as
        // money.
        ReportCell &c = add(ReportCell::ofExpression(left, width, [](const ReportContext &ctx) { return ctx.sum(); }, C),
                            kMoney);
        c.rollUp = ids;
        c.resetAfterPrint = reset;
        return *this;
    }
};

// term() feeds a per-row sum, while value() prints a field of the current row. The bodies are the
// same; only the target type differs.
ReportTerm term(const QString &field)
{
    return [field](const ReportContext &ctx) { return ctx.number(field); };
}

ReportValue value(const QString &field)
{
    return [field](const ReportContext &ctx) { return ctx.number(field); };
}

ReportValue kindText()
{
    // The product kind's text for the row's integer naimen.
    return [](const ReportContext &ctx) { return ProductKindText(ctx.integer(QStringLiteral("naimen"))); };
}

ReportValue colourText()
{
    return [](const ReportContext &ctx) { return ColourPrintText(ctx.integer(QStringLiteral("color"))); };
}

// By default a band has no background and no frames.
ReportBand band(double height, const QList<ReportCell> &cells, const QColor &background = QColor(),
                Qt::Edges frames = {})
{
    ReportBand b;
    b.height = height;
    b.cells = cells;
    b.background = background;
    b.frames = frames;
    return b;
}

ReportGroup group(const QString &field, const ReportBand &header, const ReportBand &footer)
{
    ReportGroup g;
    g.key = [field](const ReportContext &ctx) { return ctx.value(field); };
    g.headers << header;
    g.footers << footer;
    return g;
}
// The report header (title, and captions on some layouts), its 0.5 mm spacer and the report footer.
ReportGroup reportGroup(double height, double titleWidth, double titlePoints, const QList<ReportCell> &captions,
                        const ReportBand &footer)
{
    // The title cell is bold on the title grey and spans titleWidth from the left edge. Any
    // captions share the title's band.
    ReportCell title = ReportCell::reportTitle(0, titleWidth);
    title.font = font(titlePoints, true);
    title.background = kTitleBackground;
    ReportGroup g;
    // The title band comes first, then an empty 0.5 mm spacer band before the groups.
    g.headers << band(height, QList<ReportCell>{title} + captions, kTitleBackground) << band(0.5, {});
    g.footers << footer;
    return g;
}

// Lines 2 to 4 of the workers reports' footer: all maintenance works, all
// average piece-rate works, and everything together, with and without the
// coefficient. Figures without the coefficient come from the rows (each a sum
// of workers' figures in their groups); the total adds up the figures printed
// for its parts: `outputNet` names the output money's.
void worksTotals(Cells &total, double label, double first, double second, const QString &outputNet)
{
    total.at(2).label(label, "Хоз.р.:").expr(first, 28, value("f_sum7_all"), C, kMoney)
        .expr(second, 28, value("n_sum7_all"), C, kMoney).as("allWorksNet");
    total.at(3).label(label, "Ср.сд.:").expr(first, 28, value("f_sum8_all"), C, kMoney)
        .expr(second, 28, value("n_sum8_all"), C, kMoney).as("allWorksNet");
    // Gross money is the rounded output sum plus the period's two works totals, read from the row.
    total.at(4).label(label, "Итого:")
        .sums(first, 28, {Cells::money("summa")},
              [](const ReportContext &c) { return c.sum() + c.number("f_sum7_all") + c.number("f_sum8_all"); }, kMoney)
        .total(second, 28, {outputNet, "allWorksNet"});
}

// Bold captions at the given positions, each as wide as its text. No line height is set, so each
// cell keeps the position it is given.
QList<ReportCell> captionsAt(double points, const QList<QPair<double, QString>> &texts)
{
    Cells c;
    c.font = font(points, true);
    for (const auto &t : texts)
        c.label(t.first, t.second);
    return c.out;
}
// Operation kinds by their name: the reports group lines by the kind's text,
// so two kinds of one name are one; each stands for the first of its name.
const QString kKinds =
    QStringLiteral("kinds as (select id, min(id) over (partition by vid) as kind from accounts_dep.vid_oper)");

// The output rows of the period with their product and priced operation, all
// joined by integer keys; the texts are joined once the rows are totalled.
const QString kOutputOfPeriod = QStringLiteral(R"(from accounts_dep.smena s
  join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id
  join accounts_dep.oper op on op.id = s.o_id
  join kinds k on k.id = op.vid
  where s.data >= :from and s.data < :to)");

// The period's output totalled by product, operation and colour (`output`)
// with their product and priced operation.
const QString kProductsOfOutput = QStringLiteral(R"(from output o
  join cmn_gds_and_srv.gds_and_srv g on g.id = o.i_id
  join accounts_dep.oper op on op.id = o.o_id
  join kinds k on k.id = op.vid)");

// The period's money parts, and everyone's maintenance and average
// piece-rate works, with and without the coefficient (`everyone`).
QString moneyOfPeriod()
{
    // Appends one row of totals to the money parts CTE, using kind 7777 for maintenance and 7778
    // for average-price works, as the report labels show. Because it is a single row, the
    // statements can cross join it without multiplying lines. With no parts, the sums are null,
    // which is why every reader wraps them in coalesce.
    return MoneyPartsCte() + QStringLiteral(R"(,
everyone as (select sum(gross) filter (where kind = 7777) as s7, sum(gross) filter (where kind = 7778) as s8,
  sum(net) filter (where kind = 7777) as n7, sum(net) filter (where kind = 7778) as n8 from money_parts))");
}

QList<ReportGroup> byWorkers()
{
    // Product-group footer: two lines of 5.8 mm each, reset after every product group.
    Cells nomFooter{font(9, true), 11.6 / 2};
    nomFooter.reset = true;
    nomFooter.at(1).label(39, "Хоз.р.:").expr(54, 19, value("f_sum7"), C, kMoney).label(79, "Ср. сд.:")
        .expr(93, 19, value("f_sum8"), C, kMoney).sum(118, 19, "kolvo").money(138, 24, "summa")
        .money(163, 24, "summa_net").as("nomNet");
    nomFooter.at(2).label(123, "Итого:")
        .sums(138, 24, {Cells::money("summa")},
              [](const ReportContext &c) { return c.sum() + c.number("f_sum7") + c.number("f_sum8"); }, kMoney)
        .sums(163, 24, {Cells::money("summa_net")},
              [](const ReportContext &c) { return c.sum() + c.number("n_sum7") + c.number("n_sum8"); }, kMoney);
    Cells fioFooter{font(9, true), 12.7 / 2};
    fioFooter.reset = true;
    fioFooter.background = kShaded;
    // The worker's net total rolls up the nomNet cells printed since the last reset, which are his
    // own product groups. It is named fioNet for the report footer.
    fioFooter.at(1).money(138, 24, "summa").total(163, 24, {"nomNet"}).as("fioNet");
    fioFooter.at(2)
        .sums(138, 24, {Cells::money("summa")}, [](const ReportContext &c) { return c.sum() + c.number("f_sum78"); },
              kMoney)
        .sums(163, 24, {Cells::money("summa_net")}, [](const ReportContext &c) { return c.sum() + c.number("n_sum78"); },
              kMoney);
    Cells total{font(11, true), 27.5 / 4};
    total.background = kShaded;
    total.at(1).money(129, 28, "summa").total(159, 28, {"fioNet"}).as("outputNet");
    worksTotals(total, 115, 129, 159, "outputNet");
    Cells fioHeader{font(10, true)};
    fioHeader.field(0, 160, "worker", L).label(163, "Сумма без Р/К", 25);
    Cells nomHeader{font(10, true)};
    nomHeader.field(0, 180, "nom", L);
    // Groups nest in this order: the report, then each worker by w_id, then each product by nom.
    return {
        reportGroup(4.2, 17, 10, {}, band(27.5, total.out, kFooterBackground, kFramed)),
        group("w_id", band(6.6, fioHeader.out, kGroupBackground), band(12.7, fioFooter.out, QColor(), Qt::BottomEdge)),
        group("nom", band(5.3, nomHeader.out), band(11.6, nomFooter.out)),
    };
}

// Sums the boxes and the quantity per product and over the whole report. The report total prints
// boxes without decimals.
QList<ReportGroup> byProducts()
{
    Cells nomFooter{font(9, true)};
    nomFooter.reset = true;
    nomFooter.background = kShaded;
    nomFooter.sum(134, 19, "mass").sum(163, 24, "kolvo");
    Cells total{font(11, true)};
    total.label(106, "Итого:");
    total.background = kShaded;
    total.sum(131, 24, "mass", "#0").sum(161, 28, "kolvo");
    Cells nomHeader{font(10, true)};
    nomHeader.field(0, 180, "nom", L);
    return {
        reportGroup(7.7, 17, 10, captionsAt(10, {{136, "Коробки"}, {165, "Количество"}}),
                    band(5.8, total.out, kFooterBackground, kFramed)),
        group("nom", band(5.3, nomHeader.out, kGroupBackground), band(5.3, nomFooter.out)),
    };
}

QList<ReportGroup> detailedByWorkers()
{
    // A worker footer of nine lines, each 59.3 / 9 mm high.
    Cells footer{font(9, true), 59.3 / 9};
    footer.reset = true;
    footer.background = kShaded;
    footer.at(1).sum(140, 9, "brk").sum(151, 18, "kolvo").money(170, 20, "summa");
    footer.background = QColor();
    footer.at(2).label(115, "Часы").label(132, "Сумма с р/к (р.)").label(162, "Сумма без р/к (р.)");
    // Hours, money, and money without the coefficient of each kind of works.
    const QList<QPair<QString, QStringList>> works{{"Хоз. раб. (дн.)", {"f_sum7h", "f_sum7", "n_sum7"}},
                                                   {"Хоз. раб. (нч.)", {"f_sum7h_n", "f_sum7_n", "n_sum7_n"}},
                                                   {"Ср. сд. (дн.)", {"f_sum8h", "f_sum8", "n_sum8"}},
                                                   {"Ср. сд. (нч.)", {"f_sum8h_n", "f_sum8_n", "n_sum8_n"}}};
    for (int i = 0; i < works.size(); ++i)
        footer.at(3 + i).label(85, works[i].first).expr(108, 23, value(works[i].second[0]), C)
            .expr(132, 23, value(works[i].second[1]), C, kMoney)
            .expr(164, 23, value(works[i].second[2]), C, kMoney).as("worksNet");
    footer.at(7).label(85, "Сдел.").sum(108, 23, "sum_time", "#0.00").money(132, 23, "summa")
        .money(164, 23, "summa_net").as("pieceNet");
    auto hours = [](const ReportContext &c) {
        return c.sum() + c.number("f_sum7h") + c.number("f_sum7h_n") + c.number("f_sum8h") + c.number("f_sum8h_n");
    };
    auto money = [](const ReportContext &c) {
        return c.sum() + c.number("f_sum7") + c.number("f_sum7_n") + c.number("f_sum8") + c.number("f_sum8_n");
    };
    // The worker's total without the coefficient adds up the five figures above it.
    footer.at(8).label(85, "Итого:").sums(108, 23, {term("sum_time")}, hours, "#0.00")
        .sums(132, 24, {Cells::money("summa")}, money, kMoney)
        .total(164, 23, {"worksNet", "pieceNet"});
    // A worker without hours has no price per hour: 0.00.
    auto perHour = [](const ReportContext &c) { return c.sum(1) == 0 ? 0.0 : c.sum(0) / c.sum(1); };
    footer.at(9).label(85, "Цена ср. сд. за 1 ч.:")
        .sums(132, 24, {Cells::money("summa"), term("sum_time")}, perHour, kMoney)
        .sums(164, 23, {Cells::money("summa"), term("sum_time")},
              [perHour](const ReportContext &c) { return perHour(c) / 1.2; }, kMoney);
    Cells total{font(11, true), 29.6 / 4};
    total.background = kShaded;
    // The report footer's worksTotals rolls up pieceNet. Since this footer never resets, it adds
    // every worker's line-7 net in the report.
    total.at(1).sum(132, 24, "kolvo").money(157, 28, "summa");
    worksTotals(total, 113, 127, 157, "pieceNet");
    Cells fioHeader{font(10, true)};
    fioHeader.field(0, 120, "worker", L);
    // Column captions are appended beside the worker's name in his header band.
    fioHeader.out << captionsAt(9, {{127, "Часы"}, {141, "Брак"}, {152, "Количество"}, {177, "Сумма"}});
    return {
        reportGroup(7.7, 17, 10, {}, band(29.6, total.out, QColor(), kFramed)),
        group("w_id", band(5.3, fioHeader.out, kGroupBackground), band(59.3, footer.out)),
    };
}

// Per-product sums of the reject count, boxes, quantity and money. Inside a group boxes print with
// two decimals; in the report total they are unmasked.
QList<ReportGroup> detailedByProducts()
{
    Cells nomFooter{font(9, true)};
    nomFooter.reset = true;
    nomFooter.background = kShaded;
    nomFooter.sum(124, 9, "brk").sum(133, 19, "mass", "#0.00").sum(152, 17, "kolvo").money(170, 20, "summa");
    Cells total{font(11, true)};
    total.background = kShaded;
    total.label(100, "Итого:").sum(124, 9, "brk").sum(133, 19, "mass").sum(152, 17, "kolvo").money(170, 19, "summa");
    Cells nomHeader{font(10, true)};
    nomHeader.field(0, 180, "nom", L);
    return {
        reportGroup(7.7, 15, 9, captionsAt(10, {{124, "Брак"}, {135, "Коробки"}, {154, "Кол-во"}, {174, "Сумма"}}),
                    band(6.6, total.out, kFooterBackground, kFramed)),
        group("nom", band(5.3, nomHeader.out, kGroupBackground), band(5.3, nomFooter.out)),
    };
}

// A description from its parts; the detail band's font in points.
ReportDescription report(const QString &name, const QString &title, const QString &sql, const QList<SheetColumn> &columns,
                         int points, const QList<ReportGroup> &groups)
{
    ReportDescription r;
    r.name = name;
    r.title = title;
    r.sql = sql;
    r.columns = columns;
    r.detailFont = font(points, false);
    r.groups = groups;
    return r;
}

// Lines are totalled per worker, product group, operation kind, operation and colour. in_groups
// matches them on coalesce(grp, 0) against coalesce(id_nom, 0), so lines without a classifier item
// meet group 0. The left joins keep lines that have no name, item or works.
ReportDescription workers()
{
    // Works money comes from the period's money parts (with its figures
    // without the coefficient), read once; a line's share of its group's
    // output money without the coefficient rides on the line, so the footers
    // add up what every other paper prints.
    const QString sql = QStringLiteral(R"(with %1,
%2,
lines as (
  select s.w_id, g.id_class_item as id_nom, k.kind, op.naimen, s.color,
    sum(s.kol_vo - s.brak)::numeric(15,2) as kolvo, sum(%3) as summa
  %4
  group by s.w_id, g.id_class_item, k.kind, op.naimen, s.color),
in_groups as (
  select w, coalesce(grp, 0) as grp,
    sum(gross) filter (where kind = 7777) as s7, sum(gross) filter (where kind = 7778) as s8,
    sum(net) filter (where kind = 0) as out_net, sum(net) filter (where kind = 7777) as n7,
    sum(net) filter (where kind = 7778) as n8
  from money_parts group by w, coalesce(grp, 0)),
per_worker as (select w, sum(gross) as s78, sum(net) as n78 from money_parts where kind <> 0 group by w),
%5
select n.fio, n.worker, l.w_id, l.kolvo, v.vid, l.summa::numeric(15,2) as summa,
  (%6)::numeric(15,2) as summa_net,
  i.s_caption::varchar(255) as nom, l.naimen, l.color,
  coalesce(ig.s7, 0)::numeric(15,2) as f_sum7, coalesce(ig.s8, 0)::numeric(15,2) as f_sum8,
  coalesce(pw.s78, 0)::numeric(15,2) as f_sum78,
  coalesce(e.s7, 0)::numeric(15,2) as f_sum7_all, coalesce(e.s8, 0)::numeric(15,2) as f_sum8_all,
  coalesce(ig.n7, 0)::numeric(15,2) as n_sum7, coalesce(ig.n8, 0)::numeric(15,2) as n_sum8,
  coalesce(pw.n78, 0)::numeric(15,2) as n_sum78,
  coalesce(e.n7, 0)::numeric(15,2) as n_sum7_all, coalesce(e.n8, 0)::numeric(15,2) as n_sum8_all
from lines l
  join accounts_dep.vid_oper v on v.id = l.kind
  left join cmn_classifier.item i on i.id = l.id_nom
  left join names n on n.id = l.w_id
  left join in_groups ig on ig.w = l.w_id and ig.grp = coalesce(l.id_nom, 0)
  left join per_worker pw on pw.w = l.w_id
  cross join everyone e
order by n.fio, l.w_id, nom, l.id_nom, v.vid, l.naimen, l.color)")
                            .arg(kKinds, moneyOfPeriod(), OutputAmount(QStringLiteral("s")), kOutputOfPeriod,
                                 WorkerNamesCte(QStringLiteral("select w_id from lines")),
                                 NetShare(QStringLiteral("l.summa"), QStringLiteral("coalesce(ig.out_net, 0)"),
                                          QStringLiteral("l.w_id, l.id_nom"), QStringLiteral("l.kind, l.naimen, l.color")));
    // The placeholders are %1 kinds, %2 money parts and everyone, %3 a row's amount, %4 the
    // period's output FROM, %5 the names CTE, and %6 the line's net share within its worker and
    // product group.
    return report(QStringLiteral("workers"), QStringLiteral("   Отчет по рабочим за период с "), sql,
                  {Computed(kindText()).print(0, 43, L), Column("vid").print(44, 39, C),
                   Computed(colourText()).print(85, 28, L), Column("kolvo").print(118, 19, C),
                   Column("summa").print(138, 24, C).masked(kMoney)},
                  9, byWorkers());
}

// Rows are first totalled by product, operation and colour in `output`, and only then joined to
// names. Boxes are the product's massa times the quantity, rounded to 2 places.
ReportDescription products()
{
    // A month's rows come down to a few hundred products, operations and
    // colours first; grouping those by name is then cheap.
    const QString sql = QStringLiteral(R"(with %1,
output as (
  select s.i_id, s.o_id, s.color, sum(s.kol_vo - s.brak) as q
  from accounts_dep.smena s where s.data >= :from and s.data < :to
  group by s.i_id, s.o_id, s.color),
lines as (
  select g.id_class_item as id_nom, g.massa, k.kind, op.naimen, o.color, sum(o.q) as q
  %2
  group by g.id_class_item, g.massa, k.kind, op.naimen, o.color)
select l.q::numeric as kolvo, v.vid, i.s_caption::varchar(255) as nom, l.naimen, l.color,
  round((l.massa * l.q)::numeric, 2) as mass
from lines l
  join accounts_dep.vid_oper v on v.id = l.kind
  left join cmn_classifier.item i on i.id = l.id_nom
order by nom, l.id_nom, v.vid, l.naimen, l.color, l.massa)")
                            .arg(kKinds, kProductsOfOutput);
    // This statement has only the placeholders %1 and %2. The money columns and works figures do
    // not appear in this report.
    return report(QStringLiteral("products"), QStringLiteral("   Отчет по продукции за период с "), sql,
                  {Computed(kindText()).print(13, 40, L), Column("vid").print(55, 36, C),
                   Computed(colourText()).print(93, 39, L), Column("mass").print(134, 19, C),
                   Column("kolvo").print(163, 24, C)},
                  9, byProducts());
}

// The works figures are split by night = 0 and night = 1, which feed the footer's (дн.) and (нч.)
// lines. The net share here is taken within the whole worker, not within a product group.
ReportDescription workersDetail()
{
    const QString sql = QStringLiteral(R"(with %1,
%2,
lines as (
  select s.w_id, g.s_caption::varchar(254) as marka, k.kind, op.naimen, s.color,
    sum(s.time) as sum_time, sum(s.kol_vo)::numeric(15,2) as kolvo, sum(s.brak) as brk,
    sum(%3) as summa, sum(s.prize * (s.kol_vo - s.brak) * s.cena / 100)::numeric(15,2) as s_prize
  %4
  group by s.w_id, g.s_caption, k.kind, op.naimen, s.color),
per_worker as (
  select w,
    sum(gross) filter (where kind = 7777 and night = 0) as s7, sum(gross) filter (where kind = 7777 and night = 1) as s7n,
    sum(gross) filter (where kind = 7778 and night = 0) as s8, sum(gross) filter (where kind = 7778 and night = 1) as s8n,
    sum(hours) filter (where kind = 7777 and night = 0) as h7, sum(hours) filter (where kind = 7777 and night = 1) as h7n,
    sum(hours) filter (where kind = 7778 and night = 0) as h8, sum(hours) filter (where kind = 7778 and night = 1) as h8n,
    sum(net) filter (where kind = 7777 and night = 0) as n7, sum(net) filter (where kind = 7777 and night = 1) as n7n,
    sum(net) filter (where kind = 7778 and night = 0) as n8, sum(net) filter (where kind = 7778 and night = 1) as n8n,
    sum(net) filter (where kind = 0) as out_net
  from money_parts group by w),
%5
select n.fio, n.worker, l.w_id, l.marka, v.vid, l.naimen, l.sum_time, l.kolvo, l.brk, l.summa::numeric(15,2) as summa,
  (%6)::numeric(15,2) as summa_net, l.color, l.s_prize,
  coalesce(w.s7, 0)::numeric(15,2) as f_sum7, coalesce(w.s7n, 0)::numeric(15,2) as f_sum7_n,
  coalesce(w.s8, 0)::numeric(15,2) as f_sum8, coalesce(w.s8n, 0)::numeric(15,2) as f_sum8_n,
  coalesce(w.h7, 0)::numeric(15,2) as f_sum7h, coalesce(w.h7n, 0)::numeric(15,2) as f_sum7h_n,
  coalesce(w.h8, 0)::numeric(15,2) as f_sum8h, coalesce(w.h8n, 0)::numeric(15,2) as f_sum8h_n,
  coalesce(e.s7, 0)::numeric(15,2) as f_sum7_all, coalesce(e.s8, 0)::numeric(15,2) as f_sum8_all,
  coalesce(w.n7, 0)::numeric(15,2) as n_sum7, coalesce(w.n7n, 0)::numeric(15,2) as n_sum7_n,
  coalesce(w.n8, 0)::numeric(15,2) as n_sum8, coalesce(w.n8n, 0)::numeric(15,2) as n_sum8_n,
  coalesce(e.n7, 0)::numeric(15,2) as n_sum7_all, coalesce(e.n8, 0)::numeric(15,2) as n_sum8_all
from lines l
  join accounts_dep.vid_oper v on v.id = l.kind
  left join names n on n.id = l.w_id
  left join per_worker w on w.w = l.w_id
  cross join everyone e
order by n.fio, l.w_id, l.marka, v.vid, l.naimen, l.color)")
                            .arg(kKinds, moneyOfPeriod(), OutputAmount(QStringLiteral("s")), kOutputOfPeriod,
                                 WorkerNamesCte(QStringLiteral("select w_id from lines")),
                                 NetShare(QStringLiteral("l.summa"), QStringLiteral("coalesce(w.out_net, 0)"),
                                          QStringLiteral("l.w_id"), QStringLiteral("l.marka, l.kind, l.naimen, l.color")));
    // The detail band is printed at 8 points, one less than the other reports.
    return report(QStringLiteral("workers-detail"), QStringLiteral("   Детальный отчет по рабочим за период с "),
                  sql,
                  {Column("marka").print(0, 41, L), Column("vid").print(43, 29, C), Column("color").print(74, 16, C),
                   Computed(kindText()).print(91, 30, L), Column("sum_time").print(127, 9, C),
                   Column("brk").print(140, 9, C), Column("kolvo").print(151, 18, C),
                   Column("summa").print(170, 20, C).masked(kMoney)},
                  8, detailedByWorkers());
}

// %3 stands in the text before %2. Multi-argument arg() fills placeholders by their number, so %2
// still takes kProductsOfOutput and %3 takes the amount.
ReportDescription productsDetail()
{
    const QString sql = QStringLiteral(R"(with %1,
output as (
  select s.i_id, s.o_id, s.color, sum(s.kol_vo) as q, sum(s.brak) as brk, sum(%3) as summa
  from accounts_dep.smena s where s.data >= :from and s.data < :to
  group by s.i_id, s.o_id, s.color),
lines as (
  select g.id_class_item as id_nom, g.s_caption as marka, g.massa, k.kind, op.naimen, o.color,
    sum(o.q) as q, sum(o.brk)::bigint as brk, sum(o.summa) as summa
  %2
  group by g.id_class_item, g.s_caption, g.massa, k.kind, op.naimen, o.color)
select l.marka::varchar(254) as marka, v.vid as vid, l.naimen, i.s_caption::varchar(255) as nom, l.q::numeric as kolvo,
  l.brk, l.summa, l.color, round((l.massa * l.q)::numeric, 2) as mass
from lines l
  join accounts_dep.vid_oper v on v.id = l.kind
  left join cmn_classifier.item i on i.id = l.id_nom
order by nom, l.id_nom, l.marka, v.vid, l.naimen, l.color, l.massa)")
                            .arg(kKinds, kProductsOfOutput, OutputAmount(QStringLiteral("s")));
    // The money is summed per product, operation and colour and is printed as money. The quantity
    // still counts rejects here, which are shown in their own column.
    return report(QStringLiteral("products-detail"), QStringLiteral("   Детальный отчет по продукции за период с "), sql,
                  {Column("marka").print(1, 52, L), Column("vid").print(53, 28, L), Column("color").print(81, 17, C),
                   Computed(kindText()).print(100, 27, L), Column("brk").print(125, 7, C),
                   Column("mass").print(134, 19, C), Column("kolvo").print(152, 17, C),
                   Column("summa").print(170, 19, C).masked(kMoney)},
                  9, detailedByProducts());
}
} // namespace

// The list is built on first use and kept for the whole run, so references and pointers into it
// stay valid. The order is workers, products, workers-detail, products-detail.
const QList<ReportDescription> &Reports()
{
    static const QList<ReportDescription> reports{workers(), products(), workersDetail(), productsDetail()};
    return reports;
}

// A linear search by name. It returns a pointer into the static list, or nullptr for an unknown
// name.
const ReportDescription *FindReport(const QString &name)
{
    for (const ReportDescription &r : Reports())
        if (r.name == name)
            return &r;
    return nullptr;
}

// Built once on first use. The products report is always in Reports(), so the lookup below finds
// it.
const PeriodExport &ProductsExport()
{
    static const PeriodExport sheet = [] {
        PeriodExport e;
        e.name = QStringLiteral("products-report");
        // The by-products report's own statement: the file says what the page says.
        e.sql = FindReport(QStringLiteral("products"))->sql;
        // The operation column joins vid with its colour text. The quantity is cut to a whole
        // number, so 12.0 writes as 12.
        e.columns = {Column("nom").sheet(1, "Наименование"),
                     Computed([](const ReportContext &c) { return ColourExportText(c.value("vid").toString(), c.integer("color")); })
                         .sheet(2, "Операция"),
                     Computed(kindText()).sheet(3, "Вид продукции"), Column("mass").sheet(4, "Коробки"),
                     Computed([](const ReportContext &c) { return qint64(c.number("kolvo")); }).sheet(5, "Кол-во")};
        return e;
    }();
    return sheet;
}

// Titles go in row 1 and data starts at row 2. The result is WriteRows' returned row less 2.
int FillPeriodWorkbook(ExcelLink &excel, const PeriodExport &sheet, RowSource &rows, int total, const Progress &progress)
{
    WriteTitles(excel, sheet.columns, 1, true);
    LayOutWorkbookSheet(excel, sheet.columns, 1);
    return WriteRows(excel, sheet.columns, rows, 2, true, total, progress) - 2;
}
