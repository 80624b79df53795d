/*
 * Builds the register's printed reports and a spreadsheet export of product output. Each layout is
 * a TReportLayout owning one SQL query whose :dataN parameters come in from/to pairs; SetPeriod
 * must be called before printing to bind every pair to the same period, filter by product kind and
 * set the title the header reads. The constructors describe pages with the local Cells builder and
 * with band and group; the report header and footer nest outermost, then one group per sort key.
 * Money subtotals add amounts rounded as printed, and net totals roll up what other named cells
 * printed.
 */
#include "Layouts.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Pricing.h"
#include "Unit6.h"

// Each constructor below stores itself here, so these point at the layout built last of each kind.
TForm16 *Form16 = nullptr;
TForm17 *Form17 = nullptr;
TForm20 *Form20 = nullptr;
TForm21 *Form21 = nullptr;

namespace {
// Fills for the title band, group headers, shaded subtotal cells and the framed report footer; L
// and C are short alignment names used in the cell calls.
const QColor kTitleBackground(0xF4, 0xF4, 0xF4);
const QColor kGroupBackground(0xE0, 0xE0, 0xE0);
const QColor kShaded(0xEF, 0xEF, 0xEF);
const QColor kFooterBackground(0xDC, 0xDC, 0xDC);
const Qt::Alignment L = Qt::AlignLeft;
const Qt::Alignment C = Qt::AlignHCenter;

// A default font with only the point size and weight changed.
QFont font(double points, bool bold)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Money prints in roubles and kopecks.
const QString kMoney = QStringLiteral("#0.00");

// Cells are written as the layouts give them: position and width in mm, alignment, content.
struct Cells {
    QFont font;
    double lineHeight = 0; // a band of several lines
    int line = 1;
    QColor background;     // shaded cells
    // Only sums() and total() read this, and only when they create a cell, so it must be set
    // before those cells are added.
    bool reset = false;    // sums reset after printing
    QList<ReportCell> out;

    // The line stays selected for every later cell until at() is called again; without lineHeight
    // it has no effect.
    Cells &at(int l)
    {
        line = l;
        return *this;
    }
    // Stamps the builder's current font, background and the given mask onto the cell. Because
    // these are read at this moment, changing background between cells shades some lines and not
    // others, as Form20's footer does. The returned reference points into out and holds only until
    // out grows again, so callers adjust it at once.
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
        // Sum cells are centred. The value lambda reads the accumulations of terms: ctx.sum()
        // here, or ctx.sum(0) and ctx.sum(1) when there are two terms, as Form20's price per hour
        // uses them.
        ReportCell &c = add(ReportCell::ofExpression(left, width, std::move(value), C), mask);
        c.sums = std::move(terms);
        c.resetAfterPrint = reset;
        return *this;
    }
    Cells &sum(double left, double width, const QString &field, const QString &mask = QString())
    {
        // A plain running total of a numeric column, printed as the accumulation itself with the
        // optional mask.
        return sums(left, width, {[field](const ReportContext &ctx) { return ctx.number(field); }},
                    [](const ReportContext &ctx) { return ctx.sum(); }, mask);
    }
    // A sum of money: of the amounts as the rows print them, in kopecks.
    Cells &money(double left, double width, const QString &field)
    {
        return sums(left, width, {money(field)}, [](const ReportContext &ctx) { return ctx.sum(); }, kMoney);
    }
    // Each row's amount is rounded to two decimals before it is added, so a subtotal equals the
    // sum of the row figures as printed. For example, rows of 1.234 and 2.344 print as 1.23 and
    // 2.34; summed raw they give 3.578, which prints 3.58, while summed rounded they give 3.57.
    // The divisor applies after rounding.
    static ReportTerm money(const QString &field, double divisor = 1)
    {
        return [field, divisor](const ReportContext &ctx) { return RoundTo(ctx.number(field), 2) / divisor; };
    }
    // Names the last cell, so totals can roll up what it prints.
    Cells &as(const QString &id)
    {
        // Names the cell added last, so it must follow the cell it names. Several cells may share
        // an id, as the four "worksNet" cells in Form20 do, and a total then adds all of them.
        out.last().id = id;
        return *this;
    }
    // A total of what the cells named `ids` print (since its last reset).
    Cells &total(double left, double width, const QStringList &ids)
    {
        // Printed with the money mask. rollUp lists the ids whose printed figures are added, and
        // the reset flag copied here makes a group footer's total start again for the next group.
        ReportCell &c = add(ReportCell::ofExpression(left, width, [](const ReportContext &ctx) { return ctx.sum(); }, C),
                            kMoney);
        c.rollUp = ids;
        c.resetAfterPrint = reset;
        return *this;
    }
};

// A row term for sums(): the raw column divided by divisor, without the rounding that Cells::money
// applies.
ReportTerm term(const QString &field, double divisor = 1)
{
    return [field, divisor](const ReportContext &ctx) { return ctx.number(field) / divisor; };
}

// A value read from the current record at print time; value("f_sum7", 1.2), for example, prints
// that amount divided by 1.2.
ReportValue value(const QString &field, double divisor = 1)
{
    return [field, divisor](const ReportContext &ctx) { return ctx.number(field) / divisor; };
}

// The integer naimen column turned into text through ProductKindText.
ReportValue kindText()
{
    return [](const ReportContext &ctx) { return ProductKindText(ctx.integer(QStringLiteral("naimen"))); };
}

// The integer color column as text through ColourPrintText, so 0 prints as a blank.
ReportValue colourText()
{
    return [](const ReportContext &ctx) { return ColourPrintText(ctx.integer(QStringLiteral("color"))); };
}

// Height is in mm; frames lists the edges drawn around the band, none by default.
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

// The group's key is the field's value, so the query has to sort rows with equal keys next to each
// other. Form16, for example, orders by names.fio, smena.w_id and groups on w_id.
ReportGroup group(const QString &field, const ReportBand &header, const ReportBand &footer)
{
    ReportGroup g;
    g.key = [field](const ReportContext &ctx) { return ctx.value(field); };
    g.headers << header;
    g.footers << footer;
    return g;
}
} // namespace

// Kind 1 keeps rows with naimen = 0 and kind 2 keeps rows with naimen = 1. Any other kind still
// sets the naimen = 1 filter but switches filtering off, so every row stays.
void ApplyProductKind(Dataset *rows, int kind)
{
    rows->setFilter(Dataset::equals(QStringLiteral("naimen"), kind == 1 ? 0 : 1));
    rows->setFiltered(kind == 1 || kind == 2);
}

// Zero or a negative colour gives a single space rather than an empty string. 1 gives " (грунт)",
// and any larger number is printed as " (RAL: n)", for example 9003 gives " (RAL: 9003)".
QString ColourPrintText(int colour)
{
    if (colour <= 0)
        return QStringLiteral(" ");
    return colour == 1 ? QStringLiteral(" (грунт)") : QStringLiteral(" (RAL: %1)").arg(colour);
}

// The kind text is returned unchanged for 0 or negative colours. Otherwise a suffix is appended,
// for example ("X", 5) gives "X (цвет: 5)".
QString ColourExportText(const QString &kind, int colour)
{
    if (colour == 1)
        return kind + QStringLiteral(" (грунт)");
    if (colour > 1)
        return kind + QStringLiteral(" (цвет: %1)").arg(colour);
    return kind;
}

// The text is joined to the from date with nothing between them, so any spacing or preposition
// before it must end the text itself.
QString ReportTitle(const QString &text, const QDate &from, const QDate &to)
{
    return text + DateToStr(from) + QStringLiteral(" по ") + DateToStr(to);
}

// Returns the first day of the previous month and the first day of the current one. For January
// the start falls in December of the year before. The end is a first day because the queries use
// it as an exclusive "<" bound.
QPair<QDate, QDate> PreviousMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first.addMonths(-1), first};
}

// The layout owns a Dataset named Query on DataModule6's connection. parameterPairs is the number
// of from/to pairs its SQL needs. Every page is portrait with 10 mm margins and a 5 mm footer
// holding the page number right-aligned at 176 mm.
TReportLayout::TReportLayout(QObject *parent, const QString &name, const QString &sql, int parameterPairs)
    : PrintLayout(parent, name, new Dataset(&DataModule6->ADO_DB, QStringLiteral("Query"))), pairs_(parameterPairs)
{
    Query = query();
    Query->setSql(sql);
    QuickRep1.orientation = QPageLayout::Portrait;
    QuickRep1.margin = 10;
    QuickRep1.pageFooter = band(5, {ReportCell::pageNumber(176, 12, Qt::AlignRight)});
    // The page number cell is not made through Cells, so it gets its 9 pt font here.
    QuickRep1.pageFooter.cells[0].font = font(9, false);
}

void TReportLayout::SetPeriod(const QDate &from, const QDate &to, int kind, const QString &titleText)
{
    // The query is closed first so the new parameters are used when it is next opened.
    Query->close();
    // Pair i binds data(2i-1) to from and data(2i) to to. With 6 pairs, for example, data1, data3
    // … data11 get from and data2 … data12 get to. Every subquery therefore covers the same
    // period, from inclusive and to exclusive, as the SQL compares them.
    for (int i = 1; i <= pairs_; ++i) {
        Query->setParam(QStringLiteral("data%1").arg(2 * i - 1), from);
        Query->setParam(QStringLiteral("data%1").arg(2 * i), to);
    }
    ApplyProductKind(Query, kind);
    // The title cell reads QRLabel1 when it prints, so it shows the period bound here.
    QRLabel1 = ReportTitle(titleText, from, to);
}

namespace {
// The report header (title, and captions on some layouts), its 0.5 mm spacer and the report footer.
ReportGroup reportGroup(TReportLayout *layout, double height, double titleWidth, double titlePoints,
                        const QList<ReportCell> &captions, const ReportBand &footer)
{
    // The lambda keeps the layout pointer and reads QRLabel1 at print time, so a later SetPeriod
    // changes the printed title without rebuilding the group.
    ReportCell title = ReportCell::ofExpression(0, titleWidth, [layout](const ReportContext &) { return layout->QRLabel1; });
    title.font = font(titlePoints, true);
    title.background = kTitleBackground;
    ReportGroup g;
    // The title and any captions sit on one shaded band; the empty 0.5 mm band after it separates
    // the header from the first group.
    g.headers << band(height, QList<ReportCell>{title} + captions, kTitleBackground) << band(0.5, {});
    g.footers << footer;
    return g;
}

// Lines 2 to 4 of the workers reports' footer: all maintenance works, all
// average piece-rate works, and everything together, with and without the
// coefficient. The total without the coefficient adds up the figures printed
// for its parts: `outputNet` names the output money's.
void worksTotals(Cells &total, double label, double first, double second, const QString &outputNet)
{
    total.at(2).label(label, "Хоз.р.:").expr(first, 28, value("f_sum7_all"), C, kMoney)
        .expr(second, 28, value("f_sum7_all", 1.2), C, kMoney).as("allWorksNet");
    total.at(3).label(label, "Ср.сд.:").expr(first, 28, value("f_sum8_all"), C, kMoney)
        .expr(second, 28, value("f_sum8_all", 1.2), C, kMoney).as("allWorksNet");
    // The with-coefficient total rounds and sums summa over the rows this footer has seen, then
    // adds f_sum7_all and f_sum8_all once. Those subqueries don't depend on the row, so every row
    // carries the same two values.
    total.at(4).label(label, "Итого:")
        .sums(first, 28, {Cells::money("summa")},
              [](const ReportContext &c) { return c.sum() + c.number("f_sum7_all") + c.number("f_sum8_all"); }, kMoney)
        .total(second, 28, {outputNet, "allWorksNet"});
}

// Bold labels at the given left positions, each as wide as its text, used as column headings in
// header bands.
QList<ReportCell> captionsAt(double points, const QList<QPair<double, QString>> &texts)
{
    Cells c;
    c.font = font(points, true);
    for (const auto &t : texts)
        c.label(t.first, t.second);
    return c.out;
}
} // namespace

namespace {
// Each worker's name for the workers reports: the enterprise card carrying his
// code, else the card with his id, else the workers list's name, so every
// output row counts and two namesakes stay two workers (grouped by id).
QString workerNames()
{
    // s_code is cast to t_id so it can be compared with the worker id. When several cards carry
    // the code, the one with the lowest p.id wins.
    return QStringLiteral(
        "with names as (select w.id, coalesce((select p.s_caption from cmn_contractor.person p where "
        "p.s_code::t_id = w.id order by p.id limit 1), (select p.s_caption from cmn_contractor.person p where p.id = "
        "w.id), w.fio) as fio from accounts_dep.person w)");
}
} // namespace

// Six pairs are bound: data1/data2 limit the output rows, data3 to data8 the per-worker subqueries
// and data9 to data12 the two subqueries over all workers. The query groups by w_id and
// nomenclature, so a detail row is one operation and colour of one product for one worker.
TForm16::TForm16(QObject *parent)
    : TReportLayout(parent, QStringLiteral("Form16"),
                    QStringList{
                        workerNames(),
                        "select names.fio, smena.w_id, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo,vid_oper.vid, ",
                        "sum((kol_vo-brak)*smena.cena)::numeric(10,2) as summa,izdel.nom, oper.naimen, color,",
                        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where "
                        "f.d_date<:data4 and f.d_date>=:data3 and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7777),",
                        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where "
                        "f.d_date<:data6 and f.d_date>=:data5 and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7778),",
                        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum78 from accounts_dep.fatigue f where "
                        "f.d_date<:data8 and f.d_date>=:data7 and f.id_p=smena.w_id),",
                        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where "
                        "f.d_date<:data10 and f.d_date>=:data9 and f.id_o=7777),",
                        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where "
                        "f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7778)",
                        "from accounts_dep.smena left join names on names.id=smena.w_id,accounts_dep.izdel,accounts_dep.vid_oper,",
                        "accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid",
                        "and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1",
                        "group by names.fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, color",
                        "order by names.fio, smena.w_id, izdel.nom"}
                        .join(QLatin1Char('\n')),
                    6)
{
    Form16 = this;
    Cells detail;
    detail.font = font(9, false);
    detail.expr(0, 43, kindText(), L).field(44, 39, "vid", C).expr(85, 28, colourText(), L).field(118, 19, "kolvo", C)
        .field(138, 24, "summa", C, kMoney);
    // Two 5.8 mm lines in the 11.6 mm product footer. reset makes its sums start again for each
    // product.
    Cells nomFooter{font(9, true), 11.6 / 2};
    nomFooter.reset = true;
    // f_sum7 and f_sum8 come from the current record, since they are the same for all rows of one
    // worker and product. The without-coefficient figure at 163 mm is named nomNet, so the worker
    // footer adds what was printed here.
    nomFooter.at(1).label(39, "Хоз.р.:").expr(54, 19, value("f_sum7"), C, kMoney).label(79, "Ср. сд.:")
        .expr(93, 19, value("f_sum8"), C, kMoney).sum(118, 19, "kolvo").money(138, 24, "summa")
        .sums(163, 24, {Cells::money("summa")}, [](const ReportContext &c) { return c.sum() / 1.2; }, kMoney)
        .as("nomNet");
    nomFooter.at(2).label(123, "Итого:")
        .sums(138, 24, {Cells::money("summa")},
              [](const ReportContext &c) { return c.sum() + c.number("f_sum7") + c.number("f_sum8"); }, kMoney)
        .sums(163, 24, {Cells::money("summa")},
              [](const ReportContext &c) { return (c.sum() + c.number("f_sum7") + c.number("f_sum8")) / 1.2; }, kMoney);
    Cells fioFooter{font(9, true), 12.7 / 2};
    fioFooter.reset = true;
    fioFooter.background = kShaded;
    // The worker's without-coefficient figure adds the nomNet values printed for his products and
    // is itself named fioNet for the report total.
    fioFooter.at(1).money(138, 24, "summa").total(163, 24, {"nomNet"}).as("fioNet");
    fioFooter.at(2)
        .sums(138, 24, {Cells::money("summa")}, [](const ReportContext &c) { return c.sum() + c.number("f_sum78"); },
              kMoney)
        .sums(163, 24, {Cells::money("summa")},
              [](const ReportContext &c) { return (c.sum() + c.number("f_sum78")) / 1.2; }, kMoney);
    // Four lines of 27.5 / 4 = 6.875 mm in the framed report footer.
    Cells total{font(11, true), 27.5 / 4};
    total.background = kShaded;
    total.at(1).money(129, 28, "summa").total(159, 28, {"fioNet"}).as("outputNet");
    worksTotals(total, 115, 129, 159, "outputNet");

    // Header cells have no lineHeight, so they keep the top and height their factories give.
    Cells fioHeader{font(10, true)};
    fioHeader.field(0, 160, "fio", L).label(163, "Сумма без Р/К", 25);
    Cells nomHeader{font(10, true)};
    nomHeader.field(0, 180, "nom", L);
    // Groups nest in list order: the report header and footer outermost, then each worker (by id),
    // then each product within him.
    QuickRep1.groups = {
        reportGroup(this, 4.2, 17, 10, {}, band(27.5, total.out, kFooterBackground, Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge)),
        group("w_id", band(6.6, fioHeader.out, kGroupBackground), band(12.7, fioFooter.out, QColor(), Qt::BottomEdge)),
        group("nom", band(5.3, nomHeader.out), band(11.6, nomFooter.out)),
    };
    QuickRep1.detail = band(4.2, detail.out);
}

// One pair, data1/data2, limits the output rows. mass is the product's massa times good pieces,
// rounded to two decimals, and prints under the "Коробки" caption.
TForm17::TForm17(QObject *parent)
    : TReportLayout(parent, QStringLiteral("Form17"),
                    QStringList{"select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid,",
                                "izdel.nom, oper.naimen, color,  round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass",
                                "from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where "
                                "izdel.id=smena.i_id and vid_oper.id=oper.vid",
                                "and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 ",
                                "group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom"}
                        .join(QLatin1Char('\n')),
                    1)
{
    Form17 = this;
    Cells detail{font(9, false)};
    detail.expr(13, 40, kindText(), L).field(55, 36, "vid", C).expr(93, 39, colourText(), L).field(134, 19, "mass", C)
        .field(163, 24, "kolvo", C);
    Cells nomFooter{font(9, true)};
    nomFooter.reset = true;
    nomFooter.background = kShaded;
    // Per-product sums of mass and quantity, started again for each product.
    nomFooter.sum(134, 19, "mass").sum(163, 24, "kolvo");
    Cells total{font(11, true)};
    total.label(106, "Итого:");
    total.background = kShaded;
    // The report's mass total prints with the "#0" mask, while the product subtotals use none.
    total.sum(131, 24, "mass", "#0").sum(161, 28, "kolvo");
    Cells nomHeader{font(10, true)};
    nomHeader.field(0, 180, "nom", L);
    // Only one group under the report: the product, keyed on nom, which the query sorts by.
    QuickRep1.groups = {
        reportGroup(this, 7.7, 17, 10, captionsAt(10, {{136, "Коробки"}, {165, "Количество"}}),
                    band(5.8, total.out, kFooterBackground, Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge)),
        group("nom", band(5.3, nomHeader.out, kGroupBackground), band(5.3, nomFooter.out)),
    };
    QuickRep1.detail = band(4.2, detail.out);
}

// Eleven pairs are bound: data9/data10 limit the output rows and the others feed the per-worker
// subqueries, split by code and by i_night 0 or 1, plus the two over all workers. Here kolvo
// counts all pieces including defects (brk), while summa pays only good pieces.
TForm20::TForm20(QObject *parent)
    : TReportLayout(
          parent, QStringLiteral("Form20"),
          QStringList{
              workerNames(),
              "select names.fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, sum(time) as sum_time,",
              "sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*",
              "smena.cena)::numeric(10,2) as summa, color, sum(prize*(kol_vo-brak)*cena/100)::numeric(10,2) as s_prize,",
              "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where "
              "f.d_date<:data2 and f.d_date>=:data1 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),",
              "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_n from accounts_dep.fatigue f where "
              "f.d_date<:data4 and f.d_date>=:data3 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),",
              "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where "
              "f.d_date<:data6 and f.d_date>=:data5 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),",
              "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_n from accounts_dep.fatigue f where "
              "f.d_date<:data8 and f.d_date>=:data7 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),",
              "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h from accounts_dep.fatigue f where "
              "f.d_date<:data12 and f.d_date>=:data11 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),",
              "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h_n from accounts_dep.fatigue f where "
              "f.d_date<:data14 and f.d_date>=:data13 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),",
              "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h from accounts_dep.fatigue f where "
              "f.d_date<:data16 and f.d_date>=:data15 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),",
              "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h_n from accounts_dep.fatigue f where "
              "f.d_date<:data18 and f.d_date>=:data17 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),",
              "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where "
              "f.d_date<:data20 and f.d_date>=:data19 and f.id_o=7777),",
              "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where "
              "f.d_date<:data22 and f.d_date>=:data21 and f.id_o=7778)",
              "from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena left join names on names.id=smena.w_id,"
              "accounts_dep.vid_oper ",
              "where smena.o_id=oper.id and smena.i_id=izdel.id ",
              "and smena.o_id=oper.id and oper.vid=vid_oper.id ",
              "and smena.data<:data10 and smena.data>=:data9 ",
              "group by names.fio, marka,vid_oper.vid, oper.naimen, color, smena.w_id ",
              "order by names.fio, smena.w_id, marka, vid_oper.vid, oper.naimen"}
              .join(QLatin1Char('\n')),
          11)
{
    Form20 = this;
    Cells detail{font(8, false)};
    detail.field(0, 41, "marka", L).field(43, 29, "vid", C).field(74, 16, "color", C).expr(91, 30, kindText(), L)
        .field(127, 9, "sum_time", C).field(140, 9, "brk", C).field(151, 18, "kolvo", C).field(170, 20, "summa", C, kMoney);
    // Nine lines of 59.3 / 9 ≈ 6.59 mm in the worker footer.
    Cells footer{font(9, true), 59.3 / 9};
    footer.reset = true;
    footer.background = kShaded;
    footer.at(1).sum(140, 9, "brk").sum(151, 18, "kolvo").money(170, 20, "summa");
    footer.background = QColor();
    footer.at(2).label(115, "Часы").label(132, "Сумма с р/к (р.)").label(162, "Сумма без р/к (р.)");
    // Each entry gives a footer label, then the hours field and the money field printed beside it.
    const QList<QPair<QString, QStringList>> works{{"Хоз. раб. (дн.)", {"f_sum7h", "f_sum7"}},
                                                   {"Хоз. раб. (нч.)", {"f_sum7h_n", "f_sum7_n"}},
                                                   {"Ср. сд. (дн.)", {"f_sum8h", "f_sum8"}},
                                                   {"Ср. сд. (нч.)", {"f_sum8h_n", "f_sum8_n"}}};
    for (int i = 0; i < works.size(); ++i)
        footer.at(3 + i).label(85, works[i].first).expr(108, 23, value(works[i].second[0]), C)
            .expr(132, 23, value(works[i].second[1]), C, kMoney)
            .expr(164, 23, value(works[i].second[1], 1.2), C, kMoney).as("worksNet");
    footer.at(7).label(85, "Сдел.").sum(108, 23, "sum_time", "#0.00").money(132, 23, "summa")
        .sums(164, 23, {Cells::money("summa")}, [](const ReportContext &c) { return c.sum() / 1.2; }, kMoney)
        .as("pieceNet");
    // Adds the four hour fields of the current record once to the summed sum_time.
    auto hours = [](const ReportContext &c) {
        return c.sum() + c.number("f_sum7h") + c.number("f_sum7h_n") + c.number("f_sum8h") + c.number("f_sum8h_n");
    };
    // Adds the four money fields of the current record once to the rounded output sum.
    auto money = [](const ReportContext &c) {
        return c.sum() + c.number("f_sum7") + c.number("f_sum7_n") + c.number("f_sum8") + c.number("f_sum8_n");
    };
    // The worker's total without the coefficient adds up the five figures above it.
    footer.at(8).label(85, "Итого:").sums(108, 23, {term("sum_time")}, hours, "#0.00")
        .sums(132, 24, {Cells::money("summa")}, money, kMoney)
        .total(164, 23, {"worksNet", "pieceNet"});
    // A worker without hours has no price per hour: 0.00.
    auto perHour = [](const ReportContext &c) { return c.sum(1) == 0 ? 0.0 : c.sum(0) / c.sum(1); };
    // Price per hour is the rounded money sum over the sum_time sum. For example, 1200.00 over 8
    // hours prints 150.00, and 125.00 without the coefficient.
    footer.at(9).label(85, "Цена ср. сд. за 1 ч.:")
        .sums(132, 24, {Cells::money("summa"), term("sum_time")}, perHour, kMoney)
        .sums(164, 23, {Cells::money("summa"), term("sum_time")},
              [perHour](const ReportContext &c) { return perHour(c) / 1.2; }, kMoney);
    // Four lines of 29.6 / 4 = 7.4 mm in the framed report footer.
    Cells total{font(11, true), 29.6 / 4};
    total.background = kShaded;
    total.at(1).sum(132, 24, "kolvo").money(157, 28, "summa");
    worksTotals(total, 113, 127, 157, "pieceNet");
    Cells fioHeader{font(10, true)};
    fioHeader.field(0, 120, "fio", L);
    // Column captions are added to the same band after the name cell.
    fioHeader.out << captionsAt(9, {{127, "Часы"}, {141, "Брак"}, {152, "Количество"}, {177, "Сумма"}});
    QuickRep1.groups = {
        reportGroup(this, 7.7, 17, 10, {},
                    band(29.6, total.out, QColor(), Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge)),
        group("w_id", band(5.3, fioHeader.out, kGroupBackground), band(59.3, footer.out)),
    };
    QuickRep1.detail = band(4.2, detail.out);
}

// One pair, data1/data2. kolvo and mass count all pieces including defects, while summa pays only
// good pieces and isn't rounded in SQL, so Cells::money rounds each row before adding it.
TForm21::TForm21(QObject *parent)
    : TReportLayout(parent, QStringLiteral("Form21"),
                    QStringList{"select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom,",
                                "sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk, ",
                                "sum((kol_vo-brak)*smena.cena) as summa, color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass ",
                                "from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where "
                                "smena.o_id=oper.id and smena.i_id=izdel.id ",
                                "and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and ",
                                "smena.data>=:data1 group by izdel.nom, marka, vid_oper.vid, oper.naimen, color,massa ",
                                "order by izdel.nom,marka, vid_oper.vid, oper.naimen"}
                        .join(QLatin1Char('\n')),
                    1)
{
    Form21 = this;
    Cells detail{font(9, false)};
    detail.field(1, 52, "marka", L).field(53, 28, "vid", L).field(81, 17, "color", C).expr(100, 27, kindText(), L)
        .field(125, 7, "brk", C).field(134, 19, "mass", C).field(152, 17, "kolvo", C).field(170, 19, "summa", C, kMoney);
    Cells nomFooter{font(9, true)};
    nomFooter.reset = true;
    nomFooter.background = kShaded;
    // Per-product sums, started again for each product; the mass subtotal uses "#0.00" while the
    // report total uses no mask.
    nomFooter.sum(124, 9, "brk").sum(133, 19, "mass", "#0.00").sum(152, 17, "kolvo").money(170, 20, "summa");
    Cells total{font(11, true)};
    total.background = kShaded;
    total.label(100, "Итого:").sum(124, 9, "brk").sum(133, 19, "mass").sum(152, 17, "kolvo").money(170, 19, "summa");
    Cells nomHeader{font(10, true)};
    nomHeader.field(0, 180, "nom", L);
    QuickRep1.groups = {
        reportGroup(this, 7.7, 15, 9, captionsAt(10, {{124, "Брак"}, {135, "Коробки"}, {154, "Кол-во"}, {174, "Сумма"}}),
                    band(6.6, total.out, kFooterBackground, Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge)),
        group("nom", band(5.3, nomHeader.out, kGroupBackground), band(5.3, nomFooter.out)),
    };
    QuickRep1.detail = band(4.2, detail.out);
}

// The same rows as Form17's query, but mass is left unrounded. The caller binds data1 (inclusive)
// and data2 (exclusive) before opening.
QString ProductsExportSql()
{
    return QStringList{"select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid,",
                       "izdel.nom, oper.naimen, color,izdel.massa*sum(smena.kol_vo-smena.brak) as mass ",
                       "from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where "
                       "izdel.id=smena.i_id and vid_oper.id=oper.vid",
                       "and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 ",
                       "group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom"}
        .join(QLatin1Char('\n'));
}

// Writes headings to row 1 and one record per row from row 2, in columns 1 to 5. progress gets (0,
// total) first and then the count of rows done after each one; with no records only the headings
// are written.
void FillProductsWorkbook(ExcelLink &excel, Dataset *rows, const Progress &progress)
{
    const int total = rows->recordCount();
    if (progress)
        progress(0, total);
    const QStringList headings{"Наименование", "Операция", "Вид продукции", "Коробки", "Кол-во"};
    for (int c = 0; c < headings.size(); ++c)
        excel.ExcelWriteCell(1, c + 1, 1, headings[c]);
    int row = 2;
    for (rows->first(); !rows->eof(); rows->next(), ++row) {
        excel.ExcelWriteCell(1, 1, row, rows->text(QStringLiteral("nom")));
        // The operation cell carries its colour suffix through ColourExportText, so an uncoloured
        // operation stays plain.
        excel.ExcelWriteCell(1, 2, row, ColourExportText(rows->text(QStringLiteral("vid")), rows->intValue(QStringLiteral("color"))));
        excel.ExcelWriteCell(1, 3, row, ProductKindText(rows->intValue(QStringLiteral("naimen"))));
        excel.ExcelWriteCell(1, 4, row, FloatToStr(rows->number(QStringLiteral("mass"))));
        // The qint64 cast drops any fraction, so 12.7 would be written as 12.
        excel.ExcelWriteCell(1, 5, row, QString::number(qint64(rows->number(QStringLiteral("kolvo")))));
        if (progress)
            progress(row - 1, total);
    }
}
