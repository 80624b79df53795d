// Workstations saving at once: N copies (processes, each with its own
// connection) save output rows of one day and shift for workers of their
// own through the program's save (locks, duplicate check, 24-hour rule,
// time-sheet roll-up, notice), while tabel-batch closes and reopens the
// previous month over and over, another prints a report, and a watching copy
// keeps its register's list of the day live. The same copies also send the
// same statements through bare libpq, under the same background, for the
// ratio (phases ours, bare, bare, ours). One line per N:
//   load: clients=N saves=… saves_per_s=… p50_ms=… p99_ms=… lost=0 doubled=0
//         deadlocks=0 bare_ratio=… register_p99_ms=… register_max_ms=… unseen=0 cells_off=0 closes=… prints=…
//
//   bench_load <database> <server> [N ...]     (default 5 20 50)
//   bench_load --check <database> <server> N   a small load for correctness
//                                              only; exit 1 unless nothing was
//                                              lost, doubled or deadlocked
#include "BenchSupport.h"
#include "Changes.h"
#include "Command.h"
#include "Connection.h"
#include "DbError.h"
#include "Messages.h"
#include "OutputRows.h"
#include "Transaction.h"
#include "Unit6.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QTextStream>
#include <libpq-fe.h>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
// Saves a copy makes at each size (enough for the phase to outlast a close
// and a print), and the colours that mark the load's rows (the duplicate
// check tells rows apart by colour too).
int savesPerClient(int clients)
{
    return clients <= 5 ? 200 : clients <= 20 ? 80 : 40;
}
// Each save adds an hour to its worker's day: a copy takes workers enough to
// stay within the 24-hour rule.
int workersPerClient(int saves)
{
    return qMax(4, (saves + 19) / 20);
}
const int kFirstColour = 1000;
const int kShift = 1;

// Where the load stands: the day it saves on (the month after the data's
// last), the previous month the batch closes, and a product and operation.
struct Scene {
    QDate day;
    QDate closeMonth;
    int product = 0;
    int oper = 0;
};

Scene sceneOf()
{
    const QDate last = DataModule6
                           ->Value(QStringLiteral("select max(data) from accounts_dep.smena where color < :c"),
                                   {{QStringLiteral("c"), kFirstColour}})
                           .toDate();
    Scene s;
    s.closeMonth = QDate(last.year(), last.month(), 1);
    s.day = s.closeMonth.addMonths(1).addDays(9);
    const StatementResult r = DataModule6->Rows(QStringLiteral(
        "select o.i_id, o.id from accounts_dep.oper o join accounts_dep.izdel i on i.id = o.i_id "
        "where o.id not in (7777, 7778, 7779) order by o.id limit 1"));
    s.product = r.rows.value(0).value(0).toInt();
    s.oper = r.rows.value(0).value(1).toInt();
    return s;
}

// The workers of copy `index` of `clients`: every clients-th of the list.
QList<int> workersOf(int index, int clients, int count)
{
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select id from accounts_dep.person order by id limit :n"), {{QStringLiteral("n"), clients * count}});
    QList<int> out;
    for (int i = index; i < r.rows.size(); i += clients)
        out << r.rows[i][0].toInt();
    return out;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// ---------------------------------------------------------------- a copy

// One statement as the connection sent it, values and all.
struct Sent {
    QByteArray sql;
    QList<unsigned> types;
    QList<QByteArray> values;
    QList<bool> nulls;
};

// The statements one save sends, seen on the way and rolled back.
QList<Sent> statementsOfASave(const OutputRow &row)
{
    QList<Sent> sent;
    DataModule6->ADO_DB.setObserver(
        [&sent](const QByteArray &sql, int count, const unsigned *types, const char *const *values, const int *) {
            Sent s{sql, {}, {}, {}};
            for (int i = 0; i < count; ++i) {
                s.types << (types ? types[i] : 0);
                s.values << QByteArray(values[i] ? values[i] : "");
                s.nulls << (values[i] == nullptr);
            }
            sent << s;
        });
    {
        Transaction outer(&DataModule6->ADO_DB);
        SaveOutputRow(0, row);
    }
    DataModule6->ADO_DB.setObserver(nullptr);
    return sent;
}

// A copy: says "ready", waits for "go", saves, prints each save's latency and
// commit time, then its failures.
int runClient(int index, int clients, int saves, bool bare)
{
    const Scene scene = sceneOf();
    const QList<int> workers = workersOf(index, clients, workersPerClient(saves));
    auto rowOf = [&](int k) {
        OutputRow row;
        row.workerId = workers[k % workers.size()];
        row.productId = scene.product;
        row.operId = scene.oper;
        row.price = 1;
        row.quantity = 1;
        row.day = scene.day;
        row.shift = kShift;
        row.colour = kFirstColour + k;
        row.hours = 1;
        row.entered = scene.day;
        return row;
    };
    // The bare copy sends what a save sends once the worker's time-sheet line
    // of the month exists, as it does after his first row: a save of each
    // worker first, then one seen and rolled back.
    QList<QList<Sent>> replays;
    for (int k = 0; bare && k < workers.size(); ++k) {
        OutputRow first = rowOf(k);
        first.colour = kFirstColour + saves + k;
        SaveOutputRow(0, first);
        replays << statementsOfASave(rowOf(k));
    }
    PGconn *conn = nullptr;
    if (bare) {
        const ConnectionParams p = parseConnectionString(DataModule6->ADO_DB.connectionString());
        const QByteArray info = QStringLiteral("dbname='%1' host='%2' user='%3' password='%4'")
                                    .arg(p.database, p.server, p.user, p.password)
                                    .toUtf8();
        conn = PQconnectdb(info.constData());
        // One connection a copy, as ours has.
        DataModule6->ADO_DB.close();
    }
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    int errors = 0, deadlocks = 0;
    QTextStream out(stdout);
    for (int k = 0; k < saves; ++k) {
        QElapsedTimer clock;
        clock.start();
        int id = 0;
        if (bare) {
            auto run = [conn](const char *sql) { PQclear(PQexec(conn, sql)); };
            run("BEGIN");
            for (const Sent &s : replays[k % replays.size()]) {
                std::vector<const char *> values;
                for (int i = 0; i < s.values.size(); ++i)
                    values.push_back(s.nulls[i] ? nullptr : s.values[i].constData());
                PGresult *r = PQexecParams(conn, s.sql.constData(), int(values.size()), s.types.constData(),
                                                   values.data(), nullptr, nullptr, 0);
                if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
                    ++errors;
                    std::cerr << PQresultErrorMessage(r) << s.sql.constData() << std::endl;
                }
                PQclear(r);
            }
            run("COMMIT");
        } else {
            try {
                id = SaveOutputRow(0, rowOf(k));
            } catch (const DbError &e) {
                ++errors;
                deadlocks += e.sqlState() == QLatin1String("40P01");
                std::cerr << e.message().toStdString() << std::endl;
            } catch (const std::exception &e) {
                ++errors;
                std::cerr << e.what() << std::endl;
            }
        }
        out << "save " << clock.nsecsElapsed() / 1e6 << ' ' << id << ' ' << nowMs() << '\n';
    }
    out << "failed " << errors << ' ' << deadlocks << Qt::endl;
    if (conn)
        PQfinish(conn);
    return 0;
}

// ---------------------------------------------------------------- the watching copy

// Keeps the register's list of the day and shift as the program does (the
// notices, the listener's coalescing, the list read anew) and prints when
// each row first shows in it.
int runWatcher()
{
    const Scene scene = sceneOf();
    Dataset *list = DataModule6->ShiftList(kShift);
    list->setParam(QStringLiteral("DATA"), scene.day);
    list->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
    QSet<int> seen;
    QTextStream out(stdout);
    auto read = [&] {
        list->reopen();
        const qint64 at = nowMs();
        const int id = list->fieldIndex(QStringLiteral("id"));
        for (int r = 0; r < list->recordCount(); ++r) {
            const int row = list->valueAt(r, id).toInt();
            if (!seen.contains(row)) {
                seen.insert(row);
                out << "seen " << row << ' ' << at << '\n';
            }
        }
        out.flush();
    };
    read();
    ChangeListener::instance().start(&DataModule6->ADO_DB);
    QObject context;
    ChangeListener::instance().subscribe(&context, [&](const QList<Change> &changes) {
        for (const Change &c : changes)
            if (c.kind == Change::Output && c.day == scene.day) {
                read();
                return;
            }
    });
    // The parent closes the input when the load is over.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] { QCoreApplication::exit(0); });
    std::cout << "ready" << std::endl;
    return QCoreApplication::exec();
}

// ---------------------------------------------------------------- the load

QString program()
{
    return QCoreApplication::applicationFilePath();
}

QString batchProgram()
{
    const QString fromEnv = qEnvironmentVariable("TABEL_BATCH");
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tabel-batch"))
                             : fromEnv;
}

// On a plant every workstation has a processor of its own and only the
// server is shared; here all share two cores. The saving copies and the batch
// runs yield to the watching copy, so its register shows the server's delay,
// not the other copies' turns on its processor.
void yieldProcessor(QProcess &p)
{
    p.setChildProcessModifier([] {
        if (nice(10) == -1)
            return;
    });
}

// tabel-batch over and over until stopped: each run a step of `steps`, in turn.
class BatchLoop {
public:
    BatchLoop(const QStringList &connection, QList<QStringList> steps)
        : connection_(connection), steps_(std::move(steps))
    {
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        yieldProcessor(process_);
        QObject::connect(&process_, &QProcess::finished, [this](int code) {
            // The first step's runs are counted (a close, a print); the month check may find something (3).
            if ((code == 0 || code == 3) && (turn_ - 1) % steps_.size() == 0)
                ++done_;
            if (!stopped_)
                next();
        });
        next();
    }
    // Waits for the run in progress; answers how many runs of the first step ended well.
    int stop()
    {
        stopped_ = true;
        process_.waitForFinished(120000);
        return done_;
    }

private:
    void next()
    {
        process_.start(batchProgram(), connection_ + steps_[turn_++ % steps_.size()]);
    }
    QStringList connection_;
    QList<QStringList> steps_;
    QProcess process_;
    int turn_ = 0;
    int done_ = 0;
    bool stopped_ = false;
};

struct Phase {
    QList<double> latencies;
    QHash<int, qint64> committed; // row id -> when its save returned
    int errors = 0;
    int deadlocks = 0;
    double seconds = 0;
    int closes = 0;
    int prints = 0;
    QHash<int, qint64> seenAt; // row id -> when the watcher first listed it
};

std::unique_ptr<QProcess> startChild(const QStringList &args, bool yielding = true)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (yielding)
        yieldProcessor(*p);
    p->start(program(), args);
    return p;
}

// Reads the process's lines up to `line` (what comes before it is of no use).
bool waitForLine(QProcess &p, const QByteArray &line)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
        if (p.canReadLine()) {
            if (p.readLine().trimmed() == line)
                return true;
            continue;
        }
        p.waitForReadyRead(1000);
        if (p.state() == QProcess::NotRunning && !p.canReadLine())
            return false;
    }
    return false;
}

Phase runPhase(const QStringList &connection, int clients, int saves, bool bare, const Scene &scene)
{
    Phase phase;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < clients; ++i)
        copies.push_back(startChild(QStringList{QStringLiteral("--client"), QString::number(i), QString::number(clients),
                                                QString::number(saves),
                                                bare ? QStringLiteral("bare") : QStringLiteral("ours")} +
                                    connection));
    std::unique_ptr<QProcess> watcher = startChild(QStringList{QStringLiteral("--watch")} + connection, false);
    for (auto &c : copies)
        if (!waitForLine(*c, "ready"))
            qFatal("a copy did not start");
    if (!waitForLine(*watcher, "ready"))
        qFatal("the watching copy did not start");
    const QString month = scene.closeMonth.toString(QStringLiteral("yyyy-MM"));
    const QStringList dbArgs = {QStringLiteral("-d"), connection[0], QStringLiteral("-s"), connection[1]};
    const QString pdf = QDir::temp().filePath(QStringLiteral("bench-load-%1.pdf").arg(QCoreApplication::applicationPid()));
    BatchLoop close(dbArgs, {{QStringLiteral("month-end"), month},
                             {QStringLiteral("reopen"), month, QStringLiteral("--reason"), QStringLiteral("нагрузка")}});
    BatchLoop print(dbArgs, {{QStringLiteral("report"), QStringLiteral("workers"), QStringLiteral("--from"),
                              scene.closeMonth.toString(Qt::ISODate), QStringLiteral("--to"),
                              scene.closeMonth.addMonths(1).toString(Qt::ISODate), QStringLiteral("-o"), pdf}});
    // Let the close and the print get going before the copies start.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QElapsedTimer clock;
    clock.start();
    for (auto &c : copies)
        c->write("go\n");
    for (auto &c : copies) {
        while (c->state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20), c->waitForFinished(20);
        phase.seconds = clock.nsecsElapsed() / 1e9;
    }
    for (auto &c : copies)
        for (const QByteArray &line : c->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.value(0) == "save") {
                phase.latencies << w[1].toDouble();
                if (w[2].toInt() > 0)
                    phase.committed.insert(w[2].toInt(), w[3].toLongLong());
            } else if (w.value(0) == "failed") {
                phase.errors += w[1].toInt();
                phase.deadlocks += w[2].toInt();
            }
        }
    // The watching copy has a second to catch up, then is stopped.
    QElapsedTimer grace;
    grace.start();
    while (grace.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    watcher->closeWriteChannel();
    watcher->waitForFinished(10000);
    for (const QByteArray &line : watcher->readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.value(0) == "seen")
            phase.seenAt.insert(w[1].toInt(), w[2].toLongLong());
    }
    phase.closes = close.stop();
    phase.prints = print.stop();
    QFile::remove(pdf);
    return phase;
}

// Takes the load's rows away (and the cells they set), and opens the closed month.
void clearLoad(const Scene &scene, const QStringList &connection)
{
    DataModule6->Run(QStringLiteral("delete from accounts_dep.smena where data = :d and color >= :c"),
                     {{QStringLiteral("d"), scene.day}, {QStringLiteral("c"), kFirstColour}});
    DataModule6->Run(QStringLiteral("delete from accounts_dep.h_tabel where month = :m and year = :y and smena > 0"),
                     {{QStringLiteral("m"), scene.day.month()}, {QStringLiteral("y"), scene.day.year()}});
    QProcess reopen;
    reopen.setStandardOutputFile(QProcess::nullDevice());
    reopen.setStandardErrorFile(QProcess::nullDevice());
    reopen.start(batchProgram(), {QStringLiteral("-d"), connection[0], QStringLiteral("-s"), connection[1],
                                  QStringLiteral("reopen"), scene.closeMonth.toString(QStringLiteral("yyyy-MM")),
                                  QStringLiteral("--reason"), QStringLiteral("нагрузка")});
    reopen.waitForFinished(120000);
}

int deadlocksSoFar()
{
    // The server's count, which also sees a deadlock a copy did not report.
    return DataModule6->Value(QStringLiteral("select deadlocks from pg_stat_database where datname = current_database()"))
        .toInt();
}

struct Counted {
    int lost = 0;
    int doubled = 0;
    int cellsOff = 0;
};

Counted countRows(const Scene &scene, const Phase &phase)
{
    Counted c;
    const Binds at{{QStringLiteral("d"), scene.day}, {QStringLiteral("c"), kFirstColour}};
    const int stored = DataModule6
                           ->Value(QStringLiteral("select count(*) from accounts_dep.smena where data = :d and color >= :c"),
                                   at)
                           .toInt();
    const int distinct =
        DataModule6
            ->Value(QStringLiteral("select count(*) from (select distinct w_id, i_id, o_id, color from accounts_dep.smena "
                                   "where data = :d and color >= :c) k"),
                    at)
            .toInt();
    int present = 0;
    for (auto it = phase.committed.cbegin(); it != phase.committed.cend(); ++it)
        present += DataModule6->Value(QStringLiteral("select count(*) from accounts_dep.smena where id = :id"),
                                      {{QStringLiteral("id"), it.key()}})
                       .toInt();
    c.lost = int(phase.committed.size()) - present;
    c.doubled = stored - distinct;
    c.cellsOff = DataModule6
                     ->Value(QStringLiteral("select count(*) from (select w_id, sum(time) h from accounts_dep.smena where "
                                            "data = :d and smena = %1 group by w_id) s left join accounts_dep.h_tabel t on "
                                            "t.w_id = s.w_id and t.smena = %1 and t.month = :m and t.year = :y "
                                            "where t.d%2 is distinct from s.h")
                                 .arg(kShift)
                                 .arg(scene.day.day()),
                             {{QStringLiteral("d"), scene.day},
                              {QStringLiteral("m"), scene.day.month()},
                              {QStringLiteral("y"), scene.day.year()}})
                     .toInt();
    return c;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qMin(int(values.size()) - 1, int(p * values.size()))];
}

// One of our phases on a day cleared for it, with what it left counted
// before the next phase clears it.
struct Ours {
    Phase phase;
    Counted counted;
    int deadlocks = 0;
};
Ours ourPhase(const QStringList &connection, int clients, int saves, const Scene &scene)
{
    clearLoad(scene, connection);
    const int deadlocksBefore = deadlocksSoFar();
    Ours o;
    o.phase = runPhase(connection, clients, saves, false, scene);
    QThread::msleep(700); // the server's statistics catch up
    o.deadlocks = qMax(o.phase.deadlocks, deadlocksSoFar() - deadlocksBefore);
    o.counted = countRows(scene, o.phase);
    return o;
}

// One size of load: our phases and the bare ones as ours, bare, bare, ours,
// so that a slow moment of the machine (or a close's heavy step) weighs on
// both alike; the line; false when anything was lost, doubled, deadlocked or
// left a cell wrong.
bool runLoad(const QStringList &connection, int clients, int saves, bool withBare)
{
    const Scene scene = sceneOf();
    QList<Ours> ours{ourPhase(connection, clients, saves, scene)};
    double bareSaves = 0;
    double bareSeconds = 0;
    if (withBare) {
        for (int i = 0; i < 2; ++i) {
            clearLoad(scene, connection);
            const Phase bare = runPhase(connection, clients, saves, true, scene);
            bareSaves += bare.latencies.size();
            bareSeconds += bare.seconds;
            if (bare.errors > 0)
                fprintf(stderr, "bench_load: the bare copies' statements failed %d times\n", bare.errors);
        }
        ours << ourPhase(connection, clients, saves, scene);
    }
    clearLoad(scene, connection);
    QList<double> latencies;
    QList<double> lags;
    double seconds = 0;
    int lost = 0, doubled = 0, deadlocks = 0, cellsOff = 0, unseen = 0, closes = 0, prints = 0;
    for (const Ours &o : ours) {
        latencies << o.phase.latencies;
        seconds += o.phase.seconds;
        lost += o.counted.lost + o.phase.errors;
        doubled += o.counted.doubled;
        deadlocks += o.deadlocks;
        cellsOff += o.counted.cellsOff;
        closes += o.phase.closes;
        prints += o.phase.prints;
        for (auto it = o.phase.committed.cbegin(); it != o.phase.committed.cend(); ++it) {
            if (!o.phase.seenAt.contains(it.key()))
                ++unseen;
            else
                lags << double(o.phase.seenAt.value(it.key()) - it.value());
        }
    }
    const double perSecond = latencies.size() / seconds;
    const QString bareRatio =
        withBare ? QString::number(bareSaves / bareSeconds / perSecond, 'f', 2) : QStringLiteral("-");
    printf("load: clients=%d saves=%lld saves_per_s=%.0f p50_ms=%.1f p99_ms=%.1f lost=%d doubled=%d deadlocks=%d "
           "bare_ratio=%s register_p99_ms=%.0f register_max_ms=%.0f unseen=%d cells_off=%d closes=%d prints=%d\n",
           clients, static_cast<long long>(latencies.size()), perSecond, percentile(latencies, 0.5),
           percentile(latencies, 0.99), lost, doubled, deadlocks, qPrintable(bareRatio), percentile(lags, 0.99),
           percentile(lags, 1.0), unseen, cellsOff, closes, prints);
    fflush(stdout);
    return lost == 0 && doubled == 0 && deadlocks == 0 && cellsOff == 0 && unseen == 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString role = args.value(0);
    if (role == QLatin1String("--client")) {
        connectBench(qPrintable(args.value(5)), qPrintable(args.value(6)));
        return runClient(args.value(1).toInt(), args.value(2).toInt(), args.value(3).toInt(),
                         args.value(4) == QLatin1String("bare"));
    }
    if (role == QLatin1String("--watch")) {
        connectBench(qPrintable(args.value(1)), qPrintable(args.value(2)));
        return runWatcher();
    }
    const bool check = role == QLatin1String("--check");
    if (check)
        args.removeFirst();
    if (args.size() < 2) {
        fprintf(stderr, "bench_load [--check] <database> <server> [N ...]\n");
        return 2;
    }
    connectBench(qPrintable(args[0]), qPrintable(args[1]));
    QList<int> sizes;
    for (const QString &n : args.mid(2))
        sizes << n.toInt();
    if (sizes.isEmpty())
        sizes = {5, 20, 50};
    bool sound = true;
    // The check wants only a few saves of every copy: enough to meet the close and the print.
    for (int clients : sizes)
        sound = runLoad(args.mid(0, 2), clients, check ? 30 : savesPerClient(clients), !check) && sound;
    return sound ? 0 : 1;
}
