// Long reads from a streaming standby: reports, exports and the month check
// read there, a program's own writes show there before it reads, and a
// standby down or lagging leaves the reads on the primary with a note.
#include "Connection.h"
#include "MonthCheck.h"
#include "OutputRows.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "TimeSheetRows.h"
#include "Unit6.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A statement on the standby as its superuser; its first value.
QString onStandby(const QString &dir, const QString &database, const QString &sql)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("tabel-admin"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("psql"), {"-X", "-tA", "-h", dir + QStringLiteral("/sock"), "-U", "postgres", "-d", database, "-c", sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool run(const QStringList &args)
{
    QProcess p;
    p.start(PgclusterScript(), args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}
} // namespace

class TestStandby : public QObject {
    Q_OBJECT
    QTemporaryDir standby{QStringLiteral("/tmp/tabel-standby-XXXXXX")};
    QString database;
    QStringList notes;

    QString standbyConnection() const
    {
        return QStringLiteral("DATABASE=%1;SERVER=%2/sock;UID=sys;PWD=qmtvrok;").arg(database, standby.path());
    }
    // The standby has what the primary has written so far.
    bool caughtUp()
    {
        const QString lsn = scalar(QStringLiteral("select pg_current_wal_lsn()::text")).toString();
        for (int i = 0; i < 200; ++i) {
            if (onStandby(standby.path(), QStringLiteral("postgres"),
                          QStringLiteral("select pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(lsn)) == QLatin1String("t"))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    int commitsOnStandby()
    {
        return onStandby(standby.path(), QStringLiteral("postgres"),
                         QStringLiteral("select xact_commit + xact_rollback from pg_stat_database where datname = '%1'")
                             .arg(database))
            .toInt();
    }

private slots:
    void initTestCase()
    {
        DataModule6 = new TDataModule6(this);
        recordMessages();
        database = TestDb::create(QStringLiteral("tabel_tpl"));
        const QString primary = QFileInfo(TestDb::host()).path();
        QVERIFY(run({QStringLiteral("standby"), standby.path(), primary}));
        QVERIFY(caughtUp());
        DataModule6->ADO_DB.setReadNote([this](const QString &text) { notes << text; });
    }
    void cleanupTestCase()
    {
        run({QStringLiteral("stop"), standby.path()});
        TestDb::dropCurrent();
    }
    void init()
    {
        notes.clear();
        DataModule6->ADO_DB.setReadServer(standbyConnection());
    }

    // A row saved on the primary is read on the standby right after: the
    // reader waits for the standby to replay it.
    void aReadSeesTheProgramsOwnWrite()
    {
        const int worker = idOf(QStringLiteral("select min(id) from accounts_dep.person"));
        const int oper = idOf(QStringLiteral("select min(o.id) from accounts_dep.oper o join accounts_dep.izdel i on i.id = "
                                             "o.i_id where o.id not in (7777, 7778, 7779)"));
        const int product = idOf(QStringLiteral("select i_id from accounts_dep.oper where id = :o"), {{"o", oper}});
        const int id = SaveOutputRow(0, outputRow(worker, product, oper, QDate(2026, 11, 29), 1, 10, 1));
        Connection *reader = DataModule6->ADO_DB.reader();
        QCOMPARE(runStatement(reader, StatementParams(QStringLiteral("select pg_is_in_recovery()"), {})).rows[0][0].toBool(),
                 true);
        QCOMPARE(runStatement(reader, StatementParams(QStringLiteral("select count(*) from accounts_dep.smena where id = :id"),
                                                      {{QStringLiteral("id"), id}}))
                     .rows[0][0]
                     .toInt(),
                 1);
        QVERIFY(notes.isEmpty());
    }

    // After a rebuild on the primary, a report and an export read on the
    // standby equal those read on the primary; the standby ran their statements.
    void papersFromTheStandbyEqualThePrimarys()
    {
        RebuildShifts(11, 2026);
        QTemporaryDir files;
        const QStringList connection{QStringLiteral("-d"), database, QStringLiteral("-s"), TestDb::host()};
        const QStringList readServer{QStringLiteral("--read-server"), standby.path() + QStringLiteral("/sock")};
        const QStringList report{"report", "workers", "--from", "2026-11-01", "--to", "2026-12-01", "-o"};
        const QStringList payroll{"export", "payroll", "2026-11", "-o"};
        const int before = commitsOnStandby();
        const BatchRun primaryReport = runBatch(connection + report + QStringList{files.filePath("p.pdf")}, false);
        const BatchRun standbyReport = runBatch(connection + readServer + report + QStringList{files.filePath("s.pdf")}, false);
        const BatchRun primaryExport = runBatch(connection + payroll + QStringList{files.filePath("p.xlsx")}, false);
        const BatchRun standbyExport = runBatch(connection + readServer + payroll + QStringList{files.filePath("s.xlsx")}, false);
        for (const BatchRun &r : {primaryReport, standbyReport, primaryExport, standbyExport})
            QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(pdfText(files.filePath("s.pdf")), pdfText(files.filePath("p.pdf")));
        QCOMPARE(readXlsx(files.filePath("s.xlsx")), readXlsx(files.filePath("p.xlsx")));
        QVERIFY(commitsOnStandby() > before);
        // The month check reads there too.
        const int checkBefore = commitsOnStandby();
        CheckMonth(11, 2026);
        DataModule6->ADO_DB.close();
        DataModule6->ADO_DB.open(); // its sessions end, their counts written
        QTRY_VERIFY(commitsOnStandby() > checkBefore);
    }

    // A standby whose replay stands still: the read waits a few seconds, then
    // goes to the primary with a note.
    void aLaggingStandbyLeavesTheReadOnThePrimary()
    {
        const auto applyDelay = [this](const QString &setting) {
            onStandby(standby.path(), QStringLiteral("postgres"), QStringLiteral("alter system ") + setting);
            onStandby(standby.path(), QStringLiteral("postgres"), QStringLiteral("select pg_reload_conf()"));
        };
        applyDelay(QStringLiteral("set recovery_min_apply_delay = '30s'"));
        QTest::qWait(300); // the standby has read its settings
        exec(QStringLiteral("update accounts_dep.ver set delim = delim"));
        Connection *reader = DataModule6->ADO_DB.reader();
        applyDelay(QStringLiteral("reset recovery_min_apply_delay"));
        QCOMPARE(runStatement(reader, StatementParams(QStringLiteral("select pg_is_in_recovery()"), {})).rows[0][0].toBool(),
                 false);
        QCOMPARE(notes, QStringList{"Резервный сервер отстаёт от основного больше чем на 3 с; данные читаются с основного."});
    }

    // A standby that is down never stops month-end: the client reads the
    // primary with a note, tabel-batch says so on its error output.
    void aStandbyDownLeavesTheReadOnThePrimary()
    {
        QVERIFY(run({QStringLiteral("stop"), standby.path()}));
        DataModule6->ADO_DB.setReadServer(standbyConnection()); // asked again now
        Connection *reader = DataModule6->ADO_DB.reader();
        QCOMPARE(runStatement(reader, StatementParams(QStringLiteral("select pg_is_in_recovery()"), {})).rows[0][0].toBool(),
                 false);
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes[0].startsWith(QStringLiteral("Резервный сервер недоступен (Нет связи с базой данных.)")),
                 qPrintable(notes[0]));
        QTemporaryDir files;
        const BatchRun r = runBatch({"--read-server", standby.path() + QStringLiteral("/sock"), "report", "workers", "--from",
                                     "2026-11-01", "--to", "2026-12-01", "-o", files.filePath("r.pdf")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.startsWith(QStringLiteral("Резервный сервер недоступен")), qPrintable(r.err));
        QVERIFY(QFileInfo(files.filePath("r.pdf")).size() > 0);
    }
};

QTEST_MAIN(TestStandby)
#include "test_standby.moc"
