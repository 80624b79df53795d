#include "PrintLayout.h"

#include "Dataset.h"

PrintLayout::PrintLayout(QObject *parent, const QString &name, Dataset *query) : QObject(parent), query_(query)
{
    setObjectName(name);
    query_->setParent(this);
    model_.setDataset(query_);
}

QList<ReportPage> PrintLayout::Prepare()
{
    query_->close();
    query_->open();
    return QuickRep1.prepare(&model_);
}

void PrintLayout::Preview(QWidget *parent, bool fitWidth)
{
    const QList<ReportPage> pages = Prepare();
    QuickRep1.preview(pages, parent, DocumentTitle(), fitWidth);
    query_->close();
}

bool PrintLayout::SavePdf(const QString &path, int *pages, QString *error)
{
    query_->close();
    query_->open();
    ModelRows rows(&model_);
    const bool saved = QuickRep1.writePdf(rows, path, DocumentTitle(), error, pages);
    query_->close();
    return saved;
}
