#pragma once

#include "BandReport.h"
#include "DatasetModel.h"

#include <QObject>

class Dataset;

// A print layout: a query and the banded report laid out from its rows. It is
// never shown itself; its owner sets the query's parameters and the title,
// then previews or saves the pages.
class PrintLayout : public QObject {
    Q_OBJECT
public:
    PrintLayout(QObject *parent, const QString &name, Dataset *query);

    BandReport QuickRep1;

    // Opens the query anew and lays out the pages; the query stays open.
    QList<ReportPage> Prepare();
    // The preview, fitted to the page or to its width; the query is closed afterwards.
    void Preview(QWidget *parent, bool fitWidth = false);
    // Saves the pages as a PDF, whole or not at all; false, with the reason
    // in `error`, when the file cannot be written.
    bool SavePdf(const QString &path, int *pages = nullptr, QString *error = nullptr);

protected:
    Dataset *query() const { return query_; }
    // What the preview's window and the PDF are titled.
    virtual QString DocumentTitle() const = 0;

private:
    Dataset *query_;
    DatasetModel model_;
};
