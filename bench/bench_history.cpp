// Prints how the month's commands grow with the history behind the month: the
// database holds one plant's month (the month with the most output); the benchmark
// gives it copies of that month in the months before, up to 1M output rows,
// times each command (each on settled tables, with the pages one run reads
// after a first, uncounted one), goes on to 10M, times them again, and does both once
// more (cut back to 1M, grown to 10M) so that a slow minute of the machine does
// not pass for growth; at the end it removes the copies (--keep leaves them, to
// read the statements' plans over the long history):
//   bench_history <database> <server> [--keep]
#include "Application.h"
#include "BenchSupport.h"
#include "DbError.h"
#include "ExcelLink.h"
#include "Layouts.h"
#include "MonthCheck.h"
#include "OutputRows.h"
#include "QueryRows.h"
#include "ShiftSheet.h"
#include "Sheets.h"
#include "Unit15.h"
#include "Unit6.h"
#include "WorksRows.h"
#include "Months.h"
#include "TimeSheetRows.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
void run(const QString &sql, const Binds &binds = {})
{
    DataModule6->Run(sql, binds);
}

qlonglong outputRows()
{
    return DataModule6->Value(QStringLiteral("select count(*) from accounts_dep.smena")).toLongLong();
}

// Vacuumed and analysed as a plant's old months are, and written out, so
// neither the server's own clean-up nor the writing of millions of changed
// pages runs beside the measurements (a checkpoint needs pg_checkpoint, which
// scripts/bench grants on its own cluster). The indexes are always cleaned:
// when few pages hold dead rows the server may leave their entries, and a
// month's index would then lead to them as often as chance decided.
void settle()
{
    run(QStringLiteral("vacuum (analyze, index_cleanup on) accounts_dep.smena, accounts_dep.fatigue, "
                       "accounts_dep.h_tabel"));
    try {
        run(QStringLiteral("checkpoint"));
    } catch (const DbError &e) {
        fprintf(stderr, "no checkpoint, the figures may carry the writing: %s\n", e.what());
    }
}

// The server's own clean-up runs whenever the commands leave enough dead rows,
// beside the measurements, and its pages count with theirs: while the benchmark
// runs, settle() vacuums the three tables instead.
void autovacuum(bool on)
{
    for (const char *table : {"smena", "fatigue", "h_tabel"})
        run(QStringLiteral("alter table accounts_dep.%1 %2").arg(QLatin1String(table),
                                                                   on ? QStringLiteral("reset (autovacuum_enabled)")
                                                                      : QStringLiteral("set (autovacuum_enabled = false)")));
}

// Removes the output, works and time-sheet rows of the days that stand `compare`
// ("<" or ">=") to `day`.
void deleteDays(const char *compare, const QDate &day)
{
    const Binds binds{{QStringLiteral("f"), day}};
    const QString where = QStringLiteral(" %1 :f").arg(QLatin1String(compare));
    run(QStringLiteral("delete from accounts_dep.smena where data") + where, binds);
    run(QStringLiteral("delete from accounts_dep.fatigue where d_date") + where, binds);
    run(QStringLiteral("delete from accounts_dep.h_tabel where make_date(year, month, 1)") + where, binds);
}

// Removes the history before `from` (the month's first day removes all of it).
void cutHistory(const QDate &from)
{
    deleteDays("<", from);
}

// The month's tables rewritten without the room deleted history left: new
// history would otherwise fill that room, page by page between the month's rows.
void compact()
{
    run(QStringLiteral("vacuum full accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel"));
}

// Copies of the month in the months before it, until the output table has
// about `target` rows; a copy is the month's output, works and time-sheet
// lines moved back by whole months.
void growHistory(const QDate &month, qlonglong target)
{
    const qlonglong perMonth = DataModule6
                                   ->Value(QStringLiteral("select count(*) from accounts_dep.smena where data >= :m and "
                                                          "data < :n"),
                                           {{QStringLiteral("m"), month}, {QStringLiteral("n"), month.addMonths(1)}})
                                   .toLongLong();
    const int have = DataModule6
                         ->Value(QStringLiteral("select count(distinct date_trunc('month', data)) from accounts_dep.smena "
                                                "where data < :m"),
                                 {{QStringLiteral("m"), month}})
                         .toInt();
    const int want = int((target + perMonth - 1) / perMonth) - 1;
    if (want <= have)
        return;
    // The room the month's rebuilds left is closed first, cheaply while the
    // history is short. Otherwise the copies fill it and lie between the month's
    // rows, so the month spread over more pages at 10M than at 1M; a plant's
    // older months lie before its last one instead.
    compact();
    // The history is the plant's past: written before the journal watched.
    setJournal(false);
    // One month at a time, in date order, as a plant writes them: a month's rows
    // lie together in the table instead of interleaved with every other month's.
    for (int k = have + 1; k <= want; ++k) {
        const Binds copy{{QStringLiteral("m"), month}, {QStringLiteral("n"), month.addMonths(1)}, {QStringLiteral("k"), k}};
        run(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                           "time, vvod, ok, prize) select w_id, i_id, o_id, cena, kol_vo, brak, (data - make_interval("
                           "months => :k))::date, smena, color, time, (vvod - make_interval(months => :k))::date, 'ok', "
                           "prize from accounts_dep.smena where data >= :m and data < :n order by data, smena, id"),
            copy);
        run(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, "
                           "price, i_holiday, i_night) select id_nom, id_o, id_p, (d_date - make_interval(months => :k))"
                           "::date, extract(month from d_date - make_interval(months => :k)), extract(year from d_date - "
                           "make_interval(months => :k)), i_smena, cnt, price, i_holiday, i_night from "
                           "accounts_dep.fatigue where d_date >= :m and d_date < :n order by d_date, id"),
            copy);
        run(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, i_type, i_night, id_nom, %1) "
                           "select w_id, smena, extract(month from :m::date - make_interval(months => :k)), extract(year "
                           "from :m::date - make_interval(months => :k)), i_type, i_night, id_nom, %1 from "
                           "accounts_dep.h_tabel where month = extract(month from :m::date) and year = extract(year from "
                           ":m::date)")
                .arg(ForEachDay(QStringLiteral("d%1"), QStringLiteral(", "))),
            {{QStringLiteral("m"), month}, {QStringLiteral("k"), k}});
    }
    setJournal(true);
    settle();
}

struct MonthCommand {
    const char *what;
    int runs;
    std::function<void()> work;
};

// The pages the database's sessions have read so far, from the server's cache
// or from the disk, each session's counts written out first. Unlike a time, the
// machine's speed does not move it.
qlonglong pagesRead()
{
    const QString flush = QStringLiteral("select pg_stat_force_next_flush()");
    DataModule6->Value(flush);
    QueryRows reader(&DataModule6->ADO_DB, StatementParams(flush, {}));
    while (reader.next()) {
    }
    return DataModule6
        ->Value(QStringLiteral("select blks_hit + blks_read from pg_stat_database where datname = current_database()"))
        .toLongLong();
}

struct Measured {
    double ms;
    qlonglong pages; // of one run
};

QList<Measured> measure(const QList<MonthCommand> &commands)
{
    QList<Measured> out;
    for (const MonthCommand &c : commands) {
        // Every command starts on settled tables. Without it, a command read the
        // dead rows that the rebuilds before it left, as many as they happened to
        // leave: the shift sheet read ten times the month's pages after ten shift rebuilds.
        settle();
        // The first run after the statistics changed also reads them back from
        // the catalogue; it is not the command's own reading.
        c.work();
        pagesRead(); // writes out what the settling and that run read, so the count below starts clean
        const qlonglong before = pagesRead();
        c.work();
        const qlonglong pages = pagesRead() - before;
        out << Measured{medianMs(c.runs, c.work), pages};
    }
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: bench_history <database> <server> [--keep]\n");
        return 2;
    }
    connectBench(argv[1], argv[2]);
    autovacuum(false);
    // The month with the most output (the latest of equals): whole in a fresh set, and
    // the only one after a run.
    const QDate month = DataModule6
                            ->Value(QStringLiteral("select date_trunc('month', data)::date from accounts_dep.smena group "
                                                   "by 1 order by count(*) desc, 1 desc limit 1"))
                            .toDate();
    const int m = month.month(), y = month.year();
    // The month alone: rows before it are the benchmark's own history, rows after it are not wanted.
    const Binds bounds{{QStringLiteral("m"), month}, {QStringLiteral("n"), month.addMonths(1)}};
    deleteDays(">=", month.addMonths(1));
    cutHistory(month);
    compact();
    RebuildShifts(m, y);
    RebuildWorks(m, y);

    // The month's busiest day, and a worker of it.
    const QVector<QVariant> busiest =
        DataModule6
            ->Rows(QStringLiteral("select data, min(w_id) from accounts_dep.smena where data >= :m and data < :n "
                                  "group by data order by count(*) desc limit 1"),
                   bounds)
            .rows.value(0);
    const QDate day = busiest.value(0).toDate();
    const int worker = busiest.value(1).toInt();
    const QVector<QVariant> op =
        DataModule6->Rows(QStringLiteral("select id, i_id from accounts_dep.oper where id > 7779 order by id limit 1"))
            .rows.value(0);
    QTemporaryDir dir;
    int colour = 200000;
    const QList<MonthCommand> commands{
        {"register, a day's four shift lists", 9,
         [&] {
             for (int s = 1; s <= 4; ++s) {
                 Dataset *list = DataModule6->ShiftList(s);
                 list->setParam(QStringLiteral("DATA"), day);
                 list->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
                 list->reopen();
             }
         }},
        {"save of an output row with its roll-up", 41,
         [&] {
             OutputRow row;
             row.workerId = worker;
             row.productId = op.value(1).toInt();
             row.operId = op.value(0).toInt();
             row.price = 10;
             row.quantity = 1;
             row.day = day;
             row.shift = 2;
             row.colour = ++colour;
             row.hours = 0;
             row.entered = day;
             const int id = SaveOutputRow(0, row);
             DeleteOutputRow(id);
         }},
        {"shift rebuild", 9, [&] { RebuildShifts(m, y); }},
        {"works rebuild", 5, [&] { RebuildWorks(m, y); }},
        {"average piece-rate prices", 5, [&] { ComputeAveragePrices(m, y); }},
        {"month check", 5, [&] { CheckMonth(m, y); }},
        {"sheets' difference line", 9, [&] { SheetDifferences(m, y); }},
        {"shift sheet to PDF", 3,
         [&] {
             TForm15 layout;
             layout.SetMonth(m, y);
             layout.SavePdf(dir.filePath(QStringLiteral("sheet.pdf")));
         }},
        {"products report to PDF", 5,
         [&] {
             TReportLayout layout(nullptr, QStringLiteral("products"), *FindReport(QStringLiteral("products")));
             layout.SetPeriod(month, month.addMonths(1), 0);
             layout.SavePdf(dir.filePath(QStringLiteral("products.pdf")));
         }},
        {"workers report to PDF", 3,
         [&] {
             TReportLayout layout(nullptr, QStringLiteral("workers"), *FindReport(QStringLiteral("workers")));
             layout.SetPeriod(month, month.addMonths(1), 0);
             layout.SavePdf(dir.filePath(QStringLiteral("workers.pdf")));
         }},
        {"payroll export", 5,
         [&] {
             const MonthSheet &sheet = *FindSheet(QStringLiteral("payroll"));
             QueryRows rows(&DataModule6->ADO_DB, StatementParams(sheet.sql, MonthBinds(m, y)));
             ExcelLink excel;
             excel.openInMemory();
             FillSheetWorkbook(excel, sheet, rows, 0, QStringLiteral("bench"));
             ExcelLink::save(excel.workbook(), dir.filePath(QStringLiteral("payroll.xlsx")));
         }},
    };

    growHistory(month, 1000000);
    const qlonglong small = outputRows();
    const QDate horizon = DataModule6->Value(QStringLiteral("select min(data) from accounts_dep.smena")).toDate();
    const QList<Measured> small1 = measure(commands);
    growHistory(month, 10000000);
    const qlonglong large = outputRows();
    const QList<Measured> large1 = measure(commands);
    cutHistory(horizon);
    compact();
    settle();
    const QList<Measured> small2 = measure(commands);
    growHistory(month, 10000000);
    const QList<Measured> large2 = measure(commands);
    printf("month %s; history: %lld and %lld output rows\n", qPrintable(month.toString(QStringLiteral("yyyy-MM"))), small,
           large);
    for (int i = 0; i < commands.size(); ++i)
        printf("%s: %.1f and %.1f ms, then %.1f and %.1f ms; %.2fx; pages read %lld and %lld, then %lld and %lld; "
               "%.2fx\n",
               commands[i].what, small1[i].ms, small2[i].ms, large1[i].ms, large2[i].ms,
               (large1[i].ms + large2[i].ms) / (small1[i].ms + small2[i].ms), small1[i].pages, small2[i].pages,
               large1[i].pages, large2[i].pages,
               double(large1[i].pages + large2[i].pages) / double(qMax<qlonglong>(1, small1[i].pages + small2[i].pages)));
    autovacuum(true);
    if (argc > 3 && QByteArray(argv[3]) == "--keep")
        return 0;
    cutHistory(month);
    compact();
    return 0;
}
