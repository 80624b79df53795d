// Prints how long one save in the output position editor takes (duplicate
// check, insert, register refresh and time-sheet roll-up, in one transaction),
// on the database given, and how long a row another connection commits takes
// to show in the register (commit to the grid's repaint):
//   bench_save <database> <server>
#include "Application.h"
#include "BenchSupport.h"
#include "Changes.h"
#include "Command.h"
#include "DataGrid.h"
#include "Transaction.h"
#include "DatePicker.h"
#include "Dataset.h"
#include "Format.h"
#include "Messages.h"
#include "ShiftRegister.h"
#include "Unit11.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit132.h"
#include "Unit6.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <cstdio>
#include <vector>

namespace {
// The clock of the watched widget's last paint.
class PaintClock : public QObject {
public:
    explicit PaintClock(const QElapsedTimer &clock) : clock_(clock) {}
    qint64 last = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            last = clock_.nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer &clock_;
};

// Another connection commits an output row of the register's day and shift,
// announced as the program announces it; the time from its commit to the
// register's repaint with the row, median of 9.
double liveDelayMs(TShiftRegister *main, const QDate &day, int worker, int oper, int product)
{
    ChangeListener::instance().start(&DataModule6->ADO_DB);
    main->show();
    Connection other(QStringLiteral("other"));
    other.setConnectionString(DataModule6->ADO_DB.connectionString());
    other.open();
    Dataset *list = DataModule6->ShiftList(main->CurShift);
    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    main->DBGrid2->viewport()->installEventFilter(&paints);
    qint64 reread = -1;
    QObject::connect(list, &Dataset::reset, [&] { reread = clock.nsecsElapsed(); });
    std::vector<double> delays;
    for (int i = 0; i < 9; ++i) {
        const int before = list->recordCount();
        reread = -1;
        qint64 committed = 0;
        {
            Transaction tx(&other);
            Command::run(&other,
                         QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                                        "color, time, vvod, ok) values (:w, :i, :o, 1, 1, 0, :d, :s, :c, 0, :d, 'no')"),
                         {{QStringLiteral("w"), worker},
                          {QStringLiteral("i"), product},
                          {QStringLiteral("o"), oper},
                          {QStringLiteral("d"), day},
                          {QStringLiteral("s"), main->CurShift},
                          {QStringLiteral("c"), 200000 + i}});
            Command::run(&other, QStringLiteral("select pg_notify(:channel, :text)"),
                         {{QStringLiteral("channel"), ChangesChannel()},
                          {QStringLiteral("text"), ChangeText({Change::Output, day, main->CurShift})}});
            committed = clock.nsecsElapsed();
            tx.commit();
        }
        while (!(list->recordCount() > before && reread >= 0 && paints.last > reread) &&
               clock.nsecsElapsed() - committed < 5000000000LL)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        delays.push_back((paints.last - committed) / 1e6);
        // Past the half second that folds a burst, so each row is heard on its own.
        const qint64 rest = clock.nsecsElapsed();
        while (clock.nsecsElapsed() - rest < 700000000LL)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return median(delays);
}
} // namespace

// The register's list of its busiest day read as the register reads it, and
// the same statement with the same values through bare libpq, every value
// read as text: medians of 21 pairs, run back to back.
void registerLoadAgainstLibpq()
{
    const QDate day = DataModule6
                          ->Value(QStringLiteral("select data from accounts_dep.smena where smena = 1 group by data "
                                                 "order by count(*) desc limit 1"))
                          .toDate();
    Dataset *list = DataModule6->ShiftList(1);
    list->setParam(QStringLiteral("DATA"), day);
    QByteArray sql;
    QList<QByteArray> values;
    QList<unsigned> types;
    DataModule6->ADO_DB.setObserver([&](const QByteArray &text, int count, const unsigned *t, const char *const *v, const int *) {
        sql = text;
        values.clear();
        types.clear();
        for (int i = 0; i < count; ++i) {
            values << QByteArray(v[i]);
            types << (t ? t[i] : 0);
        }
    });
    list->reopen();
    DataModule6->ADO_DB.setObserver(nullptr);
    const ConnectionParams p = parseConnectionString(DataModule6->ADO_DB.connectionString());
    const QByteArray info =
        QStringLiteral("dbname='%1' host='%2' user='%3' password='%4'").arg(p.database, p.server, p.user, p.password).toUtf8();
    PGconn *bare = PQconnectdb(info.constData());
    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    std::vector<double> ours, libpq, ratios;
    size_t touched = 0;
    for (int run = 0; run < 21; ++run) {
        ours.push_back(medianMs(1, [&] { list->reopen(); }));
        libpq.push_back(medianMs(1, [&] {
            PGresult *r = PQexecParams(bare, sql.constData(), int(params.size()), types.constData(), params.data(), nullptr,
                                       nullptr, 0);
            for (int row = 0; row < PQntuples(r); ++row)
                for (int c = 0; c < PQnfields(r); ++c)
                    touched += strlen(PQgetvalue(r, row, c));
            PQclear(r);
        }));
        ratios.push_back(ours.back() / libpq.back());
    }
    PQfinish(bare);
    printf("register list of %s, %d rows: %.2f ms, bare libpq %.2f ms (medians of 21 pairs), ratio %.2f\n",
           qPrintable(DateToStr(day)), list->recordCount(), median(ours), median(libpq), median(ratios));
    (void)touched;
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: bench_save <database> <server>\n");
        return 2;
    }
    connectBench(argv[1], argv[2]);
    auto *main = new TShiftRegister;
    main->BindDataSources();
    new TForm4(main);
    new TForm5(main);
    new TForm11(main);
    new TForm132(main);
    for (int s = 1; s <= 4; ++s)
        DataModule6->ShiftList(s)->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    // Rows an earlier run saved (their colours are the run's own).
    DataModule6->Run(QStringLiteral("delete from accounts_dep.smena where color >= 100000"));

    const QDate day = DataModule6->Value(QStringLiteral("select max(data) as d from accounts_dep.smena")).toDate();
    main->DateT->setDate(day);
    QElapsedTimer clock;
    clock.start();
    main->ReloadShiftLists();
    const qint64 reload = clock.elapsed();
    registerLoadAgainstLibpq();

    Dataset *ops = new Dataset(&DataModule6->ADO_DB, QStringLiteral("ops"));
    ops->setSql(QStringLiteral("select o.id, o.i_id from accounts_dep.oper o join accounts_dep.norm n on n.o_id = o.id "
                               "where o.id > 7779 group by o.id limit 50"));
    ops->open();
    Dataset *workers = new Dataset(&DataModule6->ADO_DB, QStringLiteral("workers"));
    workers->setSql(QStringLiteral("select id, fio from accounts_dep.person order by id limit 100"));
    workers->open();
    const qint64 rows = DataModule6->Value(QStringLiteral("select count(*) as n from accounts_dep.smena")).toLongLong();

    // Saves in blocks, the journal on and off in turn, so a slow minute of the
    // machine weighs on both alike.
    std::vector<double> saves, unjournaled;
    int colour = 100000; // a colour of its own for every row: never a duplicate
    for (int block = 0; block < 8; ++block) {
        setJournal(block % 2 == 0);
        for (int i = 0; i < 50; ++i, ++colour) {
            workers->setRecNo(1 + colour % workers->recordCount());
            ops->setRecNo(1 + colour % ops->recordCount());
            Form11->PrepareNew(day);
            Form11->WorkerId = workers->intValue(QStringLiteral("id"));
            Form11->Edit1->setText(workers->text(QStringLiteral("fio")));
            Form11->OperId = ops->intValue(QStringLiteral("id"));
            Form11->ProductId = ops->intValue(QStringLiteral("i_id"));
            Form11->Price = 12.5;
            Form11->Edit2->setText(QStringLiteral("Бенчмарк; Сварка; Готовая продукция"));
            Form11->Edit3->setText(QStringLiteral("10"));
            Form11->Edit6->setText(QStringLiteral("2"));
            Form11->Edit5->setText(QString::number(colour));
            main->CurQuery = DataModule6->ShiftList(main->CurShift);
            QElapsedTimer one;
            one.start();
            Form11->Button1Click();
            (block % 2 == 0 ? saves : unjournaled).push_back(one.nsecsElapsed() / 1e6);
            Form11->ModalClose(2);
        }
    }
    setJournal(true);
    std::sort(saves.begin(), saves.end());
    const double live = liveDelayMs(main, day, workers->intValue(QStringLiteral("id")), ops->intValue(QStringLiteral("id")),
                                    ops->intValue(QStringLiteral("i_id")));

    // The register's plan after fresh statistics samples: does the worker join
    // use the personnel-code index every time?
    int indexed = 0;
    const int samples = 5;
    QString plan;
    for (int i = 0; i < samples; ++i) {
        DataModule6->Run(QStringLiteral("analyze cmn_contractor.person; analyze accounts_dep.smena"));
        Dataset explain(&DataModule6->ADO_DB, QStringLiteral("explain"));
        explain.setSql(QStringLiteral("explain ") + TDataModule6::smenaSql(1));
        explain.setParams({{QStringLiteral("data"), day}, {QStringLiteral("ok"), QStringLiteral("ta")}});
        explain.open();
        plan.clear();
        for (explain.first(); !explain.eof(); explain.next())
            plan += explain.valueAt(explain.recNo() - 1, 0).toString() + QLatin1Char('\n');
        if (plan.contains(QStringLiteral("person_code_idx")))
            ++indexed;
    }
    // The server's own time for the four statements, as the bare figure.
    double bare = 0;
    for (int s = 1; s <= 4; ++s) {
        Dataset explain(&DataModule6->ADO_DB, QStringLiteral("explain"));
        explain.setSql(QStringLiteral("explain (analyze, timing off) ") + TDataModule6::smenaSql(s));
        explain.setParams({{QStringLiteral("data"), day}, {QStringLiteral("ok"), QStringLiteral("ta")}});
        explain.open();
        explain.last();
        const QString line = explain.valueAt(explain.recNo() - 1, 0).toString();
        bare += line.section(QLatin1Char(' '), 2, 2).toDouble();
    }
    printf("register reload (4 shift lists, %lld output rows in the table): %lld ms; server time %.1f ms; ratio %.1f\n",
           static_cast<long long>(rows), static_cast<long long>(reload), bare, reload / bare);
    printf("save with roll-up: median %.1f ms, 90th percentile %.1f ms, max %.1f ms (%zu saves)\n",
           saves[saves.size() / 2], saves[saves.size() * 9 / 10], saves.back(), saves.size());
    printf("  the same saves without the change journal: median %.1f ms; journal / none = %.2f\n", median(unjournaled),
           saves[saves.size() / 2] / median(unjournaled));
    printf("live register: another connection's commit to the repaint with its row: median %.1f ms (9 rows)\n", live);
    printf("register plan uses the personnel-code index after %d of %d ANALYZE runs; the last plan:\n%s", indexed, samples,
           qPrintable(plan));
    return 0;
}
