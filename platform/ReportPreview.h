#pragma once

#include "BandReport.h"

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;
class PagesView;

// The print preview: pages arrive while the layout runs and show at once, the
// count filling in behind them. Printing asks for a printer; saving asks
// where, in the folder used last, proposing the document's own file name.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const BandReport &report, const QString &title, const QString &fileName, QWidget *parent);
    ~ReportPreview() override;

    // Shows the preview and lays out `rows` beside it, in a thread of its own:
    // each page appears as it is made, and closing the window stops the layout.
    void run(RowSource &rows);

    void addPage(ReportPage &&page);
    // The layout is done: the count is final.
    void finish();
    bool finished() const { return finished_; }
    int pageCount() const;
    const QList<ReportPage> &pages() const;
    // The page at the top of the view, from 1.
    int currentPage() const;
    void showPage(int page);
    void fitWidth();
    void fitPage();

    QAction *PrintOnPrinter;
    QAction *SavePdf;
    QAction *FitWidth;
    QAction *FitPage;
    QAction *ZoomIn;
    QAction *ZoomOut;
    QSpinBox *PageBox;
    QLabel *PageCount;

    // The folder a PDF is proposed in: the one used last, else the documents
    // folder (the home folder on a machine without one).
    static QString pdfFolder();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Zoom { Width, Page, Chosen };
    void applyZoom();
    void printPages();
    void savePdf();
    void updateCount();
    void zoomBy(double factor);

    const BandReport &report_;
    QString title_;
    QString fileName_;
    bool finished_ = false;
    Zoom zoom_ = Zoom::Page;
    QScrollArea *scroll_;
    PagesView *view_;
};
