#pragma once

#include "BandReport.h"
#include "QueryRows.h"

#include <QObject>
#include <memory>

class Dataset;

// A print layout: a query and the banded report laid out from its rows. It is
// never shown itself; its owner sets the query's parameters and the title,
// then previews or saves the pages. The rows are read from the server as the
// pages are laid out, so a long period never sits in memory whole.
class PrintLayout : public QObject {
    Q_OBJECT
public:
    PrintLayout(QObject *parent, const QString &name, Dataset *query);

    BandReport QuickRep1;

    // Lays out every page.
    QList<ReportPage> Prepare();
    // The preview, fitted to the page or to its width: the first page shows
    // as soon as it is laid out, the rest follow while it is read.
    void Preview(QWidget *parent, bool fitWidth = false);
    // Saves the pages as a PDF, whole or not at all; false, with the reason
    // in `error`, when the file cannot be written.
    bool SavePdf(const QString &path, int *pages = nullptr, QString *error = nullptr);
    // The name a saved PDF is proposed under.
    virtual QString FileName() const = 0;

protected:
    Dataset *query() const { return query_; }
    // Rows the layout leaves out, as a dataset's filter would (empty: none).
    void setRowFilter(QueryRows::Filter filter) { filter_ = std::move(filter); }
    // What the preview's window and the PDF are titled.
    virtual QString DocumentTitle() const = 0;

private:
    std::unique_ptr<RowSource> openRows() const;

    Dataset *query_;
    QueryRows::Filter filter_;
};
