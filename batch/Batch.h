#pragma once

#include <QStringList>

class QTextStream;

// tabel-batch: the month-end commands without a window, through the same
// functions as the screens. Answers the exit code: 0 done, 1 refused or
// failed (the reason on `err`), 2 a usage error.
int RunBatch(const QStringList &args, QTextStream &out, QTextStream &err, bool terminal);

// The usage text, in Russian.
QString BatchUsage();
