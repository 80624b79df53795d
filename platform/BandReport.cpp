#include "BandReport.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "Format.h"

#include <QAction>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QGuiApplication>
#include <QToolBar>
#include <map>

QVariant ReportContext::value(const QString &field) const
{
    const Dataset *ds = model_ ? model_->dataset() : nullptr;
    if (!ds || row_ < 0)
        return QVariant();
    return ds->valueAt(row_, ds->fieldIndex(field));
}

int ReportContext::integer(const QString &field) const
{
    return qRound(value(field).toDouble());
}

ReportCell ReportCell::text(double left, double width, const QString &label, Qt::Alignment align)
{
    ReportCell c;
    c.left = left;
    c.width = width;
    c.label = label;
    c.alignment = align | Qt::AlignVCenter;
    return c;
}

ReportCell ReportCell::ofField(double left, double width, const QString &field, Qt::Alignment align)
{
    ReportCell c = text(left, width, QString(), align);
    c.field = field;
    return c;
}

ReportCell ReportCell::ofExpression(double left, double width, ReportValue expression, Qt::Alignment align)
{
    ReportCell c = text(left, width, QString(), align);
    c.expression = std::move(expression);
    return c;
}

ReportCell ReportCell::pageNumber(double left, double width, Qt::Alignment align)
{
    return ofExpression(left, width, [](const ReportContext &ctx) { return ctx.pageNumber(); }, align);
}

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const ReportItem &item : items)
        if (item.kind == ReportItem::Text)
            out << item.text;
    return out;
}

const ReportItem *ReportPage::find(const QString &text) const
{
    for (const ReportItem &item : items)
        if (item.kind == ReportItem::Text && item.text == text)
            return &item;
    return nullptr;
}

BandReport::BandReport() : baseFont(QStringLiteral("Liberation Sans"), 10) {}

QSizeF BandReport::pageSizeMm() const
{
    const QSizeF size = QPageSize(pageSize).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QString BandReport::format(const QVariant &value, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (!mask.isEmpty()) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok)
            return formatMask(v, mask);
    }
    return displayText(value);
}

namespace {
// Text widths are measured at a fixed resolution, so pages lay out the same everywhere.
double textWidthMm(const QFont &font, const QString &text)
{
    static QImage probe = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(11811); // 300 dpi
        image.setDotsPerMeterY(11811);
        return image;
    }();
    return QFontMetricsF(font, &probe).horizontalAdvance(text) * 25.4 / 300.0;
}

class Layout {
public:
    Layout(const BandReport &report, const DatasetModel *model)
        : report_(report), model_(model), size_(report.pageSizeMm()),
          bottom_(size_.height() - report.margin - report.pageFooter.height), started_(report.groups.size(), false)
    {
    }

    QList<ReportPage> run()
    {
        const Dataset *ds = model_ ? model_->dataset() : nullptr;
        const int rows = ds && ds->active() ? ds->recordCount() : 0;
        if (rows == 0) {
            if (report_.printWhenEmpty) {
                newPage();
                for (int g = 0; g < report_.groups.size(); ++g)
                    if (!report_.groups[g].key)
                        openGroup(g, -1);
            }
            finishPage();
            return pages_;
        }
        newPage();
        QList<QVariant> keys;
        for (int row = 0; row < rows; ++row) {
            int changed = row == 0 ? 0 : -1;
            if (row > 0) {
                for (int g = 0; g < report_.groups.size() && changed < 0; ++g)
                    if (report_.groups[g].key && report_.groups[g].key(context(row)) != keys[g])
                        changed = g;
                if (changed >= 0)
                    for (int g = report_.groups.size() - 1; g >= changed; --g)
                        closeGroup(g, row - 1);
            }
            keys.clear();
            for (int g = 0; g < report_.groups.size(); ++g)
                keys << (report_.groups[g].key ? report_.groups[g].key(context(row)) : QVariant());
            if (changed >= 0)
                for (int g = changed; g < report_.groups.size(); ++g)
                    openGroup(g, row);
            accumulate(row);
            printBand(report_.detail, row);
        }
        for (int g = report_.groups.size() - 1; g >= 0; --g)
            closeGroup(g, rows - 1);
        finishPage();
        return pages_;
    }

private:
    ReportContext context(int row, const ReportCell *cell = nullptr) const
    {
        QList<double> sums;
        if (cell) {
            const auto it = sums_.find(cell);
            sums = it != sums_.end() ? it->second : QList<double>(cell->sums.size(), 0.0);
        }
        return ReportContext(model_, row, sums, int(pages_.size()));
    }

    void forEachCell(const std::function<void(const ReportCell &)> &fn) const
    {
        auto bands = [&](const QList<ReportBand> &list) {
            for (const ReportBand &b : list)
                for (const ReportCell &c : b.cells)
                    fn(c);
        };
        for (const ReportGroup &g : report_.groups) {
            bands(g.headers);
            bands(g.footers);
        }
        bands({report_.detail, report_.pageFooter});
    }

    void accumulate(int row)
    {
        const ReportContext ctx = context(row);
        forEachCell([&](const ReportCell &cell) {
            if (cell.sums.isEmpty())
                return;
            QList<double> &acc = sums_[&cell];
            if (acc.size() != cell.sums.size())
                acc = QList<double>(cell.sums.size(), 0.0);
            for (int k = 0; k < cell.sums.size(); ++k)
                acc[k] += cell.sums[k](ctx);
        });
    }

    void openGroup(int g, int row)
    {
        started_[g] = true;
        for (const ReportBand &band : report_.groups[g].headers)
            printBand(band, row);
    }

    void closeGroup(int g, int row)
    {
        for (const ReportBand &band : report_.groups[g].footers)
            printBand(band, row);
        started_[g] = false;
    }

    void newPage()
    {
        pages_.append(ReportPage());
        y_ = report_.margin;
        for (int g = 0; g < report_.groups.size(); ++g)
            if (report_.groups[g].repeatOnEveryPage && started_[g])
                for (const ReportBand &band : report_.groups[g].headers)
                    place(band, lastRow_);
        contentTop_ = y_;
    }

    void finishPage()
    {
        if (pages_.isEmpty())
            return;
        y_ = bottom_;
        place(report_.pageFooter, lastRow_);
    }

    void printBand(const ReportBand &band, int row)
    {
        if (y_ + band.height > bottom_ + 1e-6 && y_ > contentTop_ + 1e-6) {
            finishPage();
            newPage();
        }
        lastRow_ = row;
        place(band, row);
    }

    void place(const ReportBand &band, int row)
    {
        ReportPage &page = pages_.last();
        const double x0 = report_.margin;
        const double contentWidth = size_.width() - 2 * report_.margin;
        const QRectF bandRect(x0, y_, contentWidth, band.height);
        if (band.background.isValid())
            page.items.append({ReportItem::Fill, bandRect, QString(), QFont(), {}, band.background});
        addFrames(page, bandRect, band.frames, Qt::black);
        for (const ReportCell &cell : band.cells) {
            const ReportContext ctx = context(row, &cell);
            QString text;
            if (cell.expression)
                text = BandReport::format(cell.expression(ctx), cell.mask);
            else if (!cell.field.isEmpty())
                text = BandReport::format(ctx.value(cell.field), cell.mask);
            else
                text = cell.label;
            const QFont font = cell.font.resolve(report_.baseFont);
            double width = cell.width > 0 ? cell.width : contentWidth - cell.left;
            if (cell.growToText)
                width = qMax(width, textWidthMm(font, text) + 1.0);
            const double height = cell.height > 0 ? cell.height : band.height - cell.top;
            const QRectF rect(x0 + cell.left, y_ + cell.top, width, height);
            if (cell.background.isValid())
                page.items.append({ReportItem::Fill, rect, QString(), QFont(), {}, cell.background});
            addFrames(page, rect, cell.frames, cell.frameColor);
            if (!text.isEmpty())
                page.items.append({ReportItem::Text, rect, text, font, cell.alignment, Qt::black});
            if (cell.resetAfterPrint)
                sums_.erase(&cell);
        }
        y_ += band.height;
    }

    static void addFrames(ReportPage &page, const QRectF &r, Qt::Edges edges, const QColor &color)
    {
        auto line = [&](QPointF a, QPointF b) {
            page.items.append({ReportItem::Line, QRectF(a, b), QString(), QFont(), {}, color});
        };
        if (edges & Qt::TopEdge)
            line(r.topLeft(), r.topRight());
        if (edges & Qt::BottomEdge)
            line(r.bottomLeft(), r.bottomRight());
        if (edges & Qt::LeftEdge)
            line(r.topLeft(), r.bottomLeft());
        if (edges & Qt::RightEdge)
            line(r.topRight(), r.bottomRight());
    }

    const BandReport &report_;
    const DatasetModel *model_;
    QSizeF size_;
    double bottom_;
    QList<bool> started_;
    QList<ReportPage> pages_;
    std::map<const ReportCell *, QList<double>> sums_;
    double y_ = 0;
    double contentTop_ = 0;
    int lastRow_ = -1;
};
} // namespace

QList<ReportPage> BandReport::prepare(const DatasetModel *model) const
{
    return Layout(*this, model).run();
}

void BandReport::paint(QPainter &painter, const ReportPage &page) const
{
    const double dpmm = painter.device()->logicalDpiX() / 25.4;
    auto toDevice = [dpmm](const QRectF &r) {
        return QRectF(r.x() * dpmm, r.y() * dpmm, r.width() * dpmm, r.height() * dpmm);
    };
    for (const ReportItem &item : page.items) {
        switch (item.kind) {
        case ReportItem::Fill:
            painter.fillRect(toDevice(item.rect), item.color);
            break;
        case ReportItem::Line:
            painter.setPen(QPen(item.color, 0.2 * dpmm));
            painter.drawLine(toDevice(item.rect).topLeft(), toDevice(item.rect).bottomRight());
            break;
        case ReportItem::Text:
            painter.setPen(item.color);
            painter.setFont(item.font);
            painter.drawText(toDevice(item.rect), int(item.alignment) | Qt::TextSingleLine, item.text);
            break;
        }
    }
}

namespace {
bool paintAll(const BandReport &report, const QList<ReportPage> &pages, QPagedPaintDevice *device)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        report.paint(painter, pages[i]);
    }
    return painter.end();
}

void setUpPrinter(const BandReport &report, QPrinter &printer)
{
    printer.setPageSize(QPageSize(report.pageSize));
    printer.setPageOrientation(report.orientation);
    printer.setFullPage(true);
}
} // namespace

bool BandReport::writePdf(const QList<ReportPage> &pages, const QString &path, const QString &title) const
{
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(pageSize), orientation, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Табель"));
    return paintAll(*this, pages, &writer);
}

void BandReport::preview(const QList<ReportPage> &pages, QWidget *parent, const QString &title, bool fitWidth) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(*this, printer);
    // The print button of the preview saves a PDF; a printer is one click further.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this, &pages](QPrinter *target) { paintAll(*this, pages, target); });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        QAction *toPrinter = bar->addAction(QStringLiteral("Печать на принтер"));
        toPrinter->setObjectName(QStringLiteral("PrintOnPrinter"));
        QObject::connect(toPrinter, &QAction::triggered, &dialog, [this, &pages, &dialog] {
            QPrinter native(QPrinter::HighResolution);
            setUpPrinter(*this, native);
            QPrintDialog ask(&native, &dialog);
            if (ask.exec() == QDialog::Accepted)
                paintAll(*this, pages, &native);
        });
    }
    if (auto *view = dialog.findChild<QPrintPreviewWidget *>())
        view->setZoomMode(fitWidth ? QPrintPreviewWidget::FitToWidth : QPrintPreviewWidget::FitInView);
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}
