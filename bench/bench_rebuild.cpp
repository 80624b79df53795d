// Prints how long the shift sheet's rebuild of a month of 500 workers x 3
// shifts x 31 days takes, next to the day-by-day loop it replaces and to the
// bare INSERT ... SELECT run by psql on the same server; and how long the
// month's PDF takes, with its pages:   bench_rebuild <database> <server>
#include "Application.h"
#include "Command.h"
#include "Dataset.h"
#include "Format.h"
#include "ShiftSheet.h"
#include "Unit15.h"
#include "Unit6.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// January 2035 is the month the benchmark fills and then deletes. The SQL in makeMonth, main and
// bareStatementMs repeats the same month as literals, so changing these two constants means
// changing those literals as well.
const int kMonth = 1;
const int kYear = 2035;

// Every statement goes through the single connection DataModule6->ADO_DB, which main opens before
// the first call; callers ignore the returned value.
int run(const QString &sql, const Binds &binds = {})
{
    return Command::run(&DataModule6->ADO_DB, sql, binds);
}

// The month's output: 500 workers, each in every shift every day.
void makeMonth()
{
    // The 500 workers are inserted only while the first of them is absent, so reruns reuse them
    // rather than add another 500.
    run(QStringLiteral("insert into accounts_dep.person (fio) select 'Бенч ' || g from generate_series(1, 500) g "
                       "where not exists (select 1 from accounts_dep.person where fio = 'Бенч 1')"));
    // Empties the month so the insert below leaves exactly the generated rows.
    run(QStringLiteral("delete from accounts_dep.smena where data >= '2035-01-01' and data < '2035-02-01'"));
    // The cross join gives 500 workers x 1 operation x 31 days x 3 shifts = 46,500 rows, with time
    // between 2 and 8. If no operation has id > 7779, it inserts nothing.
    run(QStringLiteral(
        "insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok) "
        "select p.id, o.i_id, o.id, 10, 5, 0, d::date, s, 0, 2 + (p.id + s) % 7, d::date, 'no' "
        "from (select id from accounts_dep.person where fio like 'Бенч %') p, "
        "(select id, i_id from accounts_dep.oper where id > 7779 order by id limit 1) o, "
        "generate_series(date '2035-01-01', date '2035-01-31', interval '1 day') d, generate_series(1, 3) s"));
    // Refreshes the planner's statistics so the timed statements are planned on the new rows.
    run(QStringLiteral("analyze accounts_dep.smena"));
}

// The day-by-day loop the set-based rebuild replaced: per day, per worker and
// shift, an existence test and an insert or update.
void loopRebuild()
{
    // After this delete, the first day a worker and shift appear inserts their row, and each later
    // day updates it.
    run(QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and month=:m and year=:y"),
        {{"m", kMonth}, {"y", kYear}});
    Dataset dt(&DataModule6->ADO_DB, QStringLiteral("dt"));
    dt.setSql(QStringLiteral("select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by "
                             "smena,w_id;"));
    for (int i = 1; i <= 31; ++i) {
        dt.close();
        dt.setParam(QStringLiteral("data"), QDate(kYear, kMonth, i));
        dt.open();
        for (dt.first(); !dt.eof(); dt.next()) {
            Binds key{{"w", dt.intValue(QStringLiteral("w_id"))}, {"s", dt.intValue(QStringLiteral("smena"))},
                      {"m", kMonth}, {"y", kYear}};
            // Each grouped row costs one count query and one write: up to 1,500 a day, 46,500 over
            // the month.
            const int cnt = DataModule6->ControlValue(
                QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where w_id=:w and smena=:s "
                               "and month=:m and year=:y"),
                QStringLiteral("cnt"), key).toInt();
            // The time is appended only after the count, so the count query is bound with just w,
            // s, m and y.
            key << qMakePair(QStringLiteral("t"), QVariant(dt.intValue(QStringLiteral("tim"))));
            // The day number picks the column; day 5 writes d5.
            run(cnt ? QStringLiteral("update accounts_dep.h_tabel set d%1=:t where w_id=:w and smena=:s and month=:m and "
                                     "year=:y").arg(i)
                    : QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) values(:s, :w, :m, "
                                     ":y, :t)").arg(i),
                key);
        }
    }
}

// The same delete and INSERT ... SELECT, run by psql in one transaction: the server's own time.
double bareStatementMs(const QString &database, const QString &server)
{
    // psql gets plain text, so the named parameters are replaced by literals: :m by 1, :y by 2035,
    // and :d1 and :d2 by the month's bounds.
    QString sql = RebuildShiftsSql();
    sql.replace(QStringLiteral(":m"), QString::number(kMonth)).replace(QStringLiteral(":y"), QString::number(kYear));
    sql.replace(QStringLiteral(":d1"), QStringLiteral("'2035-01-01'")).replace(QStringLiteral(":d2"), QStringLiteral("'2035-02-01'"));
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("qmtvrok"));
    psql.setProcessEnvironment(env);
    // -X skips the user's psqlrc, -q keeps output quiet, and -f - reads the script written to
    // stdin.
    psql.start(QStringLiteral("psql"), {"-X", "-q", "-h", server, "-U", "sys", "-d", database, "-f", "-"});
    // With \timing on, psql prints a "Time:" line after each statement, so the summed total covers
    // begin, delete, insert and commit.
    psql.write(QStringLiteral("\\timing on\nbegin;\ndelete from accounts_dep.h_tabel where smena>0 and month=%1 and "
                              "year=%2;\n%3;\ncommit;\n")
                   .arg(kMonth)
                   .arg(kYear)
                   .arg(sql)
                   .toUtf8());
    psql.closeWriteChannel();
    // Waits at most two minutes before reading the output.
    psql.waitForFinished(120000);
    double total = 0;
    static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    for (auto it = time.globalMatch(QString::fromUtf8(psql.readAllStandardOutput())); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

// Sorts the run times and takes the element at size/2. Five runs give the third fastest, and a
// single run gives that run.
template <class F>
double medianMs(int runs, F f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        f();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    // Fewer than two arguments ends with exit code 2.
    if (argc < 3) {
        fprintf(stderr, "usage: bench_rebuild <database> <server>\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString server = QString::fromLocal8Bit(argv[2]);
    // DataModule6 must exist and its connection be open before makeMonth and the timed calls.
    DataModule6 = new TDataModule6;
    DataModule6->ADO_DB.setConnectionString(
        QStringLiteral("DATABASE=%1;SERVER=%2;PORT=5432;UID=sys;PWD=qmtvrok;").arg(database, server));
    DataModule6->ADO_DB.open();
    makeMonth();
    const double rebuild = medianMs(5, [] { RebuildShifts(kMonth, kYear); });
    std::vector<double> bares;
    for (int i = 0; i < 5; ++i)
        bares.push_back(bareStatementMs(database, server));
    std::sort(bares.begin(), bares.end());
    // The third of five sorted times is the median.
    const double bare = bares[2];
    // The slow loop runs once and leaves the sheet as the loop wrote it.
    const double loop = medianMs(1, [] { loopRebuild(); });
    // Rebuilding again means the row count and the PDF come from RebuildShifts' output, not the
    // loop's.
    RebuildShifts(kMonth, kYear);
    const int rows = DataModule6->ControlValue(QStringLiteral("select count(*) as n from accounts_dep.h_tabel where "
                                                              "smena > 0 and month = 1 and year = 2035"),
                                               QStringLiteral("n")).toInt();
    printf("shift sheet rebuild, 500 workers x 3 shifts x 31 days (%d sheet rows): %.1f ms (median of 5)\n", rows, rebuild);
    printf("  bare delete + INSERT ... SELECT in psql: %.1f ms; rebuild / bare = %.2f\n", bare, rebuild / bare);
    printf("  day-by-day loop: %.0f ms; loop / rebuild = %.1f\n", loop, loop / rebuild);

    TForm15 layout;
    QTemporaryDir dir;
    int pages = 0;
    QElapsedTimer clock;
    clock.start();
    // The PDF goes into the temporary directory and is removed with it; pages receives the page
    // count.
    layout.SavePdf(kMonth, kYear, dir.filePath(QStringLiteral("month.pdf")), &pages);
    printf("shift sheet PDF of that month: %d pages in %.2f s\n", pages, clock.nsecsElapsed() / 1e9);
    // The month is the benchmark's own; the data set stays as the other benchmarks expect it.
    run(QStringLiteral("delete from accounts_dep.h_tabel where month = 1 and year = 2035"));
    // The workers stay, so the next run skips their insert.
    run(QStringLiteral("delete from accounts_dep.smena where data >= '2035-01-01' and data < '2035-02-01'"));
    return 0;
}
