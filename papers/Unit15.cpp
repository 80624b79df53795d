/*
 * Builds the shift sheet's print layout and gives it a month. The constructor sets the page, then
 * a header band with the report title, a grey-framed label over each day column and a total label.
 * It adds one detail line per row from the sheet's columns and a page number at the foot. SetMonth
 * binds the sheet's query to the month and sets the title; FileName and DocumentTitle read the
 * month it stores.
 */
#include "Unit15.h"

#include "Dataset.h"
#include "Format.h"
#include "Sheets.h"
#include "ShiftSheet.h"
#include "Unit6.h"

TForm15 *Form15 = nullptr;

namespace {
QFont bold()
{
    QFont f;
    f.setBold(true);
    return f;
}
} // namespace

TForm15::TForm15(QObject *parent)
    : PrintLayout(parent, QStringLiteral("Form15"), &DataModule6->ADO_DB)
{
    Form15 = this;
    const MonthSheet &sheet = *FindSheet(QStringLiteral("shift-sheet"));

    BandReport &r = QuickRep1;
    r.orientation = QPageLayout::Landscape;
    r.margin = 10;

    ReportBand header; // QRGroup1: at the top of every page
    header.height = 6;
    header.frames = Qt::TopEdge | Qt::BottomEdge;
    // Only 20 mm wide: a longer month title grows into the free room beside it when the layout
    // fits the band's cells.
    ReportCell title = ReportCell::reportTitle(0, 20);
    title.font = bold();
    header.cells << title;
    ReportBand detail; // QRBand1: one line per worker
    detail.height = 5;
    detail.frames = Qt::TopEdge | Qt::BottomEdge;
    QFont small;
    small.setPointSize(9);
    detail.cells = DetailCells(sheet.columns, QFont());
    for (ReportCell &cell : detail.cells) {
        // Zero for any column that is not a day, so only day columns get a label and the smaller
        // font.
        const int day = DayOfField(cell.field);
        if (day > 0) {
            // The day's label over its column, both framed in grey; odd days' figures framed too.
            ReportCell label = ReportCell::text(cell.left, cell.width, QString::number(day), Qt::AlignHCenter);
            label.font = bold();
            label.frames = Qt::LeftEdge | Qt::RightEdge;
            label.frameColor = QColor(128, 128, 128);
            header.cells << label;
            cell.font = small;
            if (day % 2 == 1)
                cell.frames = Qt::LeftEdge | Qt::RightEdge;
        } else if (cell.field == QLatin1String("summ")) {
            cell.font = bold();
        }
    }
    // Placed at a fixed 264.6 mm from the margin and 9.8 mm wide, not taken from the sheet's
    // columns.
    ReportCell totalLabel = ReportCell::text(264.6, 9.8, QStringLiteral("Итого"));
    totalLabel.font = bold();
    header.cells << totalLabel;

    ReportGroup group;
    group.headers << header;
    // The group has no key, so it opens once and its header then repeats at the top of each new
    // page.
    group.repeatOnEveryPage = true;
    r.groups << group;
    r.detail = detail;
    r.pageFooter.height = 5;
    r.pageFooter.cells << ReportCell::pageNumber(0, 0, Qt::AlignRight);
}

void TForm15::SetMonth(int month, int year)
{
    setStatement(FindSheet(QStringLiteral("shift-sheet"))->sql, MonthBinds(month, year));
    monthTitle_ = MonthTitle(month, year);
    month_ = QDate(year, month, 1);
    QRLabel33 = monthTitle_ + QStringLiteral(" г.");
    // The header's title cell prints this report title, so it must be set before the pages are
    // laid out.
    QuickRep1.title = QRLabel33;
}

// The sheet's one name, as its workbook has it: "Табель по времени 2026-11.pdf".
QString TForm15::FileName() const
{
    return FileNameOf(SheetDocumentName(*FindSheet(QStringLiteral("shift-sheet")), month_.month(), month_.year())) +
           QStringLiteral(".pdf");
}

QString TForm15::DocumentTitle() const
{
    return FindSheet(QStringLiteral("shift-sheet"))->caption + QStringLiteral(": ") + monthTitle_;
}
