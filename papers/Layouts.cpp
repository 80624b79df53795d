/*
 * Builds the period reports' print layouts and filters their lines by product kind. Each TForm
 * constructor looks up its report description by name, hands it to TReportLayout, and stores
 * itself in a global pointer. The TReportLayout constructor sets up the banded report from the
 * description: portrait page, groups, detail cells and a page-number footer. SetPeriod then binds
 * the statement to [from, to), installs the kind filter, and derives the title and file name;
 * until it runs both stay empty.
 */
#include "Layouts.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Pricing.h"
#include "Unit6.h"

// Each constructor overwrites its pointer with the newest instance, and nothing here clears it.
TForm16 *Form16 = nullptr;
TForm17 *Form17 = nullptr;
TForm20 *Form20 = nullptr;
TForm21 *Form21 = nullptr;

// Kind 1 keeps lines whose naimen is 0 and kind 2 those whose naimen is 1; the null check matters
// because a null QVariant reads as 0 and would otherwise pass as a finished product under kind 1.
bool InProductKind(const QVariant &naimen, int kind)
{
    if (kind != 1 && kind != 2)
        return true;
    return !naimen.isNull() && naimen.toInt() == (kind == 1 ? 0 : 1);
}

void ApplyProductKind(Dataset *rows, int kind)
{
    // The filter is installed for every kind but switched on only for kinds 1 and 2, where
    // InProductKind can reject a row.
    rows->setFilter([kind](const Dataset &ds, int row) { return InProductKind(ds.rowValue(row, QStringLiteral("naimen")), kind); });
    rows->setFiltered(kind == 1 || kind == 2);
}

QueryRows::Filter ProductKindFilter(int kind)
{
    // An empty filter lets streamed rows through unfiltered.
    if (kind != 1 && kind != 2)
        return {};
    return [kind](const RowSource &rows) {
        return InProductKind(rows.data(rows.fieldIndex(QStringLiteral("naimen")), ValueRole), kind);
    };
}

QString ReportTitle(const QString &text, const QDate &from, const QDate &to)
{
    // "по" names the last day the report covers, as its file name does: the
    // period's end itself is not in it.
    return text + DateToStr(from) + QStringLiteral(" по ") + DateToStr(to.addDays(-1));
}

QPair<QDate, QDate> PreviousMonth(const QDate &today)
{
    // Any day of a month gives the first of the previous month and the first of this one; the
    // second is the exclusive end that SetPeriod and ReportTitle expect.
    const QDate first(today.year(), today.month(), 1);
    return {first.addMonths(-1), first};
}

TReportLayout::TReportLayout(QObject *parent, const QString &name, const ReportDescription &description)
    : PrintLayout(parent, name, &DataModule6->ADO_DB), Description(description)
{
    QuickRep1.orientation = QPageLayout::Portrait;
    QuickRep1.margin = 10;
    QuickRep1.groups = description.groups;
    QuickRep1.detail.height = description.detailHeight;
    QuickRep1.detail.cells = DetailCells(description.columns, description.detailFont);
    ReportCell page = ReportCell::pageNumber(176, 12, Qt::AlignRight);
    page.font.setPointSize(9);
    QuickRep1.pageFooter.height = 5;
    QuickRep1.pageFooter.cells = {page};
}

void SetPeriod(Dataset *query, const QDate &from, const QDate &to)
{
    // The query is only closed, not reopened, so the caller must open it again to read the new
    // period.
    query->close();
    query->setParams({{QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
}

void TReportLayout::SetPeriod(const QDate &from, const QDate &to, int kind)
{
    setStatement(Description.sql, {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
    setRowFilter(ProductKindFilter(kind));
    QRLabel1 = ReportTitle(Description.title, from, to);
    QuickRep1.title = QRLabel1;
    // The file name keeps the title's text before " за период", then the ISO dates of `from` and
    // of the last day included; with `to` on the first of next month, that is the month's last
    // day.
    fileName_ = FileNameOf(Description.title.trimmed().section(QStringLiteral(" за период"), 0, 0) + QLatin1Char(' ') +
                           from.toString(Qt::ISODate) + QStringLiteral(" - ") + to.addDays(-1).toString(Qt::ISODate));
}

TForm16::TForm16(QObject *parent) : TReportLayout(parent, QStringLiteral("Form16"), *FindReport(QStringLiteral("workers")))
{
    Form16 = this;
}

TForm17::TForm17(QObject *parent) : TReportLayout(parent, QStringLiteral("Form17"), *FindReport(QStringLiteral("products")))
{
    Form17 = this;
}

TForm20::TForm20(QObject *parent)
    : TReportLayout(parent, QStringLiteral("Form20"), *FindReport(QStringLiteral("workers-detail")))
{
    Form20 = this;
}

TForm21::TForm21(QObject *parent)
    : TReportLayout(parent, QStringLiteral("Form21"), *FindReport(QStringLiteral("products-detail")))
{
    Form21 = this;
}
