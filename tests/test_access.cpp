// The access modes the database enforces (data/roles.sql), the credentials
// libpq finds where an administrator keeps them, TLS, and the messages for a
// refused connection.
#include "Connection.h"
#include "DbError.h"
#include "Handler.h"
#include "OutputRows.h"
#include "Session.h"
#include "Startup.h"
#include "TestSupport.h"
#include "TimeSheetRows.h"
#include "Unit6.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The one password of every test login made in initTestCase. psqlAs, connectAs and the password
// files written by the tests all use it.
const QString kPassword = QStringLiteral("ceh-1");

// A port nobody listens on now, for a server of the test's own.
int freePort()
{
    // Binds a loopback socket with port 0 (a{} zeroes it), so the kernel picks an unused port.
    // getsockname reads the chosen port back, and the socket is closed so the cluster script can
    // bind that port.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(s, reinterpret_cast<sockaddr *>(&a), size);
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}

// A file only its owner reads, as libpq wants its password file.
QString privateFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
} // namespace

// In init every case gets a fresh copy of "tabel_bare" holding one worker, one product, one
// welding operation and one 4-hour output row on day. Cases that connect under another login do so
// on DataModule6's connection. The copy is dropped in cleanup.
class TestAccess : public QObject {
    Q_OBJECT
    QString database;
    int worker = 0, product = 0, oper = 0, rowId = 0;
    // A fixed March 2031 day, so the checks can name the day columns: d10 for the fixture row, and
    // d11 for the row saved one day later.
    const QDate day{2031, 3, 10};

    // One statement through psql as `login`; its error output (empty: it worked).
    QString psqlAs(const QString &login, const QString &sql)
    {
        // -X skips the user's psqlrc, and ON_ERROR_STOP=1 makes a failed statement give a non-zero
        // exit code. The password comes from PGPASSWORD. The result is empty on success, otherwise
        // the trimmed stderr, or "failed" when stderr is empty.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), kPassword);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", TestDb::host(), "-U", login, "-d",
                                         database, "-c", sql});
        p.waitForFinished(30000);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return p.exitCode() == 0 ? QString() : (err.isEmpty() ? QStringLiteral("failed") : err);
    }
    // The program's connection as `login`, the way the built-in one connects.
    void connectAs(const QString &login)
    {
        // Closed first so that open() uses the new connection string.
        DataModule6->ADO_DB.close();
        DataModule6->ADO_DB.setConnectionString(
            QStringLiteral("DATABASE=%1;SERVER=%2;UID=%3;PWD=%4;").arg(database, TestDb::host(), login, kPassword));
        DataModule6->ADO_DB.open();
    }

private slots:
    void initTestCase()
    {
        // The test owns the data module for the whole run.
        DataModule6 = new TDataModule6(this);
        recordMessages();
        // Every run drops and re-creates the four logins, so their password and membership are
        // known. t_nobody has an empty role, so no "in role" clause is added. For example,
        // ("t_reports", "tabel_reports") gives "create role t_reports login password '…' in role
        // tabel_reports".
        for (const auto &[login, role] : {qMakePair("t_foreman", "tabel_foreman"), qMakePair("t_reports", "tabel_reports"),
                                          qMakePair("t_warehouse", "tabel_warehouse"), qMakePair("t_nobody", "")}) {
            TestDb::adminRun(QStringLiteral("drop role if exists %1").arg(login));
            TestDb::adminRun(QStringLiteral("create role %1 login password '%2'%3")
                                 .arg(login, kPassword, *role ? QStringLiteral(" in role ") + role : QString()));
        }
    }
    void init()
    {
        // TestDb::create also connects DataModule6 to the copy, so the fixture below is written
        // under the default login.
        database = TestDb::create(QStringLiteral("tabel_bare"));
        worker = addWorker(QStringLiteral("Иванов И.И."));
        product = addProduct(QStringLiteral("ВМ-1"), addGroup(QStringLiteral("Верстаки")));
        oper = addOperation(product, QStringLiteral("Сварка"));
        // The id from SaveOutputRow is kept for aLoginInNoRoleWorksAsBefore, which accepts that
        // row.
        rowId = SaveOutputRow(0, outputRow(worker, product, oper, day, 4));
    }
    void cleanup() { TestDb::dropCurrent(); }

    // What a login in each mode's role may not do through psql, whatever the
    // program says: the server refuses it.
    void theServerHoldsEachModeToItsRights_data()
    {
        // Each row gives a login, one statement, and whether the server should accept it. Only
        // reading, and a warehouse login accepting rows, are meant to succeed.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        const QString accept = QStringLiteral("update accounts_dep.smena set ok = 'ok'");
        const QString cell = QStringLiteral("update accounts_dep.h_tabel set d10 = 12");
        // Inserts a shift-2 line with 8 hours on day 11 for every person, and no output row backs
        // those hours.
        const QString newLine =
            QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d11) select id, 2, 3, 2031, 8 "
                           "from accounts_dep.person");
        const QString remove = QStringLiteral("delete from accounts_dep.smena");
        const QString worker = QStringLiteral("insert into accounts_dep.person (fio) values ('Петров П.П.')");
        const QString read = QStringLiteral("select count(*) from accounts_dep.smena");
        QTest::newRow("foreman accepts") << "t_foreman" << accept << false;
        QTest::newRow("foreman writes a cell") << "t_foreman" << cell << false;
        QTest::newRow("foreman adds a line with hours no row has") << "t_foreman" << newLine << false;
        QTest::newRow("foreman deletes rows") << "t_foreman" << remove << false;
        QTest::newRow("foreman adds a worker") << "t_foreman" << worker << false;
        QTest::newRow("foreman reads") << "t_foreman" << read << true;
        QTest::newRow("foreman journal") << "t_foreman" << QStringLiteral("delete from accounts_dep.change_journal") << false;
        QTest::newRow("reports accepts") << "t_reports" << accept << false;
        QTest::newRow("reports reads") << "t_reports" << read << true;
        QTest::newRow("warehouse accepts") << "t_warehouse" << accept << true;
        QTest::newRow("warehouse changes hours") << "t_warehouse" << QStringLiteral("update accounts_dep.smena set time = 9")
                                                 << false;
        QTest::newRow("warehouse adds a row")
            << "t_warehouse" << QStringLiteral("insert into accounts_dep.smena (w_id, data, smena) values (1, '2031-03-11', 1)")
            << false;
    }
    void theServerHoldsEachModeToItsRights()
    {
        QFETCH(QString, login);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        // psqlAs returns empty when the statement worked, so success must match allowed exactly.
        const QString error = psqlAs(login, sql);
        QVERIFY2(error.isEmpty() == allowed, qPrintable(error));
        // A refusal must be the server's privilege error or the message containing «режиме
        // мастера». A failure for any other reason does not pass.
        if (!allowed)
            QVERIFY2(error.contains(QStringLiteral("permission denied")) || error.contains(QStringLiteral("режиме мастера")),
                     qPrintable(error));
        // The shift line's cell still holds what the rows say.
        QCOMPARE(scalar(QStringLiteral("select d10 from accounts_dep.h_tabel where smena = 1")).toInt(), 4);
    }

    // The client in foreman mode on a foreman's login: the role is taken for
    // the session, a row is saved with its day cell and journaled under the
    // login and the program's name; what the mode may not do fails at the server.
    void theClientInForemanModeSavesRows()
    {
        // From here on, DataModule6 runs as t_foreman until cleanup drops the copy.
        connectAs(QStringLiteral("t_foreman"));
        // A foreman login belongs to the foreman role only.
        QCOMPARE(LoginModeRoles(), QStringList{"tabel_foreman"});
        // Asking for full mode must throw a Refusal naming the missing tabel_full role.
        try {
            SetSession(QStringLiteral("полный"), QStringLiteral("full"));
            QFAIL("a foreman's login took the full mode");
        } catch (const Refusal &r) {
            QCOMPARE(r.text(), QStringLiteral("Учётной записи базы данных «t_foreman» работа в режиме «полный» не "
                                              "разрешена: она не входит в роль tabel_full. Обратитесь к администратору."));
        }
        // After the foreman session is set up, current_user is the role, not the login.
        SetSession(QStringLiteral("мастер"), QStringLiteral("foreman"));
        QCOMPARE(scalar(QStringLiteral("select current_user::text")).toString(), QStringLiteral("tabel_foreman"));
        // Six hours on day 11 must appear in the shift-1 line's d11 cell.
        const int saved = SaveOutputRow(0, outputRow(worker, product, oper, day.addDays(1), 6));
        QVERIFY(saved > 0);
        QCOMPARE(scalar(QStringLiteral("select d11 from accounts_dep.h_tabel where smena = 1")).toInt(), 6);
        // The journal row must name the login, plus the application name with the mode and the
        // workstation.
        const QString app = QCoreApplication::applicationName() + QStringLiteral(" (foreman) on ") + Workstation();
        QCOMPARE(rows(QStringLiteral("select db_user, application from accounts_dep.change_journal where tbl = 'smena' and "
                                     "row_id = :id"),
                      {{"id", saved}}),
                 (QList<QVariantList>{{"t_foreman", app}}));
        // Accepting a row is refused with SQLSTATE 42501, insufficient privilege.
        try {
            MarkOutputRow(saved, QStringLiteral("ok"));
            QFAIL("a foreman accepted a row");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("42501"));
        }
        // The role outlives a reconnection.
        DataModule6->ADO_DB.close();
        DataModule6->ADO_DB.open();
        QCOMPARE(scalar(QStringLiteral("select current_user::text")).toString(), QStringLiteral("tabel_foreman"));
    }

    // A login in none of the roles works as before, with its own rights.
    void aLoginInNoRoleWorksAsBefore()
    {
        // This case stays on the default connection from init, whose login is in none of the mode
        // roles.
        QCOMPARE(LoginModeRoles(), QStringList());
        SetSession(QStringLiteral("мастер"), QStringLiteral("foreman"));
        // The session is set, yet current_user stays the login, and the acceptance below succeeds.
        QCOMPARE(scalar(QStringLiteral("select current_user::text")).toString(), QStringLiteral("sys"));
        MarkOutputRow(rowId, QStringLiteral("ok"));
        QCOMPARE(scalar(QStringLiteral("select ok from accounts_dep.smena where id = :id"), {{"id", rowId}}).toString(),
                 QStringLiteral("ok"));
    }

    // tabel-batch with the login the environment names (PGUSER, the password in
    // a password file): a foreman's and a reports login may not write, a
    // reports login prints; a wrong password is told in Russian.
    void tabelBatchTakesTheLoginsMode_data()
    {
        // The columns are the login, the password written to its password file, the command, the
        // expected exit code and the expected start of stderr (empty meaning nothing on stderr).
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // The foreman case checks the whole message up to its newline; the others check only a
        // prefix.
        QTest::newRow("foreman rebuilds") << "t_foreman" << kPassword << QStringList{"rebuild-shifts", "2031-03"} << 1
                                          << "Команда «rebuild-shifts» меняет данные, а учётной записи базы данных не "
                                             "разрешён полный режим (роль tabel_full). Обратитесь к администратору.\n";
        QTest::newRow("reports rebuilds") << "t_reports" << kPassword << QStringList{"rebuild-shifts", "2031-03"} << 1
                                          << "Команда «rebuild-shifts» меняет данные";
        // "@pdf" is a placeholder that the test replaces with a path in its own temporary folder.
        QTest::newRow("reports prints") << "t_reports" << kPassword
                                        << QStringList{"report", "workers", "--from", "2031-03-01", "--to", "2031-04-01", "-o",
                                                       "@pdf"}
                                        << 0
                                        << "";
        QTest::newRow("a login in no role rebuilds") << "t_nobody" << kPassword
                                                     << QStringList{"rebuild-shifts", "2031-03"} << 1
                                                     << "Команда «rebuild-shifts» не выполнена. Недостаточно прав для этой "
                                                        "команды.";
        QTest::newRow("wrong password") << "t_foreman" << "nope" << QStringList{"check", "2031-03"} << 1
                                        << "Нет подключения к базе данных: Сервер базы данных не принял пароль учётной "
                                           "записи";
    }
    void tabelBatchTakesTheLoginsMode()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QStringList, command);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir dir;
        // The "*:*:*:" prefix makes the line match any host, port and database for that user.
        const QString pgpass = privateFile(dir, QStringLiteral("pgpass"), QStringLiteral("*:*:*:%1:%2\n").arg(login, password));
        command.replaceInStrings(QStringLiteral("@pdf"), dir.filePath(QStringLiteral("workers.pdf")));
        // connected = true puts the test database in front of the command. Only PGUSER and
        // PGPASSFILE name the login.
        const BatchRun run = runBatch(command, true, {"PGUSER=" + login, "PGPASSFILE=" + pgpass});
        QVERIFY2(run.code == code, qPrintable(run.err));
        QVERIFY2(says.isEmpty() ? run.err.isEmpty() : run.err.startsWith(says), qPrintable(run.err));
        // Whatever the outcome, stderr must not show the test cluster's default password.
        QVERIFY(!run.err.contains(QStringLiteral("qmtvrok")));
        if (code == 0)
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("workers.pdf"))).size() > 0);
        // The fixture row gives the only shift line. A refused rebuild and a report must both
        // leave it that way.
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel")).toInt(), 1); // nothing rebuilt
    }

    // Where the connection's credentials come from.
    void credentialsComeFromTheEnvironment_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        // An empty entry means the part is left out, so libpq takes it from the service or the
        // environment.
        QTest::addColumn<QStringList>("expected"); // service, database, server, user, password, sslmode
        // With nothing given, the built-in database, server, login, password and sslmode are used.
        QTest::newRow("nothing named: built in") << QStringList{} << QStringList{}
                                                 << QStringList{"", "prodbase", "localhost", "sys", "qmtvrok", "allow"};
        QTest::newRow("PGSERVICE") << QStringList{} << QStringList{"PGSERVICE=ceh"}
                                   << QStringList{"ceh", "", "", "", "", ""};
        // --service overrides PGSERVICE. A service leaves every other part empty, unless a
        // database and server are given as arguments, as the next row shows.
        QTest::newRow("--service before PGSERVICE")
            << QStringList{"--service", "ceh2"} << QStringList{"PGSERVICE=ceh"} << QStringList{"ceh2", "", "", "", "", ""};
        QTest::newRow("a service with a database and server")
            << QStringList{"plant", "db.plant", "--service", "ceh2"} << QStringList{}
            << QStringList{"ceh2", "plant", "db.plant", "", "", ""};
        // PGUSER clears the built-in login and password, so libpq finds them through PGUSER and
        // the password file. PGHOST also clears the server.
        QTest::newRow("PGUSER: the password libpq finds") << QStringList{} << QStringList{"PGUSER=master1"}
                                                          << QStringList{"", "prodbase", "localhost", "", "", ""};
        QTest::newRow("PGUSER and PGHOST") << QStringList{} << QStringList{"PGUSER=master1", "PGHOST=db.plant"}
                                           << QStringList{"", "prodbase", "", "", "", ""};
    }
    void credentialsComeFromTheEnvironment()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        QFETCH(QStringList, expected);
        // An empty environment, not the system one, so the machine's own PG variables do not leak
        // into the result. section() splits at the first '=' only.
        QProcessEnvironment e;
        for (const QString &v : env)
            e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        const ConnectionParams p = parseConnectionString(ConnectionStringFromArgs(args, e));
        QCOMPARE((QStringList{p.service, p.database, p.server, p.user, p.password, p.sslmode}), expected);
    }

    // A service file with TLS: the connection is encrypted and the server's
    // certificate verified; a certificate the service does not trust, and a
    // wrong password, are told in Russian.
    void aServiceConnectsOverTls()
    {
        // The cluster's own folder under /tmp. The pgcluster script starts a TLS server there on a
        // free port, with up to 120 s to do so.
        QTemporaryDir cluster(QStringLiteral("/tmp/tabel-tls-XXXXXX"));
        const int port = freePort();
        QProcess start;
        start.start(PgclusterScript(), {QStringLiteral("start-tls"), cluster.path(), QString::number(port)});
        QVERIFY(start.waitForFinished(120000));
        QVERIFY2(start.exitCode() == 0, start.readAllStandardError().constData());
        // The destructor stops the server even when a QVERIFY or QFAIL returns early. It is
        // declared after cluster, so it runs before the temporary folder is removed.
        struct Stop {
            QString dir;
            ~Stop() { QProcess::execute(PgclusterScript(), {QStringLiteral("stop"), dir}); }
        } stop{cluster.path()};

        QTemporaryDir home;
        // Both services use verify-full. ceh trusts the server's own certificate, and stranger
        // trusts other.crt, which did not sign it.
        const QString services = privateFile(
            home, QStringLiteral("pg_service.conf"),
            QStringLiteral("[ceh]\nhost=localhost\nport=%1\ndbname=postgres\nuser=sys\nsslmode=verify-full\nsslrootcert=%2\n\n"
                           "[stranger]\nhost=localhost\nport=%1\ndbname=postgres\nuser=sys\nsslmode=verify-full\n"
                           "sslrootcert=%3\n")
                .arg(port)
                .arg(cluster.filePath(QStringLiteral("server.crt")), cluster.filePath(QStringLiteral("other.crt"))));
        const QString pgpass = privateFile(home, QStringLiteral("pgpass"), QStringLiteral("localhost:%1:*:sys:qmtvrok\n").arg(port));
        // Set in this process so that libpq reads these files when Connection opens.
        qputenv("PGSERVICEFILE", services.toUtf8());
        qputenv("PGPASSFILE", pgpass.toUtf8());
        // Each call opens a new named Connection for the service, with no database, server or
        // environment given. It returns pg_stat_ssl's ssl flag for its own backend, "true" when
        // the link is encrypted.
        auto opened = [](const QString &service) {
            Connection c(QStringLiteral("tls-") + service);
            c.setConnectionString(ConnectionStringFor(service, QString(), QString(), QProcessEnvironment()));
            c.open();
            const QByteArray sql = "select ssl::text from pg_stat_ssl where pid = pg_backend_pid()";
            return QString::fromUtf8(c.exec(sql, 0, nullptr, nullptr, nullptr).value(0, 0));
        };
        QCOMPARE(opened(QStringLiteral("ceh")), QStringLiteral("true"));
        try {
            opened(QStringLiteral("stranger"));
            QFAIL("a certificate nobody signed was trusted");
        } catch (const DbError &e) {
            // The certificate refusal has its own state and a Russian explanation.
            QCOMPARE(e.sqlState(), kCertificateState);
            QVERIFY(e.russianText().startsWith(QStringLiteral("Сертификат сервера базы данных не прошёл проверку")));
        }
        try {
            // An unknown service name fails with kServiceState.
            opened(QStringLiteral("nowhere"));
            QFAIL("a service nobody described connected");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), kServiceState);
        }
        // Rewrites the password file with a wrong password. The next open must fail with 28P01,
        // invalid password.
        privateFile(home, QStringLiteral("pgpass"), QStringLiteral("localhost:%1:*:sys:wrong\n").arg(port));
        try {
            opened(QStringLiteral("ceh"));
            QFAIL("a wrong password connected");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("28P01"));
        }
        // Removes the variables so later code does not read the deleted files.
        qunsetenv("PGSERVICEFILE");
        qunsetenv("PGPASSFILE");
    }
};

QTEST_MAIN(TestAccess)
#include "test_access.moc"
