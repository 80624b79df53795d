/*
 * Each output opens a fresh QueryRows from the stored statement and row filter, so every Prepare,
 * Preview or SavePdf call runs the statement again, and setStatement must come before any of them.
 */
#include "PrintLayout.h"

#include "ReportPreview.h"

PrintLayout::PrintLayout(QObject *parent, const QString &name, Connection *connection)
    : QObject(parent), connection_(connection)
{
    setObjectName(name);
}

void PrintLayout::setStatement(const QString &sql, const Binds &values)
{
    statement_ = StatementParams(sql, values);
}

std::unique_ptr<RowSource> PrintLayout::openRows() const
{
    return std::make_unique<QueryRows>(connection_, statement_, filter_);
}

QList<ReportPage> PrintLayout::Prepare()
{
    return QuickRep1.prepare(*openRows());
}

void PrintLayout::Preview(QWidget *parent, bool fitWidth)
{
    // The rows are kept in this scope so they outlive run(), which reads them from another thread.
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
