#pragma once

#include "Months.h"
#include "Progress.h"
#include "Sheet.h"
#include "SqlText.h"

#include <QList>
#include <QString>
#include <QVariant>

class Dataset;
class ExcelLink;
class RowSource;

// A month sheet, stated once and registered in MonthSheets(): the name
// tabel-batch calls it by (with its mode or works kind, when it has several),
// the screen's caption, its statement over the month (:from and :to, the
// first days of the month and of the next; :month and :year), and its
// columns: the grid's, the printed page's and the spreadsheet's.
struct MonthSheet {
    QString name;
    int variant = 0; // the mode (9, 14, 15, 17) or the works kind (7777, 7778); 0 when it has one form
    // How tabel-batch chooses among the forms: the option and what it names.
    QString variantOption;
    QString variantWhat;
    QString caption;
    QString sql;
    QList<SheetColumn> columns;
    // A sheet grouped by nomenclature group: its rows by `groupKey`, each
    // group headed by `groupName` and closed by "ИТОГО:" with the sums of the
    // `sums` columns; `heading` titles the groups' column.
    QString groupKey;
    QString groupName;
    QString heading;
    QStringList sums;

    bool grouped() const { return !groupKey.isEmpty(); }
    // The grid's position of a field; -1 when the grid has no such column.
    int gridColumn(const QString &field) const;
};

const QList<MonthSheet> &MonthSheets();
// What a month's workbook of the sheet is called: "Общий табель ЗП 2026-11".
QString SheetDocumentName(const MonthSheet &sheet, int month, int year);
// A sheet by name and variant; null when there is none.
const MonthSheet *FindSheet(const QString &name, int variant = 0);


// The sheet's workbook: the title in row 1, the columns' titles in row 2, and
// from row 3 one row per row of `rows` (with the groups' headings and totals
// and the grand total of a grouped sheet). `total` is how many rows there
// are, for the progress (0 when it is not known); answers how many were written.
int FillSheetWorkbook(ExcelLink &excel, const MonthSheet &sheet, RowSource &rows, int total, const QString &title,
                      const Progress &progress = {});

// The four totals under the piece-rate sheets: piece-rate, maintenance works,
// average piece-rate works, and all money (a missing part counts 0).
struct PieceTotals {
    QVariant piece;
    QVariant maintenance;
    QVariant average;
    QVariant all;
};
PieceTotals PieceSheetTotals(int month, int year);
