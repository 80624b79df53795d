// Prints how long the month work of the time sheets takes on a month of 500
// workers: the shift rebuild (3 shifts x 31 days) and the works rebuild (works
// rows every day), each next to the day-by-day loop it replaces and to the
// bare statement run by psql on the same server; "Расчитать ср.сд." next to
// the statement it replaces; the month check next to the rebuild, the sheets'
// difference line next to the sheet's statement, the month's close; and the month's PDF with its pages (the period
// reports have bench_reports):
//   bench_timesheets <database> <server>
#include "Application.h"
#include "BenchSupport.h"
#include "Command.h"
#include "Dataset.h"
#include "Format.h"
#include "MonthCheck.h"
#include "MonthClose.h"
#include "Sheets.h"
#include "ShiftSheet.h"
#include "WorksRows.h"
#include "Unit15.h"
#include "Unit6.h"
#include "TimeSheetRows.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
const int kMonth = 1;
const int kYear = 2035;

int run(const QString &sql, const Binds &binds = {})
{
    return Command::run(&DataModule6->ADO_DB, sql, binds);
}

// The month's output: 500 workers, each in every shift every day.
void makeMonth()
{
    run(QStringLiteral("insert into accounts_dep.person (fio) select 'Бенч ' || g from generate_series(1, 500) g "
                       "where not exists (select 1 from accounts_dep.person where fio = 'Бенч 1')"));
    run(QStringLiteral("delete from accounts_dep.smena where data >= '2035-01-01' and data < '2035-02-01'"));
    run(QStringLiteral(
        "insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok) "
        "select p.id, o.i_id, o.id, 10, 5, 0, d::date, s, 0, 2 + (p.id + s) % 7, d::date, 'no' "
        "from (select id from accounts_dep.person where fio like 'Бенч %') p, "
        "(select id, i_id from accounts_dep.oper where id > 7779 order by id limit 1) o, "
        "generate_series(date '2035-01-01', date '2035-01-31', interval '1 day') d, generate_series(1, 3) s"));
    run(QStringLiteral("delete from accounts_dep.fatigue where d_date >= '2035-01-01' and d_date < '2035-02-01'"));
    run(QStringLiteral(
        "insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, "
        "i_night) select (select min(id) from cmn_classifier.item where id_level = 2) + p.id % 3, 7777 + p.id % 2, p.id, "
        "d::date, 1, 2035, 1, 1 + p.id % 4, 150, 0, p.id % 5 / 4 from (select id from accounts_dep.person where fio like "
        "'Бенч %') p, generate_series(date '2035-01-01', date '2035-01-31', interval '1 day') d"));
    run(QStringLiteral("analyze accounts_dep.smena; analyze accounts_dep.fatigue"));
}

// The day-by-day loop a set-based rebuild replaced: per day, per key of the
// day's sums, an existence test and an insert or update of the day's cell.
void loopRebuild(const QString &clear, const QString &daySums, const QStringList &keyFields, const QString &exists,
                 const QString &update, const QString &insert)
{
    run(clear, {{"m", kMonth}, {"y", kYear}});
    Dataset dt(&DataModule6->ADO_DB, QStringLiteral("dt"));
    dt.setSql(daySums);
    for (int i = 1; i <= 31; ++i) {
        dt.close();
        dt.setParam(QStringLiteral("data"), QDate(kYear, kMonth, i));
        dt.open();
        for (dt.first(); !dt.eof(); dt.next()) {
            Binds key{{"m", kMonth}, {"y", kYear}};
            for (const QString &f : keyFields)
                key << qMakePair(f, dt.value(f));
            const int cnt = DataModule6->Value(exists, key).toInt();
            key << qMakePair(QStringLiteral("tim"), dt.value(QStringLiteral("tim")));
            run((cnt ? update : insert).arg(i), key);
        }
    }
}

void loopShiftRebuild()
{
    loopRebuild(QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and month=:m and year=:y"),
                QStringLiteral("select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by "
                               "smena,w_id;"),
                {QStringLiteral("smena"), QStringLiteral("w_id")},
                QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where w_id=:w_id and "
                               "smena=:smena and month=:m and year=:y"),
                QStringLiteral("update accounts_dep.h_tabel set d%1=:tim where w_id=:w_id and smena=:smena and month=:m "
                               "and year=:y"),
                QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) values(:smena, :w_id, :m, "
                               ":y, :tim)"));
}

void loopWorksRebuild()
{
    loopRebuild(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=:m and year=:y"),
                QStringLiteral(" select f.id_p, f.id_o, f.i_night, sum(f.cnt) as tim, f.id_nom from accounts_dep.fatigue f "
                               "where f.d_date =:data group by f.id_p, f.id_o, f.i_night, f.id_nom order by id_p;"),
                {QStringLiteral("id_p"), QStringLiteral("id_o"), QStringLiteral("i_night"), QStringLiteral("id_nom")},
                QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where w_id=:id_p and "
                               "i_type=:id_o and i_night=:i_night and month=:m and year=:y and id_nom=:id_nom"),
                QStringLiteral("update accounts_dep.h_tabel set d%1=:tim where w_id=:id_p and i_type=:id_o and "
                               "i_night=:i_night and month=:m and year=:y and id_nom=:id_nom"),
                QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, d%1, id_nom) "
                               "values(:id_o, :id_p, :i_night, :m, :y, :tim, :id_nom)"));
}

// The average-price statement as the list composed it, product table and all.
void replacedAveragePrices()
{
    run(QStringLiteral(
        "UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 "
        "else  coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 "
        "end)))/sum(time),0)::numeric(10,2) end as price  from accounts_dep.smena s, accounts_dep.izdel gas, "
        "accounts_dep.person p where  s.data<'01.2.2035' and s.data>='01.1.2035' and p.id=s.w_id and p.id=f.id_p group by "
        "p.id order by fio),0) where i_mnth = 1 and i_year = 2035 and id_o =7778"));
}

// A rebuild's delete and INSERT ... SELECT, run by psql in one transaction: the server's own time.
double bareStatementMs(const QString &database, const QString &server, const QString &clear, QString insert)
{
    insert.replace(QStringLiteral(":month"), QString::number(kMonth)).replace(QStringLiteral(":year"), QString::number(kYear));
    insert.replace(QStringLiteral(":from"), QStringLiteral("'2035-01-01'")).replace(QStringLiteral(":to"), QStringLiteral("'2035-02-01'"));
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("qmtvrok"));
    psql.setProcessEnvironment(env);
    psql.start(QStringLiteral("psql"), {"-X", "-q", "-h", server, "-U", "sys", "-d", database, "-f", "-"});
    psql.write(QStringLiteral("\\timing on\nbegin;\n%1;\n%2;\ncommit;\n").arg(clear, insert).toUtf8());
    psql.closeWriteChannel();
    psql.waitForFinished(120000);
    double total = 0;
    static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    for (auto it = time.globalMatch(QString::fromUtf8(psql.readAllStandardOutput())); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: bench_timesheets <database> <server>\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString server = QString::fromLocal8Bit(argv[2]);
    connectBench(argv[1], argv[2]);
    makeMonth();
    auto report = [&](const char *what, const std::function<void()> &ours, const QString &clear, const QString &insert,
                      const std::function<void()> &loop) {
        const double mine = medianMs(5, ours);
        std::vector<double> bares;
        for (int i = 0; i < 5; ++i)
            bares.push_back(bareStatementMs(database, server, clear, insert));
        const double looped = medianMs(1, loop);
        printf("%s: %.1f ms (median of 5)\n", what, mine);
        printf("  bare delete + INSERT ... SELECT in psql: %.1f ms; rebuild / bare = %.2f\n", median(bares), mine / median(bares));
        printf("  day-by-day loop: %.0f ms; loop / rebuild = %.1f\n", looped, looped / mine);
    };
    report("shift sheet rebuild, 500 workers x 3 shifts x 31 days", [] { RebuildShifts(kMonth, kYear); },
           QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and month=1 and year=2035"), RebuildShiftsSql(),
           loopShiftRebuild);
    report("works rebuild, 500 workers with works every day", [] { RebuildWorks(kMonth, kYear); },
           QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=1 and year=2035"), RebuildWorksSql(),
           loopWorksRebuild);
    // The change journal writes every line a rebuild deletes and inserts, a
    // statement at a time; its cost is the rebuild's with it over without it.
    for (const auto &[what, rebuild] :
         {std::pair<const char *, std::function<void()>>{"shift rebuild", [] { RebuildShifts(kMonth, kYear); }},
          std::pair<const char *, std::function<void()>>{"works rebuild", [] { RebuildWorks(kMonth, kYear); }}}) {
        std::vector<double> with, without;
        for (int i = 0; i < 5; ++i) {
            setJournal(false);
            without.push_back(medianMs(1, rebuild));
            setJournal(true);
            with.push_back(medianMs(1, rebuild));
        }
        printf("%s with the change journal: %.1f ms, without: %.1f ms; journal / none = %.2f\n", what, median(with),
               median(without), median(with) / median(without));
    }
    RebuildShifts(kMonth, kYear);
    RebuildWorks(kMonth, kYear);
    const double ours = medianMs(5, [] { ComputeAveragePrices(kMonth, kYear); });
    const double replaced = medianMs(3, [] { replacedAveragePrices(); });
    printf("\"Расчитать ср.сд.\" on that month: %.1f ms; the statement it replaces: %.1f ms; replaced / ours = %.1f\n",
           ours, replaced, replaced / ours);

    // The check reads what a rebuild writes, and more: within 2x of it is the aim. The
    // benchmark's rows are all unaccepted, which no month is: 99 in 100 are accepted here,
    // as in the demo month, so the check finds what a month has, not 46,500 findings.
    run(QStringLiteral("update accounts_dep.smena set ok = 'ok' where data >= '2035-01-01' and data < '2035-02-01' "
                       "and id % 100 <> 0"));
    // A month's rows are accepted over the month and the server cleans up behind;
    // the update above leaves every row's old version for the next readers instead.
    run(QStringLiteral("vacuum analyze accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel"));
    const double rebuild = medianMs(5, [] { RebuildShifts(kMonth, kYear); });
    // The check's reconciliation of the papers is one statement among its
    // others, timed from its sending to the next one's; its anchor is the
    // papers' own statements, the rest's is the rebuild. A check of its own
    // reads on the reading connection.
    Connection *reader = DataModule6->ADO_DB.reader();
    std::vector<double> checks, reconciliations;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        std::vector<std::pair<QByteArray, qint64>> sent;
        reader->setObserver([&](const QByteArray &sql, int, const unsigned *, const char *const *, const int *) {
            sent.emplace_back(sql.left(20), clock.nsecsElapsed());
        });
        clock.start();
        CheckMonth(kMonth, kYear);
        sent.emplace_back(QByteArray(), clock.nsecsElapsed());
        reader->setObserver(nullptr);
        checks.push_back(sent.back().second / 1e6);
        for (size_t k = 0; k + 1 < sent.size(); ++k)
            if (sent[k].first.startsWith("with chk_parts"))
                reconciliations.push_back((sent[k + 1].second - sent[k].second) / 1e6);
    }
    const double check = median(checks);
    const double reconciliation = median(reconciliations);
    const double papers = medianMs(5, [&] {
        for (const QString &sql : ReconciledStatements()) {
            Dataset q(reader, QStringLiteral("q"));
            q.setSql(sql);
            SetMonth(&q, kMonth, kYear);
            q.open();
        }
    });
    printf("month check of that month: %.1f ms; the shift rebuild: %.1f ms; check / rebuild = %.2f\n", check, rebuild,
           check / rebuild);
    printf("  without the papers: %.1f ms; check without the papers / rebuild = %.2f\n", check - reconciliation,
           (check - reconciliation) / rebuild);
    printf("  the papers reconciled: %.1f ms; their %d statements one by one: %.1f ms; reconciliation / papers = %.2f\n",
           reconciliation, int(ReconciledStatements().size()), papers, reconciliation / papers);
    const double line = medianMs(5, [] { SheetDifferences(kMonth, kYear); });
    const double sheet = medianMs(5, [] {
        Dataset q(&DataModule6->ADO_DB, QStringLiteral("q"));
        q.setSql(FindSheet(QStringLiteral("shift-sheet"))->sql);
        SetMonth(&q, kMonth, kYear);
        q.open();
    });
    printf("the sheets' difference line: %.1f ms; the shift sheet's own statement: %.1f ms; line / sheet = %.2f\n", line,
           sheet, line / sheet);
    std::vector<double> closes;
    for (int i = 0; i < 3; ++i) {
        closes.push_back(medianMs(1, [] { CloseMonth(kMonth, kYear); }));
        ReopenMonth(kMonth, kYear, QStringLiteral("benchmark"));
    }
    printf("month's close (three steps, the record, check and totals): %.1f ms\n", median(closes));

    TForm15 layout;
    QTemporaryDir dir;
    int pages = 0;
    QElapsedTimer clock;
    clock.start();
    layout.SetMonth(kMonth, kYear);
    layout.SavePdf(dir.filePath(QStringLiteral("month.pdf")), &pages);
    printf("shift sheet PDF of that month: %d pages in %.2f s\n", pages, clock.nsecsElapsed() / 1e9);

    // The month is the benchmark's own; the data set stays as the other benchmarks expect it.
    run(QStringLiteral("delete from accounts_dep.h_tabel where month = 1 and year = 2035"));
    run(QStringLiteral("delete from accounts_dep.smena where data >= '2035-01-01' and data < '2035-02-01'"));
    run(QStringLiteral("delete from accounts_dep.fatigue where d_date >= '2035-01-01' and d_date < '2035-02-01'"));
    run(QStringLiteral("delete from accounts_dep.month_close where month = 1 and year = 2035"));
    run(QStringLiteral("delete from accounts_dep.change_journal where month = 1 and year = 2035"));
    return 0;
}
