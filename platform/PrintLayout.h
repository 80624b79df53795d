#pragma once

#include "BandReport.h"
#include "QueryRows.h"

#include <QObject>
#include <memory>

class Connection;

// A print layout: a statement and the banded report laid out from its rows.
// It is never shown itself; its owner sets the statement's values and the
// title, then previews or saves the pages. The rows are read from the server as the
// pages are laid out, so a long period never sits in memory whole.
class PrintLayout : public QObject {
    Q_OBJECT
public:
    PrintLayout(QObject *parent, const QString &name, Connection *connection);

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
    // The statement the pages are read from, with those of `values` it names.
    void setStatement(const QString &sql, const Binds &values);
    // Rows the layout leaves out, as a dataset's filter would (empty: none).
    void setRowFilter(QueryRows::Filter filter) { filter_ = std::move(filter); }
    // What the preview's window and the PDF are titled.
    virtual QString DocumentTitle() const = 0;

private:
    std::unique_ptr<RowSource> openRows() const;

    Connection *connection_;
    Params statement_;
    QueryRows::Filter filter_;
};
