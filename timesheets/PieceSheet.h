#pragma once

#include "ShiftSheet.h"

// The monthly time sheet per worker in its four modes: 9 piece-rate (shift
// rows, output money), 14 maintenance works and 15 average piece-rate works
// (works-based rows, a line per worker and day/night mark), 17 general (all
// rows, output and works money together).
namespace PieceSheet {
bool isMode(int mode);
QString caption(int mode);
// The name column's width at the opening (the day columns of a short month add to it).
int nameWidth(int mode);
bool showsNight(int mode);     // the "дн."/"ноч." column
bool showsPerHour(int mode);   // "Час (р.)"

// The mode's query and its month parameters.
QString sql(int mode);
void setMonth(Dataset *query, int mode, int month, int year);

// The four totals under the sheet: piece-rate, maintenance works, average
// piece-rate works, and all money (a missing part counts 0).
struct Totals {
    QVariant piece;
    QVariant maintenance;
    QVariant average;
    QVariant all;
};
Totals totals(int month, int year);

// The sheet's workbook: the title, the heading, one line per record of `rows` (open).
void fillWorkbook(ExcelLink &excel, Dataset *rows, int mode, const QString &title, const Progress &progress = {});
} // namespace PieceSheet
