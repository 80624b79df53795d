/*
 * Test helpers: message boxes are recorded instead of shown, throwaway database copies are made
 * from a template and dropped over an admin connection, psql and the batch program run as child
 * processes, PDF and XLSX output is read through external tools, fixture rows are inserted, and
 * modal dialogs are driven by a polling timer. g_current holds the copy in use. createCopy or
 * create must run before OtherCopy, runBatch, runBatchOnSmallDisk and allowConnections, which all
 * target it, and dropCurrent clears it. The row helpers use DataModule6->ADO_DB, so that
 * connection must be open on the copy.
 */
#include "TestSupport.h"

#include "Command.h"
#include "Dataset.h"
#include "DbError.h"
#include "Unit6.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWidget>

// Every request is logged. A plain message always gets true, and a yes/no question takes the next
// queued answer, then defaultAnswer once the queue is empty: with answers {false, true}, the third
// question gets defaultAnswer.
bool MessageRecorder::show(const MessageRequest &r)
{
    entries.push_back({r.text, r.caption, r.icon, r.yesNo, r.details});
    if (!r.yesNo)
        return true;
    if (!answers.isEmpty())
        return answers.takeFirst();
    return defaultAnswer;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Entry &e : entries)
        out << e.text;
    return out;
}

// Ownership moves to Messages, so the caller must not delete the returned pointer.
MessageRecorder *recordMessages()
{
    auto recorder = std::make_unique<MessageRecorder>();
    MessageRecorder *raw = recorder.get();
    Messages::setSink(std::move(recorder));
    return raw;
}

namespace {
// The name of the current database copy; empty means there is none.
QString g_current;

// The named connection is added once and reused; it works in the postgres maintenance database
// because a database cannot be created or dropped from a connection to itself. Failure to connect
// aborts the whole test program.
QSqlDatabase admin()
{
    const QString name = QStringLiteral("test_admin");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(TestDb::host());
    db.setDatabaseName(QStringLiteral("postgres"));
    // The cluster's superuser (set by scripts/pgcluster), so a drop can end any
    // session on the copy, autovacuum's included.
    db.setUserName(QStringLiteral("postgres"));
    db.setPassword(QStringLiteral("tabel-admin"));
    if (!db.open())
        qFatal("test cluster unreachable: %s", qPrintable(db.lastError().text()));
    return db;
}

// Any failed statement is fatal, so tests never continue with a missing or stale copy.
void adminExec(const QString &sql)
{
    QSqlQuery q(admin());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Counts whenModal waits that gave up; ScreenFixture::close requires zero.
int g_modalTimeouts = 0;
} // namespace

namespace TestDb {
// There is no fallback host; without the variable the run stops.
QString host()
{
    const QString h = qEnvironmentVariable("TABEL_TEST_PGHOST");
    if (h.isEmpty())
        qFatal("TABEL_TEST_PGHOST is not set: run the tests through ctest");
    return h;
}

QString connectionString(const QString &database, const QString &password)
{
    return QStringLiteral("DATABASE=%1;SERVER=%2;PORT=5432;UID=sys;PWD=%3;SSLmode=allow;").arg(database, host(), password);
}

// The previous copy is dropped first, so a process holds at most one copy. Id128 gives 32
// lowercase hex digits without braces, so "t_" plus 16 of them is a valid unquoted identifier.
// PostgreSQL refuses to copy a template that has other sessions open.
QString createCopy(const QString &templateName)
{
    dropCurrent();
    g_current = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    adminExec(QStringLiteral("create database %1 template %2").arg(g_current, templateName));
    return g_current;
}

// The shared connection is closed before its connection string changes, then reopened on the new
// copy.
QString create(const QString &templateName)
{
    createCopy(templateName);
    DataModule6->ADO_DB.close();
    DataModule6->ADO_DB.setConnectionString(connectionString(g_current));
    DataModule6->ADO_DB.open();
    return g_current;
}

void adminRun(const QString &sql)
{
    adminExec(sql);
}

void allowConnections(bool allow)
{
    adminExec(QStringLiteral("alter database %1 allow_connections %2").arg(g_current, allow ? "true" : "false"));
}

// This is a no-op without a copy. The program's connection is closed first, and "with (force)"
// ends any sessions left. Clearing the name keeps a later createCopy from dropping it again.
void dropCurrent()
{
    if (g_current.isEmpty())
        return;
    if (DataModule6)
        DataModule6->ADO_DB.close();
    adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(g_current));
    g_current.clear();
}
} // namespace TestDb

// Output is kept here because each readAll call drains the channel.
struct OtherCopy::Process {
    QProcess process;
    QByteArray out;
    QByteArray err;
};

// Feeds the script to psql on stdin ("-f -") as sys on the current copy. -X skips the user's
// psqlrc, and ON_ERROR_STOP makes the first error end psql with a non-zero code. Closing the write
// channel gives psql end of input. The constructor does not wait, so the script runs alongside the
// test.
OtherCopy::OtherCopy(const QString &script) : p_(new Process)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("qmtvrok"));
    p_->process.setProcessEnvironment(env);
    p_->process.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                               QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), TestDb::host(),
                                               QStringLiteral("-U"), QStringLiteral("sys"), QStringLiteral("-d"), g_current,
                                               QStringLiteral("-f"), QStringLiteral("-")});
    p_->process.write(script.toUtf8());
    p_->process.closeWriteChannel();
}

// A still-running psql is killed and given up to five seconds to exit before the state is freed.
OtherCopy::~OtherCopy()
{
    if (p_->process.state() != QProcess::NotRunning) {
        p_->process.kill();
        p_->process.waitForFinished(5000);
    }
    delete p_;
}

// Reads stdout in 200 ms steps until the text appears. It returns false after ten seconds, or once
// psql has stopped without printing it. Output stays accumulated, so text seen earlier still
// matches.
bool OtherCopy::waitFor(const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    while (!p_->out.contains(text.toUtf8())) {
        if (clock.elapsed() > 10000 || (!p_->process.waitForReadyRead(200) && p_->process.state() == QProcess::NotRunning))
            return false;
        p_->out += p_->process.readAllStandardOutput();
    }
    return true;
}

QString OtherCopy::output()
{
    p_->out += p_->process.readAllStandardOutput();
    return QString::fromUtf8(p_->out);
}

// True only for a normal exit with code 0 within ten seconds; stderr is logged when the code is
// non-zero.
bool OtherCopy::finished()
{
    if (!p_->process.waitForFinished(10000))
        return false;
    p_->err += p_->process.readAllStandardError();
    if (p_->process.exitCode() != 0)
        qWarning("other copy failed: %s", p_->err.constData());
    return p_->process.exitStatus() == QProcess::NormalExit && p_->process.exitCode() == 0;
}

QString OtherCopy::errors()
{
    p_->err += p_->process.readAllStandardError();
    return QString::fromUtf8(p_->err);
}

// QT_QPA_PLATFORM and TABEL_EXCEL_DIR are removed so only `env` can set them, and each entry
// splits at its first '=' so values may contain '='. With fileSizeKb 64, bash runs "ulimit -f 64;
// exec "$0" "$@"" with the batch path as $0 and the arguments after it. A crash yields code -1.
BatchRun runBatch(const QStringList &args, bool connected, const QStringList &env, int fileSizeKb)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("TABEL_EXCEL_DIR"));
    for (const QString &e : env)
        environment.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(environment);
    const QStringList connection{QStringLiteral("-d"), g_current, QStringLiteral("-s"), TestDb::host()};
    QStringList command = connected ? connection + args : args;
    QString program = qEnvironmentVariable("TABEL_BATCH");
    if (fileSizeKb > 0) {
        command = QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -f %1; exec \"$0\" \"$@\"").arg(fileSizeKb), program} +
                  command;
        program = QStringLiteral("/bin/bash");
    }
    p.start(program, command);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The entry date is set to the work day itself.
OutputRow outputRow(int worker, int product, int oper, const QDate &day, int hours, double price, qlonglong quantity)
{
    OutputRow row;
    row.workerId = worker;
    row.productId = product;
    row.operId = oper;
    row.price = price;
    row.quantity = quantity;
    row.day = day;
    row.entered = day;
    row.hours = hours;
    return row;
}

// Runs the batch in a private mount namespace on a 512 KiB tmpfs. freeKb 20 makes the filler 512 -
// 4 - 20 = 488 KiB. The result and a listing are copied to `out`, which lies outside the tmpfs.
// "-m" is tried first and then "-rm"; exit 97, or exit 1 with no listing, means the mount failed,
// and `possible` stays false if both ways fail.
SmallDiskRun runBatchOnSmallDisk(const QStringList &args, const QString &name, int freeKb)
{
    // A 512 KiB disk: the old file takes one 4 KiB page, a filler all but `freeKb`.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=512k tabel-test \"$DISK\" || exit 97\n"
        "printf old > \"$DISK/$NAME\"\n"
        "dd if=/dev/zero of=\"$DISK/fill\" bs=1k count=$((512 - 4 - $FREE)) 2>/dev/null\n"
        "\"$@\" -o \"$DISK/$NAME\"\n"
        "rc=$?\n"
        "cp \"$DISK/$NAME\" \"$OUT/file\"; ls -A \"$DISK\" > \"$OUT/left\"\n"
        "exit $rc\n");
    QTemporaryDir disk, out;
    SmallDiskRun result;
    const QStringList env{QStringLiteral("DISK=") + disk.path(), QStringLiteral("OUT=") + out.path(),
                          QStringLiteral("NAME=") + name, QStringLiteral("FREE=%1").arg(freeKb)};
    const QStringList connection{QStringLiteral("-d"), g_current, QStringLiteral("-s"), TestDb::host()};
    for (const QString &namespaces : {QStringLiteral("-m"), QStringLiteral("-rm")}) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString &e : env)
            environment.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral("unshare"), QStringList{namespaces, QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                                                      QStringLiteral("sh"), qEnvironmentVariable("TABEL_BATCH")} +
                                               connection + args);
        p.waitForFinished(60000);
        const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (code == 97 || (code == 1 && !QFile::exists(out.filePath(QStringLiteral("left")))))
            continue; // no mount here; try the other way
        result.possible = true;
        result.run = {code, QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
        QFile file(out.filePath(QStringLiteral("file")));
        if (file.open(QIODevice::ReadOnly))
            result.file = file.readAll();
        QFile left(out.filePath(QStringLiteral("left")));
        if (left.open(QIODevice::ReadOnly))
            result.left = QString::fromUtf8(left.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        break;
    }
    return result;
}

QString PgclusterScript()
{
    return qEnvironmentVariable("TABEL_SOURCE") + QStringLiteral("/scripts/pgcluster");
}

// -layout keeps column positions, and "-" sends text to stdout; a failed run gives an empty
// string.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A failed or timed-out reader stops the test program.
QJsonObject readXlsx(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("TABEL_SOURCE") + QStringLiteral("/tests/read_xlsx.py"), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("reading %s failed: %s", qPrintable(file), p.readAllStandardError().constData());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// QJsonObject keeps keys sorted, so begin() is the sheet whose name sorts first.
QJsonObject xlsxCells(const QString &file)
{
    const QJsonObject book = readXlsx(file);
    return book.isEmpty() ? QJsonObject() : book.begin()->toObject().value(QStringLiteral("cells")).toObject();
}

QJsonValue xlsxValue(const QJsonObject &cells, const QString &cell)
{
    return cells.value(cell).toObject().value(QStringLiteral("value"));
}

// Eight rows cover working days and days off across shifts 1 to 3 and overtime (shift 4).
// paintPrice is five times price in each row, and day-off prices are double the working-day ones.
void addPriceFactorRows()
{
    QTest::addColumn<bool>("dayOff");
    QTest::addColumn<int>("shift");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("paintPrice");
    QTest::newRow("working day, shift 1") << false << 1 << 10.0 << 50.0;
    QTest::newRow("working day, shift 2") << false << 2 << 10.0 << 50.0;
    QTest::newRow("working day, shift 3") << false << 3 << 12.0 << 60.0;
    QTest::newRow("working day, overtime") << false << 4 << 15.0 << 75.0;
    QTest::newRow("day off, shift 1") << true << 1 << 20.0 << 100.0;
    QTest::newRow("day off, shift 2") << true << 2 << 20.0 << 100.0;
    QTest::newRow("day off, shift 3") << true << 3 << 24.0 << 120.0;
    QTest::newRow("day off, overtime") << true << 4 << 30.0 << 150.0;
}

// Gives the first column of the first row, or a null QVariant when the result has no columns.
QVariant scalar(const QString &sql, const QList<QPair<QString, QVariant>> &binds)
{
    Dataset ds(&DataModule6->ADO_DB, QStringLiteral("check"));
    ds.setSql(sql);
    for (const auto &b : binds)
        ds.setParam(b.first, b.second);
    ds.open();
    return ds.fieldCount() > 0 ? ds.valueAt(0, 0) : QVariant();
}

// A null result gives 0.
int idOf(const QString &sql, const QList<QPair<QString, QVariant>> &binds)
{
    return scalar(sql, binds).toInt();
}

int exec(const QString &sql, const QList<QPair<QString, QVariant>> &binds)
{
    return Command::run(&DataModule6->ADO_DB, sql, binds);
}

// nullif stores an empty position as SQL null.
int addWorker(const QString &fio, const QString &position)
{
    return idOf(QStringLiteral("insert into accounts_dep.person (fio, s_staffpos_hl) values (:f, nullif(:p, '')) returning id"),
                {{"f", fio}, {"p", position}});
}

int addGroup(const QString &caption)
{
    return idOf(QStringLiteral("insert into cmn_classifier.item (s_caption, id_level, b_excluded) values (:c, 2, 0) "
                               "returning id"),
                {{"c", caption}});
}

int addProduct(const QString &caption, int group, const QVariant &mass)
{
    return idOf(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa, id_class_item) values "
                               "(:c, :m, :g) returning id"),
                {{"c", caption}, {"m", mass}, {"g", group}});
}

// A vid_oper row is inserted only when no row has this kind text; otherwise the lowest existing id
// is reused. productKind is bound to the operation's naimen.
int addOperation(int product, const QString &kind, int productKind)
{
    return idOf(QStringLiteral("with added as (insert into accounts_dep.vid_oper (vid) select :k::text where not exists "
                               "(select 1 from accounts_dep.vid_oper where vid = :k::text) returning id) "
                               "insert into accounts_dep.oper (vid, naimen, i_id) select coalesce((select id from added), "
                               "(select min(id) from accounts_dep.vid_oper where vid = :k::text)), :n, :p returning id"),
                {{"k", kind}, {"n", productKind}, {"p", product}});
}

// All rows come back, each as a list in column order.
QList<QVariantList> rows(const QString &sql, const QList<QPair<QString, QVariant>> &binds)
{
    Dataset ds(&DataModule6->ADO_DB, QStringLiteral("check"));
    ds.setSql(sql);
    for (const auto &b : binds)
        ds.setParam(b.first, b.second);
    ds.open();
    QList<QVariantList> out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < ds.fieldCount(); ++c)
            row << ds.valueAt(r, c);
        out << row;
    }
    return out;
}

// Polls every 5 ms for a visible modal widget other than the one active at call time, so only a
// newly opened dialog triggers the action, and it fires once. After ten seconds it counts a
// timeout and closes any modal QDialog with result 2 so the test cannot hang.
void whenModal(std::function<void(QWidget *)> action)
{
    QWidget *before = QApplication::activeModalWidget();
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != before && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(w);
            return;
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ++g_modalTimeouts;
            if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dlg->done(2);
        }
    });
    timer->start();
}

int modalTimeouts()
{
    return g_modalTimeouts;
}

// The watch is armed before open(), which blocks in the dialog's modal loop. body is captured by
// reference, so the dialog must appear and be handled before withModal returns. A dialog still
// visible afterwards is closed with result 2.
void withModal(const std::function<void()> &open, const std::function<void(QWidget *)> &body)
{
    whenModal([&body](QWidget *w) {
        body(w);
        if (w->isVisible())
            if (auto *dlg = qobject_cast<QDialog *>(w))
                dlg->done(2);
    });
    open();
}

// Each character goes straight to the widget as a press and release with key code 0 and the
// character as text, regardless of focus.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}
