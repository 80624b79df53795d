#include "BandReport.h"

#include "Format.h"
#include "GroupWalk.h"
#include "RowSource.h"
#include "SideThreads.h"
#include "WholeFile.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <map>
#include <memory>
#include <vector>

QVariant ReportContext::value(const QString &field) const
{
    if (!source_ || !row_)
        return QVariant();
    return row_->values.value(source_->fieldIndex(field));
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

ReportCell ReportCell::reportTitle(double left, double width, Qt::Alignment align)
{
    return ofExpression(left, width, [](const ReportContext &ctx) { return ctx.title(); }, align);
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
        // Amounts on paper read as on screen: digits grouped.
        if (ok)
            return formatMask(v, GroupedMask(mask));
    }
    return displayText(value);
}

namespace {
// A font as the layout measures it, and the widths of the texts it has measured
// (a report prints the same names, kinds and labels on every page).
struct Measured {
    QFont font;
    QFontMetricsF metrics;
    QHash<QString, double> widths; // mm
};

// Text widths are measured at a fixed resolution, so pages lay out the same
// everywhere. Each thread keeps its own, as a preview lays out beside the window.
Measured &measured(const QFont &font)
{
    thread_local QImage probe = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(11811); // 300 dpi
        image.setDotsPerMeterY(11811);
        return image;
    }();
    // A report uses a handful of fonts: a short list beats hashing a font's description.
    thread_local std::vector<std::unique_ptr<Measured>> fonts;
    for (const auto &m : fonts)
        if (m->font == font)
            return *m;
    fonts.push_back(std::make_unique<Measured>(Measured{font, QFontMetricsF(font, &probe), {}}));
    return *fonts.back();
}

const double kDotsPerMm = 300.0 / 25.4;
const int kWidthsKept = 100000;

double textWidthMm(const QFont &font, const QString &text)
{
    Measured &m = measured(font);
    const auto known = m.widths.constFind(text);
    if (known != m.widths.cend())
        return known.value();
    if (m.widths.size() >= kWidthsKept)
        m.widths.clear();
    const double width = m.metrics.horizontalAdvance(text) / kDotsPerMm;
    m.widths.insert(text, width);
    return width;
}

QString elidedMm(const QFont &font, const QString &text, double widthMm)
{
    return measured(font).metrics.elidedText(text, Qt::ElideRight, widthMm * kDotsPerMm);
}

// Room a text keeps from its cell's edges.
const double kPad = 0.4;
const double kSmallestPoints = 3;
// How much smaller a text may print before it is shortened: still read as the
// same line, and enough for a product kind beside its mark.
const double kTextShrinkPoints = 1.5;

int decimalsOf(const QString &mask)
{
    const int point = mask.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(mask.size() - point - 1);
}

// One cell as a band places it: its text and where it stands.
struct Placed {
    const ReportCell *cell;
    QString text;
    QFont font;
    Qt::Alignment alignment;
    bool number = false;
    double value = 0; // a number as printed
    QRectF rect;      // mm from the band's top left corner
};

// Cells that share a line of the band: their heights overlap.
bool sameLine(const QRectF &a, const QRectF &b)
{
    return a.top() < b.bottom() - 1e-6 && b.top() < a.bottom() - 1e-6;
}

// Where a cell's text stands within its cell (all of it when it does not fit).
QPair<double, double> textSpan(const Placed &p)
{
    const double width = textWidthMm(p.font, p.text) + kPad;
    // A framed cell keeps all of its room: its frame is drawn around it.
    if (width >= p.rect.width() || p.cell->frames)
        return {p.rect.left(), p.rect.right()};
    if (p.alignment & Qt::AlignHCenter)
        return {p.rect.center().x() - width / 2, p.rect.center().x() + width / 2};
    if (p.alignment & Qt::AlignRight)
        return {p.rect.right() - width, p.rect.right()};
    return {p.rect.left(), p.rect.left() + width};
}

// The neighbours whose free room `grown` took keep only the room of their texts.
void yieldRoom(QList<Placed> &cells, const Placed &grown)
{
    for (Placed &o : cells) {
        if (&o == &grown || !sameLine(o.rect, grown.rect) || !o.rect.intersects(grown.rect))
            continue;
        const auto [from, to] = o.text.isEmpty() ? qMakePair(o.rect.center().x(), o.rect.center().x()) : textSpan(o);
        if (o.rect.center().x() < grown.rect.center().x())
            o.rect.setRight(qMax(to, qMin(o.rect.right(), grown.rect.left())));
        else
            o.rect.setLeft(qMin(from, qMax(o.rect.left(), grown.rect.right())));
    }
}

// Within each line of the band no two cells overlap: a cell ends where the
// next one begins. Then a text that does not fit its cell grows into the free
// room beside it; a number that still does not fit gets a smaller font, a text
// a slightly smaller one and then is shortened with "…". A number never loses
// a digit.
void fitCells(QList<Placed> &cells, double contentWidth)
{
    QList<int> order(cells.size());
    for (int i = 0; i < cells.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&cells](int a, int b) { return cells[a].rect.left() < cells[b].rect.left(); });
    for (int k = 0; k < order.size(); ++k) {
        Placed &c = cells[order[k]];
        for (int j = k + 1; j < order.size(); ++j) {
            const Placed &next = cells[order[j]];
            if (sameLine(c.rect, next.rect) && next.rect.left() > c.rect.left() && next.rect.left() < c.rect.right())
                c.rect.setRight(next.rect.left());
        }
    }
    for (int k = 0; k < order.size(); ++k) {
        Placed &c = cells[order[k]];
        if (c.text.isEmpty() || textWidthMm(c.font, c.text) + kPad <= c.rect.width() + 1e-9)
            continue;
        // The free room ends where a neighbour's text does, not its cell: a
        // short amount centred in its cell leaves room on both sides.
        double left = 0;
        double right = contentWidth;
        for (const Placed &o : cells) {
            if (&o == &c || !sameLine(o.rect, c.rect) || (o.text.isEmpty() && !o.cell->frames))
                continue;
            const auto [from, to] = textSpan(o);
            if (o.rect.center().x() < c.rect.center().x())
                left = qMax(left, to);
            else
                right = qMin(right, from);
        }
        left = qMin(left, c.rect.left());
        right = qMax(right, c.rect.right());
        const double needed = textWidthMm(c.font, c.text) + kPad;
        if (right - left >= needed) {
            double at = c.rect.left();
            if (c.alignment & Qt::AlignHCenter)
                at = c.rect.center().x() - needed / 2;
            else if (c.alignment & Qt::AlignRight)
                at = c.rect.right() - needed;
            at = qBound(left, at, right - needed);
            c.rect.setLeft(at);
            c.rect.setWidth(needed);
            yieldRoom(cells, c);
            continue;
        }
        // A shortened text keeps the edge it is aligned to; a number takes all the room.
        if (c.number || !(c.alignment & Qt::AlignLeft))
            c.rect.setLeft(left);
        if (c.number || !(c.alignment & Qt::AlignRight))
            c.rect.setRight(right);
        // A number shrinks until it fits; a text a little, and only then is shortened.
        const double smallest = c.number ? kSmallestPoints : qMax(kSmallestPoints, c.font.pointSizeF() - kTextShrinkPoints);
        while (c.font.pointSizeF() - 0.25 >= smallest - 1e-9 && textWidthMm(c.font, c.text) + kPad > c.rect.width())
            c.font.setPointSizeF(c.font.pointSizeF() - 0.25);
        if (!c.number)
            c.text = elidedMm(c.font, c.text, c.rect.width() - kPad);
        yieldRoom(cells, c);
    }
}

// The font of fills and lines, which print no text: one for all of them.
const QFont &noFont()
{
    thread_local const QFont none;
    return none;
}

class Layout {
public:
    Layout(const BandReport &report, RowSource &rows, const std::function<void(ReportPage &&)> &emitPage)
        : report_(report), rows_(rows), emit_(emitPage), size_(report.pageSizeMm()),
          bottom_(size_.height() - report.margin - report.pageFooter.height), started_(report.groups.size(), false),
          walk_(int(report.groups.size()))
    {
        forEachCell([this](const ReportCell &cell) {
            for (const QString &id : cell.rollUp)
                rollUps_.insert(id, &cell);
            const int field = cell.field.isEmpty() ? -1 : rows_.fieldIndex(cell.field);
            if (field >= 0 && cell.mask.isEmpty())
                shownFields_.insert(field);
            if (field >= 0 && cell.modelStyle)
                styledFields_.insert(field);
            // Resolved once: every item of a cell then shares one font, which the
            // painter looks up once instead of for every text it draws.
            fonts_.emplace(&cell, cell.font.resolve(report_.baseFont));
        });
    }

    void run()
    {
        if (!rows_.next()) {
            if (report_.printWhenEmpty) {
                newPage();
                for (int g = 0; g < report_.groups.size(); ++g)
                    if (!report_.groups[g].key)
                        openGroup(g, ReportRow());
                finishPage();
            }
            return;
        }
        newPage();
        ReportRow previous;
        do {
            const ReportRow row = snapshot();
            QList<QVariant> keys;
            for (const ReportGroup &g : report_.groups)
                keys << (g.key ? g.key(context(row)) : QVariant());
            const bool first = !walk_.started();
            const int changed = walk_.step(keys);
            if (changed >= 0 && !first)
                for (int g = report_.groups.size() - 1; g >= changed; --g)
                    closeGroup(g, previous);
            if (changed >= 0) {
                keepHeadersWithRow(changed);
                for (int g = changed; g < report_.groups.size(); ++g)
                    openGroup(g, row);
            }
            accumulate(row);
            printBand(report_.detail, row);
            previous = row;
        } while (rows_.next());
        for (int g = report_.groups.size() - 1; g >= 0; --g)
            closeGroup(g, previous);
        finishPage();
    }

private:
    // The current row as the cells need it.
    ReportRow snapshot() const
    {
        const int n = int(rows_.fields().size());
        ReportRow row;
        row.values.resize(n);
        for (int f = 0; f < n; ++f)
            row.values[f] = rows_.data(f, ValueRole);
        if (!shownFields_.isEmpty()) {
            row.shown.resize(n);
            for (int f : shownFields_)
                row.shown[f] = rows_.data(f, Qt::DisplayRole);
        }
        if (!styledFields_.isEmpty()) {
            row.fonts.resize(n);
            row.alignments.resize(n);
            for (int f : styledFields_) {
                row.fonts[f] = rows_.data(f, Qt::FontRole);
                row.alignments[f] = rows_.data(f, Qt::TextAlignmentRole);
            }
        }
        return row;
    }

    ReportContext context(const ReportRow &row, const ReportCell *cell = nullptr) const
    {
        QList<double> sums;
        if (cell) {
            const auto it = sums_.find(cell);
            sums = it != sums_.end() ? it->second : QList<double>(qMax<qsizetype>(cell->sums.size(), 1), 0.0);
        }
        return ReportContext(&rows_, &row, sums, pageNumber_, report_.title);
    }

    void forEachCell(const std::function<void(const ReportCell &)> &fn) const
    {
        auto band = [&](const ReportBand &b) {
            for (const ReportCell &c : b.cells)
                fn(c);
        };
        for (const ReportGroup &g : report_.groups) {
            for (const ReportBand &b : g.headers)
                band(b);
            for (const ReportBand &b : g.footers)
                band(b);
        }
        band(report_.detail);
        band(report_.pageFooter);
    }

    void accumulate(const ReportRow &row)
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

    // A group's header is never left alone at a page's foot: when the headers
    // about to open and the first row after them do not fit, the page ends first.
    void keepHeadersWithRow(int firstGroup)
    {
        double needed = report_.detail.height;
        for (int g = firstGroup; g < report_.groups.size(); ++g)
            for (const ReportBand &band : report_.groups[g].headers)
                needed += band.height;
        if (y_ + needed > bottom_ + 1e-6 && y_ > contentTop_ + 1e-6) {
            finishPage();
            newPage();
        }
    }

    void openGroup(int g, const ReportRow &row)
    {
        for (const ReportBand &band : report_.groups[g].headers)
            printBand(band, row);
        started_[g] = true;
    }

    void closeGroup(int g, const ReportRow &row)
    {
        for (const ReportBand &band : report_.groups[g].footers)
            printBand(band, row);
        started_[g] = false;
    }

    // A new page starts with the headers that repeat on every page and, marked
    // "(продолжение)", those of the groups whose rows or totals go on here.
    void newPage()
    {
        page_ = ReportPage();
        ++pageNumber_;
        y_ = report_.margin;
        for (int g = 0; g < report_.groups.size(); ++g) {
            const ReportGroup &group = report_.groups[g];
            const bool continued = group.key && started_[g];
            if ((group.repeatOnEveryPage && started_[g]) || continued)
                for (const ReportBand &band : group.headers)
                    place(band, last_, continued);
        }
        contentTop_ = y_;
    }

    void finishPage()
    {
        y_ = bottom_;
        place(report_.pageFooter, last_);
        emit_(std::move(page_));
    }

    void printBand(const ReportBand &band, const ReportRow &row)
    {
        if (y_ + band.height > bottom_ + 1e-6 && y_ > contentTop_ + 1e-6) {
            finishPage();
            newPage();
        }
        last_ = row;
        place(band, row);
    }

    Placed prepareCell(const ReportCell &cell, const ReportBand &band, const ReportRow &row, bool continued,
                       double contentWidth) const
    {
        const ReportContext ctx = context(row, &cell);
        const int field = cell.field.isEmpty() ? -1 : rows_.fieldIndex(cell.field);
        QVariant value;
        if (cell.expression)
            value = cell.expression(ctx);
        else if (!cell.field.isEmpty())
            value = ctx.value(cell.field);
        else
            value = cell.label;
        QFont font = fonts_.at(&cell);
        Qt::Alignment alignment = cell.alignment;
        if (cell.modelStyle && field >= 0) {
            if (row.fonts.value(field).isValid())
                font = row.fonts.value(field).value<QFont>().resolve(report_.baseFont);
            if (row.alignments.value(field).isValid())
                alignment = Qt::Alignment(row.alignments.value(field).toInt());
        }
        // A field without a mask prints as the model shows it.
        const QVariant shown = field >= 0 && cell.mask.isEmpty() ? row.shown.value(field) : QVariant();
        Placed p{&cell, shown.isValid() ? shown.toString() : BandReport::format(value, cell.mask), font};
        p.alignment = alignment;
        p.number = IsNumeric(value.metaType());
        if (p.number)
            p.value = cell.mask.isEmpty() ? value.toDouble() : RoundTo(value.toDouble(), decimalsOf(cell.mask));
        if (continued && !cell.field.isEmpty() && !p.text.isEmpty())
            p.text += QStringLiteral(" (продолжение)");
        const bool label = !cell.expression && cell.field.isEmpty();
        const double width = cell.width > 0 ? cell.width
                             : label        ? textWidthMm(p.font, p.text) + kPad
                                            : contentWidth - cell.left;
        const double height = cell.height > 0 ? cell.height : band.height - cell.top;
        p.rect = QRectF(cell.left, cell.top, width, height);
        return p;
    }

    void place(const ReportBand &band, const ReportRow &row, bool continued = false)
    {
        const double x0 = report_.margin;
        const double contentWidth = size_.width() - 2 * report_.margin;
        const QRectF bandRect(x0, y_, contentWidth, band.height);
        if (band.background.isValid())
            page_.items.append({ReportItem::Fill, bandRect, QString(), noFont(), {}, band.background});
        addFrames(page_, bandRect, band.frames, Qt::black);
        QList<Placed> cells;
        for (const ReportCell &cell : band.cells) {
            cells << prepareCell(cell, band, row, continued, contentWidth);
            const Placed &p = cells.last();
            // What it printed adds to the totals that roll it up, in this band too.
            if (p.number && !cell.id.isEmpty() && !continued)
                for (const ReportCell *total : rollUps_.values(cell.id))
                    addToSum(total, p.value);
            if (cell.resetAfterPrint)
                sums_.erase(&cell);
        }
        fitCells(cells, contentWidth);
        for (const Placed &p : cells) {
            const QRectF rect = p.rect.translated(x0, y_);
            if (p.cell->background.isValid())
                page_.items.append({ReportItem::Fill, rect, QString(), noFont(), {}, p.cell->background});
            addFrames(page_, rect, p.cell->frames, p.cell->frameColor);
            if (!p.text.isEmpty())
                page_.items.append({ReportItem::Text, rect, p.text, p.font, p.alignment, Qt::black});
        }
        y_ += band.height;
    }

    void addToSum(const ReportCell *total, double value)
    {
        QList<double> &acc = sums_[total];
        if (acc.isEmpty())
            acc = QList<double>(1, 0.0);
        acc[0] += value;
    }

    static void addFrames(ReportPage &page, const QRectF &r, Qt::Edges edges, const QColor &color)
    {
        auto line = [&](QPointF a, QPointF b) {
            page.items.append({ReportItem::Line, QRectF(a, b), QString(), noFont(), {}, color});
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
    RowSource &rows_;
    std::function<void(ReportPage &&)> emit_;
    QSizeF size_;
    double bottom_;
    QList<bool> started_;
    GroupWalk walk_;
    ReportPage page_;
    int pageNumber_ = 0;
    ReportRow last_;
    std::map<const ReportCell *, QList<double>> sums_;
    QMultiHash<QString, const ReportCell *> rollUps_;
    QSet<int> shownFields_;
    QSet<int> styledFields_;
    std::map<const ReportCell *, QFont> fonts_;
    double y_ = 0;
    double contentTop_ = 0;
};
} // namespace

double BandReport::textWidth(const QFont &font, const QString &text)
{
    return textWidthMm(font, text);
}

void BandReport::layOut(RowSource &rows, const std::function<void(ReportPage &&)> &page) const
{
    Layout(*this, rows, page).run();
}

QList<ReportPage> BandReport::prepare(RowSource &rows) const
{
    QList<ReportPage> pages;
    layOut(rows, [&pages](ReportPage &&page) { pages.append(std::move(page)); });
    return pages;
}

QList<ReportPage> BandReport::prepare(const QAbstractItemModel *model) const
{
    ModelRows rows(model);
    return prepare(rows);
}

void BandReport::paint(QPainter &painter, const ReportPage &page) const
{
    const double dpmm = painter.device()->logicalDpiX() / 25.4;
    auto toDevice = [dpmm](const QRectF &r) {
        return QRectF(r.x() * dpmm, r.y() * dpmm, r.width() * dpmm, r.height() * dpmm);
    };
    // A font set on the painter is looked up for the device anew every time:
    // it is set only when the text's font differs from the one before.
    const QFont *font = nullptr;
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
            if (!font || !(*font == item.font)) {
                painter.setFont(item.font);
                font = &item.font;
            }
            // The layout made the text fit; the device's own metrics must not clip it.
            painter.drawText(toDevice(item.rect), int(item.alignment) | Qt::TextSingleLine | Qt::TextDontClip, item.text);
            break;
        }
    }
}


bool BandReport::writePages(const QString &path, const QString &title, QString *error, int *pages,
                            const std::function<void(const std::function<void(ReportPage &&)> &)> &feed) const
{
    WholeFile file(path);
    bool whole = file.open();
    int written = 0;
    if (whole) {
        QPdfWriter writer(file.device());
        writer.setPageLayout(QPageLayout(QPageSize(pageSize), orientation, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Табель"));
        QPainter painter;
        whole = painter.begin(&writer);
        feed([&](ReportPage &&page) {
            if (!whole)
                return;
            if (written > 0)
                whole = writer.newPage();
            paint(painter, page);
            ++written;
        });
        whole = painter.end() && whole;
    }
    whole = whole && file.commit();
    if (pages)
        *pages = written;
    if (!whole && error)
        *error = file.error().isEmpty() ? WholeFile::failure(path, QStringLiteral("страницы не нарисованы"), false)
                                        : file.error();
    return whole;
}

namespace {
// A report laid out beside the caller, who draws the pages: the next pages are
// laid out (and their rows read) while this one is drawn. A few pages wait at
// most, so memory stays flat whatever the period.
class PagesAhead {
public:
    PagesAhead(const BandReport &report, RowSource &rows)
    {
        maker_ = SideThreads::start([this, &report, &rows] {
            try {
                report.layOut(rows, [this](ReportPage &&page) { put(std::move(page)); });
            } catch (const Stopped &) {
            } catch (...) {
                failure_ = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            changed_.notify_all();
        });
    }
    ~PagesAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            changed_.notify_all();
        }
        maker_.wait();
    }
    PagesAhead(const PagesAhead &) = delete;
    PagesAhead &operator=(const PagesAhead &) = delete;

    // The next page; false once the layout is done. The layout's failure (the
    // server lost on the way) is thrown here, to the caller.
    bool next(ReportPage &page)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        if (ready_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return false;
        }
        page = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return true;
    }

private:
    struct Stopped {};
    static const size_t kWaiting = 4;

    void put(ReportPage &&page)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return ready_.size() < kWaiting || stop_; });
        if (stop_)
            throw Stopped{};
        ready_.push_back(std::move(page));
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReportPage> ready_;
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::future<void> maker_;
};
} // namespace

bool BandReport::writePdf(RowSource &rows, const QString &path, const QString &title, QString *error, int *pages) const
{
    // Each page goes to the file as soon as it is laid out.
    return writePages(path, title, error, pages, [&](const std::function<void(ReportPage &&)> &sink) {
        PagesAhead ahead(*this, rows);
        ReportPage page;
        while (ahead.next(page))
            sink(std::move(page));
    });
}

bool BandReport::writePdf(const QList<ReportPage> &laidOut, const QString &path, const QString &title, QString *error) const
{
    return writePages(path, title, error, nullptr, [&](const std::function<void(ReportPage &&)> &sink) {
        for (ReportPage page : laidOut)
            sink(std::move(page));
    });
}
