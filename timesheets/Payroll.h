#pragma once

#include "ShiftSheet.h"

// The payroll sheet (money per worker and nomenclature group, with and
// without the regional coefficient) and the works sheet by nomenclature
// groups (kind 7777 or 7778): their month queries and their workbooks.
namespace Payroll {
QString sql();
void setMonth(Dataset *query, int month, int year);
void fillWorkbook(ExcelLink &excel, Dataset *rows, const QString &title, const Progress &progress = {});
} // namespace Payroll

namespace GroupSheet {
QString sql(int kind);
QString caption(int kind);
void setMonth(Dataset *query, int month, int year);
void fillWorkbook(ExcelLink &excel, Dataset *rows, int kind, const QString &title, const Progress &progress = {});
} // namespace GroupSheet
