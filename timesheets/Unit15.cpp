/*
 * Lays out the printed shift sheet: one line per worker, with that worker's hour sums for days 1
 * to 31 and a month total, on landscape pages. monthSql builds the query for the layout's own
 * dataset. The constructor describes a header band that repeats on every page and a detail band
 * whose day cells sit at the DayLeft positions. SetMonth must run before printing: it closes the
 * dataset, binds month and year, and sets the title text that the header reads. Form15 points at
 * the most recently constructed instance.
 */
#include "Unit15.h"

#include "Dataset.h"
#include "ShiftSheet.h"
#include "Unit6.h"

TForm15 *Form15 = nullptr;

const double TForm15::DayLeft[31] = {81.2,  87.8,  93.7,  100.0, 106.1, 112.4, 118.8, 125.4, 131.8, 137.6, 143.1,
                                     148.7, 154.3, 159.8, 165.4, 170.9, 176.5, 182.0, 187.6, 193.1, 198.7, 204.3,
                                     209.8, 215.4, 220.9, 226.5, 232.0, 237.6, 243.2, 248.7, 254.3};

namespace {
// One line per worker over all his rows of the month: grouped by the worker,
// so two namesakes stay two lines.
QString monthSql()
{
    QStringList sums;
    // Produces sum(d1) as sd1 through sum(d31) as sd31. The detail cells and monthTotal read these
    // same sd names, so the three must agree.
    for (int d = 1; d <= 31; ++d)
        sums << QStringLiteral("sum(d%1) as sd%1").arg(d);
    // Ordering by fio and then by w_id keeps namesakes' lines next to each other, in a fixed
    // order.
    return QStringLiteral("select person.s_caption fio,%1 from accounts_dep.h_tabel, cmn_contractor.person person where\n"
                          "h_tabel.w_id=person.s_code::t_integer and month=:mnth and\n"
                          "year=:yea group by h_tabel.w_id, person.s_caption order by fio, h_tabel.w_id")
        .arg(sums.join(QLatin1Char(',')));
}

QFont bold()
{
    QFont f;
    f.setBold(true);
    return f;
}

qlonglong monthTotal(const ReportContext &ctx)
{
    qlonglong sum = 0;
    // A worker's total is the sum of the 31 day sums; for example, 8 on day 1, 12 on day 2 and
    // nothing else gives 20.
    for (int d = 1; d <= 31; ++d)
        sum += ctx.integer(QStringLiteral("sd%1").arg(d));
    return sum;
}
} // namespace

TForm15::TForm15(QObject *parent)
    : PrintLayout(parent, QStringLiteral("Form15"), new Dataset(&DataModule6->ADO_DB, QStringLiteral("H_Tabel")))
{
    Form15 = this;
    H_Tabel = query();
    // The SQL is set only once, here; SetMonth changes just its parameters.
    H_Tabel->setSql(monthSql());

    BandReport &r = QuickRep1;
    r.orientation = QPageLayout::Landscape;
    r.margin = 10;

    ReportBand header; // QRGroup1: at the top of every page
    header.height = 6;
    header.frames = Qt::TopEdge | Qt::BottomEdge;
    // The lambda reads QRLabel33 when the band is rendered, so the title shows the latest SetMonth
    // rather than the text from construction time.
    ReportCell title = ReportCell::ofExpression(0, 20, [this](const ReportContext &) { return QRLabel33; });
    title.font = bold();
    header.cells << title;
    ReportBand detail; // QRBand1: one line per worker
    detail.height = 5;
    detail.frames = Qt::TopEdge | Qt::BottomEdge;
    detail.cells << ReportCell::ofField(0, 80.4, QStringLiteral("fio"));
    QFont small;
    small.setPointSize(9);
    for (int d = 1; d <= 31; ++d) {
        // Each day is 5.3 mm wide from its DayLeft edge. Day 1 spans 81.2 to 86.5, just right of
        // the 80.4 mm name cell, and day 31 ends at 259.6, before the total column at 264.6.
        ReportCell label = ReportCell::text(DayLeft[d - 1], 5.3, QString::number(d), Qt::AlignHCenter);
        label.font = bold();
        label.frames = Qt::LeftEdge | Qt::RightEdge;
        label.frameColor = QColor(128, 128, 128);
        header.cells << label;
        ReportCell value = ReportCell::ofField(DayLeft[d - 1], 5.3, QStringLiteral("sd%1").arg(d), Qt::AlignHCenter);
        value.font = small;
        // Only odd days (1, 3, … 31) get side frames, so the framing alternates across the line.
        if (d % 2 == 1)
            value.frames = Qt::LeftEdge | Qt::RightEdge;
        detail.cells << value;
    }
    ReportCell totalLabel = ReportCell::text(264.6, 9.8, QStringLiteral("Итого"));
    totalLabel.font = bold();
    header.cells << totalLabel;
    ReportCell total = ReportCell::ofExpression(264.6, 10.3, [](const ReportContext &ctx) { return monthTotal(ctx); },
                                                Qt::AlignHCenter);
    total.font = bold();
    detail.cells << total;

    ReportGroup group;
    group.headers << header;
    // Repeating the group header prints the title and the day numbers at the top of every page.
    group.repeatOnEveryPage = true;
    r.groups << group;
    r.detail = detail;
    r.pageFooter.height = 5;
    r.pageFooter.cells << ReportCell::pageNumber(0, 0, Qt::AlignRight);
}

void TForm15::SetMonth(int month, int year)
{
    // Closing first makes the next open run with the new parameters.
    H_Tabel->close();
    H_Tabel->setParams({{QStringLiteral("mnth"), month}, {QStringLiteral("yea"), year}});
    monthTitle_ = MonthTitle(month, year);
    // monthTitle_ also feeds DocumentTitle, which is only the prefix followed by an empty title
    // until SetMonth has run.
    QRLabel33 = monthTitle_ + QStringLiteral(" г.");
}

QString TForm15::DocumentTitle() const
{
    return QStringLiteral("Табель по сменам: ") + monthTitle_;
}
