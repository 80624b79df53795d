#pragma once

#include "Progress.h"
#include "Sheet.h"

#include <QFont>
#include <QList>
#include <QString>
#include <functional>

class ExcelLink;
class RowSource;

// A period report, stated once and registered in Reports(): the name
// tabel-batch and the reports screen call it by, its title (the period
// follows it), its statement over the period [:from, :to), the columns its
// detail band prints, and the bands around them. Adding a report is adding
// one description here (and a button on the reports screen that opens it).
struct ReportDescription {
    QString name;
    QString title;
    QString sql;
    QList<SheetColumn> columns;
    QFont detailFont;
    double detailHeight = 4.2;
    // The groups, outer first: the report's header (its title cell prints the
    // layout's title) and footer, then its groups.
    QList<ReportGroup> groups;
};

// The printed colour text: " (грунт)" for 1, " (RAL: N)" above 1, a blank otherwise.
QString ColourPrintText(int colour);
// The exported operation text: the kind name with " (грунт)" or " (цвет: N)".
QString ColourExportText(const QString &kind, int colour);

// The printed period reports, in the order of the reports screen's buttons.
const QList<ReportDescription> &Reports();
// A report by its name; null for a name no report has.
const ReportDescription *FindReport(const QString &name);

// A period's spreadsheet, stated once: its name, its statement over the
// period, and the columns it writes (row 1 their titles).
struct PeriodExport {
    QString name;
    QString sql;
    QList<SheetColumn> columns;
};
// The by-products spreadsheet of the reports screen ("Excel").
const PeriodExport &ProductsExport();
// A period spreadsheet: the titles in row 1, a row per row of `rows` from
// row 2; `total` for the progress (0: not known). Answers the rows written.
int FillPeriodWorkbook(ExcelLink &excel, const PeriodExport &sheet, RowSource &rows, int total,
                       const Progress &progress = {});
