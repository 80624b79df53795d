#pragma once

#include <QString>

// A report's (or the payroll sheet's) statement as it was before it was made
// set-based, over [:from, :to): "workers", "workers-detail", "products",
// "products-detail", "payroll"; empty for another name.
QString ReferenceStatement(const QString &name);
