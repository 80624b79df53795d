/*
 * Writes report columns into sheet 1 of an ExcelLink workbook. LayOutWorkbookSheet sets each
 * column's number format and the header and print setup. WriteTitles puts every column's title in
 * one row. WriteRows advances a RowSource with next() and calls WriteRow for each current row.
 * Every cell goes through the local write helper, and ColumnText turns a column of the current row
 * into trimmed display text. A column whose spreadsheet column is zero or below is skipped
 * everywhere.
 */
#include "SheetExport.h"

#include "ExcelLink.h"
#include "Format.h"
#include "RowSource.h"

#include <QRegularExpression>

namespace {
// The sheet is always 1, and the plain ExcelWriteCell path drops asText, bold and fitted, so those
// flags only take effect when `formatted` is true.
void write(ExcelLink &excel, int column, int row, const QString &text, bool formatted, bool asText, bool bold,
           bool fitted = true)
{
    if (formatted)
        excel.ExcelWriteCellFormatted(1, column, row, text, asText, fitted, bold);
    else
        excel.ExcelWriteCell(1, column, row, text);
}

// The current row as the engine's expressions read it.
ReportRow rowOf(const RowSource &rows)
{
    // Copies every field's ValueRole value of the current row, in field order, so a computed
    // column's expression can read them by index; the copy is rebuilt on each call.
    ReportRow row;
    const int n = int(rows.fields().size());
    row.values.resize(n);
    for (int f = 0; f < n; ++f)
        row.values[f] = rows.data(f, ValueRole);
    return row;
}
} // namespace

QString ColumnText(const SheetColumn &column, const RowSource &rows)
{
    QVariant value;
    // A column with a computed value takes precedence over its field; the field is otherwise
    // looked up by name on every call.
    if (column.value) {
        const ReportRow row = rowOf(rows);
        value = column.value(ReportContext(&rows, &row));
    } else {
        value = rows.data(rows.fieldIndex(column.field), ValueRole);
    }
    // Names come trimmed: blanks at a name's end are nothing a sheet should keep.
    return displayText(value, column.mask).trimmed();
}

void LayOutWorkbookSheet(ExcelLink &excel, const QList<SheetColumn> &columns, int headerRows)
{
    // Matches a field that is exactly "i_time" or "d" followed by digits; a mask with a decimal
    // point is tested first, so a money mask wins over this.
    static const QRegularExpression hours(QStringLiteral("^(d[0-9]+|i_time)$"));
    // widest is the highest spreadsheet column number, not a count: columns placed at 1, 2 and 9
    // give 9 and so print landscape.
    int widest = 0;
    bool longTexts = false;
    for (const SheetColumn &c : columns) {
        if (c.sheetColumn <= 0)
            continue;
        widest = qMax(widest, c.sheetColumn);
        longTexts = longTexts || !c.fitted;
        if (c.mask.contains(QLatin1Char('.')))
            excel.ExcelSetColumnFormat(1, c.sheetColumn, QStringLiteral("#,##0.00"));
        else if (hours.match(c.field).hasMatch())
            excel.ExcelSetColumnFormat(1, c.sheetColumn, QStringLiteral("0"));
    }
    excel.ExcelSetHeader(1, headerRows, widest > 6 || longTexts);
}

void WriteTitles(ExcelLink &excel, const QList<SheetColumn> &columns, int row, bool formatted)
{
    // A title is text, but for the day numbers, which stay numbers.
    for (const SheetColumn &c : columns)
        if (c.sheetColumn > 0)
            write(excel, c.sheetColumn, row, c.sheetTitle, formatted, !ExcelLink::readsAsNumber(c.sheetTitle), true);
}

void WriteRow(ExcelLink &excel, const QList<SheetColumn> &columns, const RowSource &rows, int row, bool formatted)
{
    for (const SheetColumn &c : columns)
        if (c.sheetColumn > 0)
            write(excel, c.sheetColumn, row, ColumnText(c, rows), formatted, c.asText, false, c.fitted);
}

int WriteRows(ExcelLink &excel, const QList<SheetColumn> &columns, RowSource &rows, int firstRow, bool formatted,
              int total, const Progress &progress)
{
    if (progress)
        progress(0, total);
    // Progress is reported once with 0 before any row and then with the number of rows written;
    // with no rows the answer is firstRow itself.
    int row = firstRow;
    while (rows.next()) {
        WriteRow(excel, columns, rows, row, formatted);
        ++row;
        if (progress)
            progress(row - firstRow, total);
    }
    return row;
}
