// Prints how long the period reports and the payroll sheet take on a month,
// next to their limits: the statement's server time (ours and the one it
// replaced) and QPdfWriter drawing the same pages bare; the time to the first
// page a preview shows; and the peak memory of a report written to PDF over
// one month and over two (each in a process of its own):
//   bench_reports <database> <server> <first month, yyyy-mm> [report ...]
//   bench_reports <database> <server> <first month> --year   (the reports and the payroll over twelve months)
//   bench_reports --peak <database> <server> <report|payroll> <from> <to>   (prints pages, peak MB, ms)
#include "Application.h"
#include "BenchSupport.h"
#include "ExcelLink.h"
#include "Layouts.h"
#include "QueryRows.h"
#include "ReferenceStatements.h"
#include "Sheets.h"
#include "Unit6.h"
#include "Months.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// The server's own time for a statement over the period, planning it and
// running it: EXPLAIN ANALYZE runs it whole and sends no rows.
double serverMs(const QString &sql, const QDate &from, const QDate &to)
{
    const StatementResult r = DataModule6->Rows(QStringLiteral("explain (analyze, timing off, summary on) ") + sql,
                                                {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
    static const QRegularExpression time(QStringLiteral("(Planning|Execution) Time: ([0-9.]+) ms"));
    double ms = 0;
    for (const auto &row : r.rows) {
        const auto m = time.match(row.value(0).toString());
        if (m.hasMatch())
            ms += m.captured(2).toDouble();
    }
    return ms;
}

// Peak resident memory of this process so far, in MB.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toDouble() / 1024;
}

// One report's PDF over the period, or (as "payroll") the payroll workbook
// of each month of it: pages or lines, peak memory, and the time the work took.
int peak(char **argv)
{
    connectBench(argv[2], argv[3]);
    const QString name = QString::fromLocal8Bit(argv[4]);
    const QDate from = QDate::fromString(QString::fromLatin1(argv[5]), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromLatin1(argv[6]), Qt::ISODate);
    QTemporaryDir dir;
    int made = 0;
    QElapsedTimer clock;
    clock.start();
    if (name == QLatin1String("payroll")) {
        const MonthSheet &sheet = *FindSheet(name);
        for (QDate month = from; month < to; month = month.addMonths(1)) {
            QueryRows rows(&DataModule6->ADO_DB, StatementParams(sheet.sql, MonthBinds(month.month(), month.year())));
            ExcelLink excel;
            excel.openInMemory();
            made += FillSheetWorkbook(excel, sheet, rows, 0, QStringLiteral("bench"));
            if (!ExcelLink::save(excel.workbook(), dir.filePath(QStringLiteral("payroll.xlsx"))))
                return 1;
        }
    } else {
        TReportLayout layout(nullptr, name, *FindReport(name));
        layout.SetPeriod(from, to, 0);
        if (!layout.SavePdf(dir.filePath(QStringLiteral("report.pdf")), &made))
            return 1;
    }
    printf("%d %.1f %.0f\n", made, peakMb(), clock.nsecsElapsed() / 1e6);
    return 0;
}

void reportLine(const QString &name, const QDate &from, const QDate &to)
{
    TReportLayout layout(nullptr, name, *FindReport(name));
    layout.SetPeriod(from, to, 0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    const QList<ReportPage> laidOut = layout.Prepare();
    // The same pages drawn by QPdfWriter alone.
    auto drawBare = [&] {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setPageLayout(QPageLayout(QPageSize(layout.QuickRep1.pageSize), layout.QuickRep1.orientation, QMarginsF()));
        writer.setResolution(300);
        QPainter painter(&writer);
        for (int p = 0; p < laidOut.size(); ++p) {
            if (p > 0)
                writer.newPage();
            layout.QuickRep1.paint(painter, laidOut[p]);
        }
    };
    // Runs side by side, so a slow moment of the machine falls on both; a short
    // report runs more often, as a moment of the machine weighs more on it.
    int pages = 0;
    std::vector<double> whole, bare, ours, replaced, layoutOnly;
    QElapsedTimer running;
    running.start();
    for (int i = 0; i < 15 && (i < 5 || running.elapsed() < 20000); ++i) {
        whole.push_back(medianMs(1, [&] { layout.SavePdf(file, &pages); }));
        bare.push_back(medianMs(1, drawBare));
        ours.push_back(serverMs(FindReport(name)->sql, from, to));
        replaced.push_back(serverMs(ReferenceStatement(name), from, to));
        layoutOnly.push_back(medianMs(1, [&] { layout.Prepare(); }));
    }
    const double wholeMs = median(whole), bareMs = median(bare), oursMs = median(ours), replacedMs = median(replaced);

    // What a preview waits for before its first page: the rows' first, and one page laid out.
    struct FirstPage {};
    const double first = medianMs(5, [&] {
        QueryRows rows(&DataModule6->ADO_DB, StatementParams(FindReport(name)->sql,
                                                              {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}}));
        try {
            layout.QuickRep1.layOut(rows, [](ReportPage &&) { throw FirstPage{}; });
        } catch (const FirstPage &) {
        }
    });

    const double limit = oursMs + bareMs;
    printf("%s: %d pages, whole %.0f ms; limit %.0f ms (statement %.0f ms + drawing bare %.0f ms); whole / limit = %.2f\n",
           qPrintable(name), pages, wholeMs, limit, oursMs, bareMs, wholeMs / limit);
    printf("  statement on the server: ours %.1f ms, the one it replaced %.1f ms (%.1fx); rows read and laid out "
           "without drawing %.0f ms; first page after %.0f ms\n",
           oursMs, replacedMs, replacedMs / oursMs, median(layoutOnly), first);
}

void payrollLine(const QDate &from)
{
    const MonthSheet &sheet = *FindSheet(QStringLiteral("payroll"));
    QTemporaryDir dir;
    int lines = 0;
    const double whole = medianMs(5, [&] {
        QueryRows rows(&DataModule6->ADO_DB, StatementParams(sheet.sql, MonthBinds(from.month(), from.year())));
        ExcelLink excel;
        excel.openInMemory();
        lines = FillSheetWorkbook(excel, sheet, rows, 0, QStringLiteral("bench"));
        ExcelLink::save(excel.workbook(), dir.filePath(QStringLiteral("payroll.xlsx")));
    });
    std::vector<double> ours, replaced;
    for (int i = 0; i < 5; ++i) {
        ours.push_back(serverMs(sheet.sql, from, from.addMonths(1)));
        replaced.push_back(serverMs(ReferenceStatement(QStringLiteral("payroll")), from, from.addMonths(1)));
    }
    printf("payroll sheet (xlsx): %d lines, whole %.0f ms; statement on the server: ours %.1f ms, the one it replaced "
           "%.1f ms (%.1fx)\n",
           lines, whole, median(ours), median(replaced), median(replaced) / median(ours));
}

// A report's PDF (or the payroll workbooks) in a process of its own: its
// pages (lines), its peak memory in MB and its time in ms.
struct Peak {
    int made = 0;
    double mb = 0;
    double ms = 0;
};
Peak peakOf(const QString &self, const QStringList &connection, const QString &name, const QDate &from, const QDate &to)
{
    QProcess p;
    p.start(self, QStringList{QStringLiteral("--peak")} + connection +
                      QStringList{name, from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    p.waitForFinished(600000);
    const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    return {out.value(0).toInt(), out.value(1).toDouble(), out.value(2).toDouble()};
}

// The four reports and the payroll export over twelve months against one
// month: peak memory and time, each run in a process of its own (the best of 3).
void yearLines(const QStringList &connection, const QDate &from)
{
    for (const QString &name : {QStringLiteral("workers"), QStringLiteral("workers-detail"), QStringLiteral("products"),
                                QStringLiteral("products-detail"), QStringLiteral("payroll")}) {
        Peak month, year;
        for (int run = 0; run < 3; ++run) {
            const Peak m = peakOf(QCoreApplication::applicationFilePath(), connection, name, from, from.addMonths(1));
            const Peak y = peakOf(QCoreApplication::applicationFilePath(), connection, name, from, from.addMonths(12));
            if (run == 0 || m.ms < month.ms)
                month = m;
            if (run == 0 || y.ms < year.ms)
                year = y;
        }
        printf("year: %s: a month %.0f ms, %.0f MB (%d); twelve months %.0f ms, %.0f MB (%d); time %.1fx, memory %.2fx\n",
               qPrintable(name), month.ms, month.mb, month.made, year.ms, year.mb, year.made, year.ms / month.ms,
               year.mb / month.mb);
    }
}
} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    if (argc == 7 && qstrcmp(argv[1], "--peak") == 0)
        return peak(argv);
    if (argc < 4) {
        fprintf(stderr, "usage: bench_reports <database> <server> <first month, yyyy-mm>\n");
        return 2;
    }
    connectBench(argv[1], argv[2]);
    const QDate from = QDate::fromString(QString::fromLatin1(argv[3]) + QStringLiteral("-01"), Qt::ISODate);
    const qlonglong rows = DataModule6
                               ->Value(QStringLiteral("select count(*) from accounts_dep.smena where data >= :from and "
                                                      "data < :to"),
                                       {{QStringLiteral("from"), from}, {QStringLiteral("to"), from.addMonths(1)}})
                               .toLongLong();
    const qlonglong workers = DataModule6
                                  ->Value(QStringLiteral("select count(distinct w_id) from accounts_dep.smena where data "
                                                         ">= :from and data < :to"),
                                          {{QStringLiteral("from"), from}, {QStringLiteral("to"), from.addMonths(1)}})
                                  .toLongLong();
    printf("month %s: %lld output rows of %lld workers\n", qPrintable(from.toString(QStringLiteral("yyyy-MM"))), rows,
           workers);
    QStringList only;
    for (int i = 4; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    if (only == QStringList{QStringLiteral("--year")}) {
        yearLines({QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])}, from);
        return 0;
    }
    for (const QString &name : {QStringLiteral("workers"), QStringLiteral("workers-detail"), QStringLiteral("products"),
                                QStringLiteral("products-detail")})
        if (only.isEmpty() || only.contains(name))
            reportLine(name, from, from.addMonths(1));
    if (!only.isEmpty())
        return 0;
    payrollLine(from);
    const QStringList connection{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    for (int months : {1, 2}) {
        const Peak p = peakOf(QCoreApplication::applicationFilePath(), connection, QStringLiteral("workers-detail"), from,
                              from.addMonths(months));
        printf("peak memory, detailed report by workers over %d month(s) to PDF: %.0f MB (%d pages)\n", months, p.mb,
               p.made);
    }
    return 0;
}
