#include "PrintLayout.h"

#include "Dataset.h"
#include "ReportPreview.h"

PrintLayout::PrintLayout(QObject *parent, const QString &name, Dataset *query) : QObject(parent), query_(query)
{
    setObjectName(name);
    query_->setParent(this);
}

std::unique_ptr<RowSource> PrintLayout::openRows() const
{
    return std::make_unique<QueryRows>(query_->connection(), query_->params(), filter_);
}

QList<ReportPage> PrintLayout::Prepare()
{
    return QuickRep1.prepare(*openRows());
}

void PrintLayout::Preview(QWidget *parent, bool fitWidth)
{
    const std::unique_ptr<RowSource> rows = openRows();
    ReportPreview preview(QuickRep1, DocumentTitle(), FileName(), parent);
    if (fitWidth)
        preview.fitWidth();
    else
        preview.fitPage();
    preview.run(*rows);
}

bool PrintLayout::SavePdf(const QString &path, int *pages, QString *error)
{
    return QuickRep1.writePdf(*openRows(), path, DocumentTitle(), error, pages);
}
