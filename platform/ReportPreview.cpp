/*
 * A print preview dialog: a side thread lays out pages and posts each to the GUI thread, where
 * PagesView stacks them vertically and renders each into a cached image only when it scrolls into
 * view. The zoom actions, page box and paging keys all go through currentPage and showPage, which
 * map page numbers to the vertical scroll position and back. Printing and PDF saving use the pages
 * laid out so far.
 */
#include "ReportPreview.h"

#include "Handler.h"
#include "Messages.h"
#include "RowSource.h"
#include "SideThreads.h"

#include <QAction>
#include <QCache>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

namespace {
const int kGap = 12; // px between pages and around them
const QString kFolderKey = QStringLiteral("preview/pdfFolder");
} // namespace

// The pages one under the other, each painted when it comes into view (and
// kept for a while), so a long report scrolls as lightly as a short one.
class PagesView : public QWidget {
public:
    // QCache counts each image at its default cost of 1, so at most 24 rendered pages are kept.
    PagesView(const BandReport &report, QWidget *parent) : QWidget(parent), report_(report), cache_(24)
    {
        setObjectName(QStringLiteral("Pages"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(p);
    }

    QList<ReportPage> pages;

    double scale() const { return scale_; } // px per mm
    void setScale(double pxPerMm)
    {
        // Clamped to 0.5–20 px per mm, e.g. 149 to 5940 px for a 297 mm page; cached images were
        // drawn at the old scale, so they go.
        scale_ = qBound(0.5, pxPerMm, 20.0);
        cache_.clear();
        resizeToPages();
        update();
    }
    QSize pageSize() const
    {
        const QSizeF mm = report_.pageSizeMm();
        return QSize(qRound(mm.width() * scale_), qRound(mm.height() * scale_));
    }
    // At scale 3 a 297 mm page is 891 px, so page index 1 starts at 12 + 903 = 915.
    int pageTop(int index) const { return kGap + index * (pageSize().height() + kGap); }
    int pageAt(int y) const
    {
        // Inverse of pageTop shifted by half a gap, so the half of a gap nearest a page counts as
        // that page; clamped to the last page, or 0 when there are none.
        return qBound(0, (y - kGap / 2) / (pageSize().height() + kGap), qMax(0, int(pages.size()) - 1));
    }
    void resizeToPages()
    {
        const QSize page = pageSize();
        // At least as wide as the parent viewport so pageRect can centre the pages; tall enough
        // for every page and its gap.
        resize(qMax(page.width() + 2 * kGap, parentWidget() ? parentWidget()->width() : 0),
               kGap + int(pages.size()) * (page.height() + kGap));
    }
    void pageAdded()
    {
        resizeToPages();
        update(pageRect(int(pages.size()) - 1));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Starts at the first page touching the exposed area and stops past its bottom, so only
        // visible pages are rendered.
        for (int i = pageAt(event->rect().top()); i < pages.size(); ++i) {
            const QRect r = pageRect(i);
            if (r.top() > event->rect().bottom())
                break;
            painter.drawImage(r.topLeft(), *image(i));
            painter.setPen(Qt::black);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    QRect pageRect(int index) const
    {
        const QSize page = pageSize();
        return QRect(QPoint(qMax(kGap, (width() - page.width()) / 2), pageTop(index)), page);
    }
    const QImage *image(int index)
    {
        if (QImage *cached = cache_.object(index))
            return cached;
        // Dots per metre follow the scale (3 px/mm gives 3000), so the image carries the
        // resolution it is drawn at.
        auto *img = new QImage(pageSize(), QImage::Format_RGB32);
        img->setDotsPerMeterX(qRound(scale_ * 1000));
        img->setDotsPerMeterY(qRound(scale_ * 1000));
        img->fill(Qt::white);
        QPainter painter(img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        report_.paint(painter, pages[index]);
        painter.end();
        // The cache owns the image; the pointer stays valid until a later insert evicts it, and
        // paintEvent draws it before any other insert.
        cache_.insert(index, img);
        return img;
    }

    const BandReport &report_;
    double scale_ = 3;
    QCache<int, QImage> cache_;
};

// Builds the toolbar and the scrolled page view, wires zoom, paging and scroll sync, then opens
// maximized on the parent's screen, or on the primary one without a parent.
ReportPreview::ReportPreview(const BandReport &report, const QString &title, const QString &fileName, QWidget *parent)
    : QDialog(parent), report_(report), title_(title), fileName_(fileName)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewTools"));
    auto action = [this, bar](const char *name, const QString &text, const QKeySequence &key) {
        auto *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        return a;
    };
    PrintOnPrinter = action("PrintOnPrinter", QStringLiteral("Печать…"), QKeySequence::Print);
    SavePdf = action("SavePdf", QStringLiteral("Сохранить PDF…"), QKeySequence::Save);
    bar->addSeparator();
    FitWidth = action("FitWidth", QStringLiteral("По ширине"), QKeySequence());
    FitPage = action("FitPage", QStringLiteral("Страница целиком"), QKeySequence());
    ZoomIn = action("ZoomIn", QStringLiteral("Крупнее"), QKeySequence::ZoomIn);
    ZoomOut = action("ZoomOut", QStringLiteral("Мельче"), QKeySequence::ZoomOut);
    bar->addSeparator();
    auto *pageLabel = new QLabel(QStringLiteral(" Страница "), bar);
    bar->addWidget(pageLabel);
    PageBox = new QSpinBox(bar);
    PageBox->setObjectName(QStringLiteral("PageBox"));
    PageBox->setRange(1, 1);
    // A typed page number jumps only on Enter or on leaving the box, not at each digit.
    PageBox->setKeyboardTracking(false);
    bar->addWidget(PageBox);
    PageCount = new QLabel(bar);
    PageCount->setObjectName(QStringLiteral("PageCount"));
    bar->addWidget(PageCount);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PagesArea"));
    view_ = new PagesView(report_, scroll_);
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    connect(PrintOnPrinter, &QAction::triggered, this, &ReportPreview::printPages);
    connect(SavePdf, &QAction::triggered, this, &ReportPreview::savePdf);
    connect(FitWidth, &QAction::triggered, this, &ReportPreview::fitWidth);
    connect(FitPage, &QAction::triggered, this, &ReportPreview::fitPage);
    connect(ZoomIn, &QAction::triggered, this, [this] { zoomBy(1.25); });
    connect(ZoomOut, &QAction::triggered, this, [this] { zoomBy(0.8); });
    // Re-entering the page already in view does not snap the view to that page's top.
    connect(PageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != currentPage())
            showPage(page);
    });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Updated with signals blocked, so scrolling does not call showPage back and snap the view
        // to a page top.
        const QSignalBlocker quiet(PageBox);
        PageBox->setValue(currentPage());
    });
    for (const auto &key : {qMakePair(QKeySequence(Qt::Key_PageDown), 1), qMakePair(QKeySequence(Qt::Key_PageUp), -1)}) {
        auto *step = new QAction(this);
        step->setShortcut(key.first);
        connect(step, &QAction::triggered, this, [this, key] { showPage(currentPage() + key.second); });
        addAction(step);
    }
    auto *home = new QAction(this);
    home->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    connect(home, &QAction::triggered, this, [this] { showPage(1); });
    addAction(home);
    auto *end = new QAction(this);
    end->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(end, &QAction::triggered, this, [this] { showPage(pageCount()); });
    addAction(end);

    updateCount();
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

ReportPreview::~ReportPreview() = default;

namespace {
// Thrown out of the layout when the window has closed.
struct Stopped {};
} // namespace

// The layout runs on a side thread while exec() runs the dialog here; closing the window sets
// stop, which makes the next page callback throw Stopped, and cancel interrupts a read waiting on
// the server.
void ReportPreview::run(RowSource &rows)
{
    std::atomic_bool stop{false};
    std::atomic_bool done{false};
    // stop, done and rows are captured by reference; maker.wait() below keeps them alive until the
    // thread returns.
    std::future<void> maker = SideThreads::start([&] {
        try {
            report_.layOut(rows, [&](ReportPage &&page) {
                if (stop)
                    throw Stopped{};
                // Moved into a shared_ptr so the queued lambda carries it by pointer and addPage
                // moves it out on the GUI thread.
                auto made = std::make_shared<ReportPage>(std::move(page));
                QMetaObject::invokeMethod(this, [this, made] { addPage(std::move(*made)); }, Qt::QueuedConnection);
            });
            // Queued after every page on the same object, so finish runs after the last addPage.
            QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
        } catch (const Stopped &) {
        } catch (...) {
            // A failure (the server lost on the way) is shown, and the preview closes.
            if (!stop) {
                // Carried as an exception_ptr and rethrown inside runHandler on the GUI thread,
                // not on the layout thread.
                const std::exception_ptr failure = std::current_exception();
                QMetaObject::invokeMethod(
                    this,
                    [this, failure] {
                        runHandler([failure] { std::rethrow_exception(failure); });
                        reject();
                    },
                    Qt::QueuedConnection);
            }
        }
        done = true;
    });
    exec();
    stop = true;
    // Only a layout still running is cancelled; its waiting read then fails, the catch sees stop
    // set, and nothing more is posted.
    if (!done)
        rows.cancel();
    maker.wait();
}

void ReportPreview::addPage(ReportPage &&page)
{
    view_->pages << std::move(page);
    view_->pageAdded();
    updateCount();
}

void ReportPreview::finish()
{
    finished_ = true;
    updateCount();
}

int ReportPreview::pageCount() const
{
    return int(view_->pages.size());
}

const QList<ReportPage> &ReportPreview::pages() const
{
    return view_->pages;
}

int ReportPreview::currentPage() const
{
    // The current page is the one a third of a page below the viewport top: with 891 px pages,
    // scroll 700 reads y 997, which is page 2.
    return view_->pageAt(scroll_->verticalScrollBar()->value() + view_->pageSize().height() / 3) + 1;
}

void ReportPreview::showPage(int page)
{
    // Clamped to 1..count (1 when empty); scrolling to pageTop minus kGap puts page 1 at scroll 0.
    page = qBound(1, page, qMax(1, pageCount()));
    scroll_->verticalScrollBar()->setValue(view_->pageTop(page - 1) - kGap);
}

void ReportPreview::fitWidth()
{
    zoom_ = Zoom::Width;
    applyZoom();
}

void ReportPreview::fitPage()
{
    zoom_ = Zoom::Page;
    applyZoom();
}

void ReportPreview::zoomBy(double factor)
{
    // The page in view is noted before rescaling and shown again after; Chosen stops later resizes
    // from refitting.
    const int at = currentPage();
    zoom_ = Zoom::Chosen;
    view_->setScale(view_->scale() * factor);
    showPage(at);
}

void ReportPreview::applyZoom()
{
    if (zoom_ == Zoom::Chosen)
        return;
    const int at = currentPage();
    const QSizeF mm = report_.pageSizeMm();
    // Pixels per mm that fit the viewport less a gap on each side: 800 px across a 210 mm page
    // gives 776 / 210 ≈ 3.7.
    const double width = (scroll_->viewport()->width() - 2 * kGap) / mm.width();
    const double height = (scroll_->viewport()->height() - 2 * kGap) / mm.height();
    // Page mode takes the smaller ratio so the whole page fits both ways.
    view_->setScale(zoom_ == Zoom::Width ? width : qMin(width, height));
    showPage(at);
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    applyZoom();
}

void ReportPreview::updateCount()
{
    PageBox->setMaximum(qMax(1, pageCount()));
    // While the layout runs the count is what there is so far.
    PageCount->setText(QStringLiteral(" из %1%2 ").arg(pageCount()).arg(finished_ ? QString() : QStringLiteral("…")));
}

void ReportPreview::printPages()
{
    // Full page at the printer's high resolution, so the report paints the whole sheet with its
    // own size and orientation.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(report_.pageSize));
    printer.setPageOrientation(report_.orientation);
    printer.setFullPage(true);
    // The job, and the file a print to a file proposes, carry the document's
    // file name: a name every system takes (a title may hold a colon).
    printer.setDocName(QFileInfo(fileName_).completeBaseName());
    QPrintDialog ask(&printer, this);
    ask.setObjectName(QStringLiteral("PrintDialog"));
    ask.setMinMax(1, qMax(1, pageCount()));
    if (ask.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Messages::error(QStringLiteral("Принтер не принял страницы."));
        return;
    }
    // fromPage and toPage are 0 when all pages are chosen, so the range falls back to 1..count;
    // the loop also stops at the count.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : pageCount();
    for (int p = from; p <= to && p <= pageCount(); ++p) {
        if (p > from)
            printer.newPage();
        report_.paint(painter, view_->pages[p - 1]);
    }
    painter.end();
}

QString ReportPreview::pdfFolder()
{
    const QString remembered = QSettings().value(kFolderKey).toString();
    // A remembered folder that has since vanished is ignored.
    if (!remembered.isEmpty() && QDir(remembered).exists())
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

void ReportPreview::savePdf()
{
    QFileDialog ask(this, QStringLiteral("Сохранить в PDF"), pdfFolder());
    ask.setObjectName(QStringLiteral("SavePdfDialog"));
    ask.setAcceptMode(QFileDialog::AcceptSave);
    ask.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    ask.setDefaultSuffix(QStringLiteral("pdf"));
    ask.selectFile(fileName_);
    if (ask.exec() != QDialog::Accepted || ask.selectedFiles().isEmpty())
        return;
    const QString path = ask.selectedFiles().first();
    // The folder is remembered once a path is accepted, before the write is tried.
    QSettings().setValue(kFolderKey, QFileInfo(path).absolutePath());
    QString error;
    // Writes the pages already in the view rather than reading the rows again; a failure shows
    // writePdf's reason.
    if (!report_.writePdf(view_->pages, path, title_, &error))
        Messages::error(error);
}
