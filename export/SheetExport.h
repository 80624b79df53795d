#pragma once

#include "Progress.h"
#include "Sheet.h"

class ExcelLink;
class RowSource;

// A sheet's rows written into a workbook from its column list: each column
// with a spreadsheet column gets its title and its values there. Formatted
// writes fit the columns, bold the titles and keep text columns as text.
void WriteTitles(ExcelLink &excel, const QList<SheetColumn> &columns, int row, bool formatted);
// One spreadsheet row for the current row of `rows`, in `row`.
void WriteRow(ExcelLink &excel, const QList<SheetColumn> &columns, const RowSource &rows, int row, bool formatted);
// One spreadsheet row per row of `rows`, from `firstRow` on; answers the row after the last.
int WriteRows(ExcelLink &excel, const QList<SheetColumn> &columns, RowSource &rows, int firstRow, bool formatted,
              int total, const Progress &progress = {});
// The workbook's page for a sheet of these columns: the first `headerRows`
// rows stay in view and head every printed page; amounts (a mask with
// decimals) show two decimals with grouped digits, day and hour columns whole
// numbers; a sheet of more than six columns, or with long texts, prints
// landscape, one page wide.
void LayOutWorkbookSheet(ExcelLink &excel, const QList<SheetColumn> &columns, int headerRows);
// What a column shows for the current row: its field's text (with its mask) or its computed value's.
QString ColumnText(const SheetColumn &column, const RowSource &rows);
