#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class QPainter;
class QWidget;
class RowSource;

// A banded report: pages laid out from rows in their order, band by band,
// with cells placed in millimetres. The rows come from any model, read
// through its roles, or from a source that streams them; pages are handed
// over as each is complete. A page is a model of texts, rectangles and lines
// that tests read and that paints the same on a preview, a printer or a PDF.

// One row as the engine keeps it while it is printed: raw values by field
// position, and, for the fields a cell prints as the model shows them, their
// text, font and alignment.
struct ReportRow {
    QVector<QVariant> values;
    QVector<QVariant> shown;      // Qt::DisplayRole
    QVector<QVariant> fonts;      // Qt::FontRole
    QVector<QVariant> alignments; // Qt::TextAlignmentRole
};

// What an expression cell sees: the record (in a footer, its group's last),
// the cell's own running sums, the page and the report's title.
class ReportContext {
public:
    ReportContext(const RowSource *source = nullptr, const ReportRow *row = nullptr, QList<double> sums = {},
                  int page = 0, QString title = QString())
        : source_(source), row_(row), sums_(std::move(sums)), page_(page), title_(std::move(title))
    {
    }

    QVariant value(const QString &field) const;
    double number(const QString &field) const { return value(field).toDouble(); }
    int integer(const QString &field) const;
    // The k-th sum() of the cell: its term added up over the records printed
    // since the cell last reset (or since the start, for a running sum).
    double sum(int k = 0) const { return sums_.value(k); }
    int pageNumber() const { return page_; }
    const QString &title() const { return title_; }

private:
    const RowSource *source_;
    const ReportRow *row_;
    QList<double> sums_;
    int page_;
    QString title_;
};

using ReportValue = std::function<QVariant(const ReportContext &)>;
using ReportTerm = std::function<double(const ReportContext &)>;

struct ReportCell {
    double left = 0;     // mm from the left margin
    double top = 0;      // mm from the band's top
    double width = 0;    // 0: a fixed text's own width, else to the right margin
    double height = 0;   // 0: to the band's bottom
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QFont font;          // empty family: the report's base font
    QString label;       // a fixed text
    QString field;       // or a field of the record
    ReportValue expression; // or an expression
    QList<ReportTerm> sums; // the expression's sum() terms, added up per record
    // Or a total of other cells: the figures they print (as printed, rounded
    // to their mask) add up into this cell's sum(), so a total always equals
    // the figures it totals. A cell names itself by `id`.
    QString id;
    QStringList rollUp;
    bool resetAfterPrint = false;
    QString mask;        // "#0", "#0.00", "#0.000"
    Qt::Edges frames;    // sides framed
    QColor frameColor = Qt::black;
    QColor background;
    // A field cell that prints in the model's font and alignment for its field.
    bool modelStyle = false;

    static ReportCell text(double left, double width, const QString &label, Qt::Alignment align = Qt::AlignLeft);
    static ReportCell ofField(double left, double width, const QString &field, Qt::Alignment align = Qt::AlignLeft);
    static ReportCell ofExpression(double left, double width, ReportValue expression,
                                   Qt::Alignment align = Qt::AlignLeft);
    static ReportCell pageNumber(double left, double width, Qt::Alignment align = Qt::AlignRight);
    // The report's title, as its owner last set it.
    static ReportCell reportTitle(double left, double width, Qt::Alignment align = Qt::AlignLeft);
};

struct ReportBand {
    double height = 5;   // mm
    QColor background;
    Qt::Edges frames;    // lines around the band
    QList<ReportCell> cells;
};

// A group: its header prints before the first record of each group (and once,
// for a group without a key); its footer after the last. When a group's rows
// or footer go on over a page break, its header repeats at the top of the new
// page, its fields marked "(продолжение)"; a header never stays alone at a
// page's foot.
struct ReportGroup {
    std::function<QVariant(const ReportContext &)> key; // empty: the whole report
    QList<ReportBand> headers;
    QList<ReportBand> footers;
    bool repeatOnEveryPage = false; // the headers of a group without a key at the top of each page
};

struct ReportItem {
    enum Kind { Text, Fill, Line };
    Kind kind = Text;
    QRectF rect;  // mm from the page's top left corner; a line goes from topLeft to bottomRight
    QString text;
    QFont font;
    Qt::Alignment alignment;
    QColor color;
};

struct ReportPage {
    QList<ReportItem> items;
    // The texts of the page, in the order they were laid out.
    QStringList texts() const;
    // The first text item whose text is `text`; null when there is none.
    const ReportItem *find(const QString &text) const;
};

class BandReport {
public:
    BandReport();

    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double margin = 10; // mm, every side
    QFont baseFont;
    QString title; // what title cells print
    bool printWhenEmpty = true;

    QList<ReportGroup> groups; // outer first
    ReportBand detail;
    ReportBand pageFooter;

    // Lays out the pages from the rows in their order, handing each over to
    // `page` as soon as it is complete, so no more than one page is kept.
    void layOut(RowSource &rows, const std::function<void(ReportPage &&)> &page) const;
    // Every page from the rows, or from a model's rows.
    QList<ReportPage> prepare(RowSource &rows) const;
    QList<ReportPage> prepare(const QAbstractItemModel *model) const;

    QSizeF pageSizeMm() const;
    // Paints one page; the painter's device decides the resolution.
    void paint(QPainter &painter, const ReportPage &page) const;
    // Writes the pages as a PDF file, whole or not at all, each page as it is
    // laid out (the layout runs ahead on a side thread, reading the rows there);
    // false, with the reason in `error`, when it cannot be written. A failure
    // reading the rows is thrown to the caller, and no file is left.
    bool writePdf(RowSource &rows, const QString &path, const QString &title = QString(), QString *error = nullptr,
                  int *pages = nullptr) const;
    // The same for pages already laid out.
    bool writePdf(const QList<ReportPage> &pages, const QString &path, const QString &title = QString(),
                  QString *error = nullptr) const;

    // A value as a cell prints it: with the mask, or as the program shows numbers.
    static QString format(const QVariant &value, const QString &mask);
    // A text's width in mm as the layout measures it (at 300 dpi, whatever the device).
    static double textWidth(const QFont &font, const QString &text);

private:
    // A PDF, whole or not at all, of the pages `feed` hands to its sink.
    bool writePages(const QString &path, const QString &title, QString *error, int *pages,
                    const std::function<void(const std::function<void(ReportPage &&)> &)> &feed) const;
};
