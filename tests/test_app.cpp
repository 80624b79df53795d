// Start-up, the version watchdog and the login.
#include "Application.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "DbError.h"
#include "RadioGroup.h"
#include "Startup.h"
#include "Format.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit23.h"
#include "Unit6.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {
// The build date and time given to every TForm1 started here, laid out like the compiler's
// __DATE__ and __TIME__ strings, with a blank-padded day.
const QString kDate = QStringLiteral("Mar  5 2026");
const QString kTime = QStringLiteral("14:07:09");
// The date part of the stamp ParseBuildStamp must derive from kDate, as a yyyymmdd integer.
const int kStampDate = 20260305;
// The time part is seconds since midnight: 14*3600 + 7*60 + 9 = 50400 + 420 + 9 = 50829, the
// number the watchdog rows and the login title expect.
const int kStampTime = 14 * 3600 + 7 * 60 + 9;
} // namespace

// Runs start-up, connection-string building, build stamps, the version check and the login against
// a fresh database copy per test; init and cleanup reset the shared recorder, counter, Form1 and
// the copy between tests.
class TestApp : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // Counts how often the application asks to end itself, through the hook set in initTestCase,
    // so a termination never ends the test runner.
    int terminations = 0;

    // Every form gets the same build strings, so the stamps it computes can be compared with
    // kStampDate and kStampTime.
    TForm1 *start(const QStringList &args)
    {
        return new TForm1(args, kDate, kTime);
    }
    TForm1 *startOnCopy()
    {
        // A new copy per test; cleanup drops it again with TestDb::dropCurrent.
        const QString db = TestDb::createCopy();
        return start({db, TestDb::host()});
    }
    // Returns, in the order of names, each name whose widget or action under Form1 exists and is
    // enabled; a name with no such object is left out, exactly like a disabled one.
    QStringList enabledNames(const QStringList &names)
    {
        QStringList on;
        for (const QString &n : names) {
            if (auto *w = Form1->findChild<QWidget *>(n); w && w->isEnabled())
                on << n;
            if (auto *a = Form1->findChild<QAction *>(n); a && a->isEnabled())
                on << n;
        }
        return on;
    }

private slots:
    // Runs once for the whole class; newerBuildEndsThisOneWithinFiveSeconds swaps the hook out and
    // puts this counting hook back.
    void initTestCase()
    {
        messages = recordMessages();
        Application::setTerminateHook([this] { ++terminations; });
    }
    void init()
    {
        // Reset before every test and data row, so counts and messages never carry over.
        messages->clear();
        terminations = 0;
    }
    void cleanup()
    {
        // Deletes the main form created by start, then drops the database copy of this test.
        delete Form1;
        TestDb::dropCurrent();
    }

    void connectionString_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("server");
        // A single argument, or an empty server, keeps both defaults; only two non-empty arguments
        // replace the database and the server.
        QTest::newRow("no arguments") << QStringList{} << "prodbase" << "localhost";
        QTest::newRow("only the database") << QStringList{"other"} << "prodbase" << "localhost";
        QTest::newRow("empty server") << QStringList{"other", ""} << "prodbase" << "localhost";
        QTest::newRow("both") << QStringList{"factory", "db.plant.local"} << "factory" << "db.plant.local";
    }
    void connectionString()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, database);
        QFETCH(QString, server);
        const QString text = ConnectionStringFromArgs(args);
        // The two values sit between fixed driver, port, user and option keys; the whole string is
        // then parsed back to prove each value survives the round trip.
        QVERIFY(text.startsWith(QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + database + ";SERVER=" + server +
                                ";PORT=5432;UID=sys;PWD=qmtvrok;SSLmode=allow;ReadOnly=0;Protocol=7.4;"));
        QVERIFY(text.endsWith(QStringLiteral("D6=-101;OptionalErrors=0;XaOpt=1")));
        const ConnectionParams p = parseConnectionString(text);
        QCOMPARE(p.database, database);
        QCOMPARE(p.server, server);
        QCOMPARE(p.port, 5432);
        QCOMPARE(p.user, QStringLiteral("sys"));
        QCOMPARE(p.password, QStringLiteral("qmtvrok"));
        QCOMPARE(p.sslmode, QStringLiteral("allow"));
    }

    // The program's two arguments are values: a ";", "=" or a brace in them
    // stays in the name, never starts another key.
    void connectionNamesAreValues()
    {
        // A ";" in the database and an injected DATABASE and UID inside the server must come back
        // whole, and the user must stay the default.
        const ConnectionParams p =
            parseConnectionString(ConnectionStringFromArgs({"plant;test", "db.plant;DATABASE=prodbase;UID=x}"}));
        QCOMPARE(p.database, QStringLiteral("plant;test"));
        QCOMPARE(p.server, QStringLiteral("db.plant;DATABASE=prodbase;UID=x}"));
        QCOMPARE(p.user, QStringLiteral("sys"));
        // On the parsing side a braced value treats "}}" as one literal brace, so "{a}}b}" yields
        // "a}b".
        QCOMPARE(parseConnectionString(QStringLiteral("DATABASE={a}}b};SERVER= c ")).database, QStringLiteral("a}b"));
    }

    void buildStamp_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("stampDate");
        QTest::addColumn<int>("stampTime");
        // The stamp is yyyymmdd for the date and seconds for the time; for example 23:59:59 gives
        // 23*3600 + 59*60 + 59 = 86399, and midnight gives 0.
        QTest::newRow("day with a leading blank") << "Mar  5 2026" << "14:07:09" << 20260305 << 50829;
        QTest::newRow("two-digit day") << "Dec 31 2025" << "23:59:59" << 20251231 << 86399;
        QTest::newRow("midnight") << "Jan 01 2027" << "00:00:00" << 20270101 << 0;
    }
    void buildStamp()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(int, stampDate);
        QFETCH(int, stampTime);
        const BuildStamp s = ParseBuildStamp(date, time);
        QCOMPARE(s.date, stampDate);
        QCOMPARE(s.time, stampTime);
    }

    void unreachableDatabaseEndsTheStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no server") << QStringList{"prodbase", "/nonexistent/socket/dir"} << "Нет связи с базой данных.";
        // The server is left empty here and replaced by the live host in the test, so this row
        // reaches the server and fails on the database name alone.
        QTest::newRow("unknown database") << QStringList{"no_such_database", QString()}
                                          << "На сервере нет базы данных с таким именем.";
    }
    void unreachableDatabaseEndsTheStart()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        if (args[1].isEmpty())
            args[1] = TestDb::host();
        TForm1 *form = start(args);
        // Start-up must not throw: the form exists but is not connected, exactly one message is
        // shown, the program asks to end once, and the login form is never created.
        QVERIFY(!form->Connected);
        QCOMPARE(messages->entries.size(), 1);
        // Russian first and whole; libpq's own text only under "Подробнее".
        QCOMPARE(messages->entries[0].text, QStringLiteral("Подключение к БД отсутсвует!!!\n\n") + reason);
        QVERIFY(!messages->entries[0].details.isEmpty());
        QCOMPARE(messages->entries[0].caption, QStringLiteral("Ошибка!"));
        QCOMPARE(terminations, 1);
        QVERIFY(!Form23);
    }

    void programExitsWhenTheServerIsUnreachable()
    {
        // Starts the real binary as its own process; with TABEL_NONINTERACTIVE set it must exit
        // with a non-zero code and print the connection message on standard error.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TABEL_NONINTERACTIVE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(qEnvironmentVariable("TABEL_BIN"), {QStringLiteral("prodbase"), QStringLiteral("/nonexistent/socket/dir")});
        // waitForFinished returns false after 20 seconds, which fails the test instead of hanging
        // it.
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("Подключение к БД отсутсвует!!!")));
    }

    void helpAndVersionNeedNoServer_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("begins");
        QTest::newRow("--version") << "--version" << "Табель 0.4.0 (сборка ";
        // Each option must exit with 0 and start standard output with the given text.
        QTest::newRow("--help") << "--help" << "Использование: tabel [--service ИМЯ] [база сервер]\n";
    }
    void helpAndVersionNeedNoServer()
    {
        QFETCH(QString, option);
        QFETCH(QString, begins);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the platform and the display removed, only a run that answers before any GUI is
        // needed can pass.
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // no display either
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("TABEL_BIN"), {option});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.startsWith(begins), qPrintable(out));
    }

    void wrongPasswordIsRefused()
    {
        TestDb::createCopy();
        // Connects directly through Connection as postgres with a wrong password; the server's
        // SQLSTATE 28P01 must reach DbError unchanged, next to a Russian explanation.
        Connection c(QStringLiteral("wrong"));
        c.setConnectionString(TestDb::connectionString(QStringLiteral("postgres"), QStringLiteral("nope")));
        try {
            c.open();
            QFAIL("a wrong password connected");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("28P01"));
            QVERIFY(e.russianText().startsWith(QStringLiteral("Сервер базы данных не принял пароль")));
        }
    }

    void watchdogRecordsOlderOrMissingStamps_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("written");
        // The build's stamp is written when the table is empty or holds an earlier stamp (same
        // date and 50828 < 50829 counts too); an equal stamp is left alone.
        QTest::newRow("empty table") << "delete from accounts_dep.ver" << true;
        QTest::newRow("older date") << "update accounts_dep.ver set d = 20260304, t = 90000" << true;
        QTest::newRow("same date, earlier time") << "update accounts_dep.ver set d = 20260305, t = 50828" << true;
        QTest::newRow("equal stamp") << "update accounts_dep.ver set d = 20260305, t = 50829" << false;
    }
    void watchdogRecordsOlderOrMissingStamps()
    {
        QFETCH(QString, setup);
        QFETCH(bool, written);
        TForm1 *form = startOnCopy();
        exec(setup);
        // After CheckVersion the table holds the same row whether or not it was rewritten, so this
        // trigger counts inserts and updates to tell the cases apart.
        exec(QStringLiteral("create table accounts_dep.ver_writes (n int); "
                            "create function accounts_dep.count_ver() returns trigger language plpgsql as "
                            "$$ begin insert into accounts_dep.ver_writes values (1); return new; end $$; "
                            "create trigger ver_writes after insert or update on accounts_dep.ver "
                            "for each row execute function accounts_dep.count_ver()"));
        form->CheckVersion();
        QCOMPARE(rows(QStringLiteral("select d, t from accounts_dep.ver")),
                 (QList<QVariantList>{{kStampDate, kStampTime}}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.ver_writes")).toInt(), written ? 1 : 0);
        QCOMPARE(terminations, 0);
        QVERIFY(messages->entries.isEmpty());
        // DbDelim ends up empty only in the empty-table row and "." in every other row.
        QCOMPARE(DataModule6->DbDelim, written && setup.startsWith("delete") ? QString() : QStringLiteral("."));
    }

    void newerBuildEndsThisOneWithinFiveSeconds()
    {
        TForm1 *form = startOnCopy();
        // 50830 is one second later than this build's 50829, so the stored build is newer and this
        // one must give way.
        exec(QStringLiteral("update accounts_dep.ver set d = 20260305, t = 50830"));
        // Nobody answers the message: the box waits until the program is told to end.
        struct Unanswered : MessageSink {
            QElapsedTimer shownAt;
            QString text;
            QEventLoop loop;
            bool show(const MessageRequest &r) override
            {
                text = r.text;
                shownAt.start();
                QTimer::singleShot(8000, &loop, &QEventLoop::quit);
                loop.exec();
                return true;
            }
        };
        auto sink = std::make_unique<Unanswered>();
        Unanswered *box = sink.get();
        // setSink hands back the recorder, which is put back after CheckVersion so later tests
        // record again.
        auto previous = Messages::setSink(std::move(sink));
        qint64 endedAfter = -1;
        // Only the first call records the delay; quitting the loop lets show return and
        // CheckVersion finish.
        Application::setTerminateHook([&] {
            if (endedAfter < 0)
                endedAfter = box->shownAt.elapsed();
            box->loop.quit();
        });
        form->CheckVersion();
        Messages::setSink(std::move(previous));
        Application::setTerminateHook([this] { ++terminations; });
        QCOMPARE(box->text, QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
        // About five seconds after the box appears, with 500 ms of slack before and 1000 ms after.
        QVERIFY2(endedAfter >= 4500 && endedAfter <= 6000, qPrintable(QString::number(endedAfter)));
        // Nothing of the newer build's record was overwritten.
        QCOMPARE(rows(QStringLiteral("select d, t from accounts_dep.ver")), (QList<QVariantList>{{20260305, 50830}}));
    }

    void loginCaptionShowsTheBuild()
    {
        startOnCopy();
        // The title joins kStampDate and kStampTime with a dot.
        QCOMPARE(Form23->windowTitle(), QStringLiteral("Авторизация (build: 20260305.50829)"));
        // The field says what it asks for, and the box is as wide as its title.
        QCOMPARE(Form23->Label1->text(), QStringLiteral("Слово доступа:"));
        QCOMPARE(Form23->Label1->buddy(), static_cast<QWidget *>(Form23->Edit1));
        // The box's size hint must exceed the pixel width of its title text.
        QVERIFY(Form23->sizeHint().width() > Form23->fontMetrics().horizontalAdvance(Form23->windowTitle()));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Табель"));
        Form23->Edit1->setText(QStringLiteral("6352"));
        // Four characters give four asterisks; the field is cleared again afterwards.
        QCOMPARE(Form23->Edit1->displayText(), QStringLiteral("****")); // an asterisk per character
        Form23->Edit1->clear();
    }

    void accessWordsSelectTheMode_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("disabled");
        const QStringList none;
        QTest::newRow("full") << "36172503" << none;
        // Words are trimmed before they are matched, so blanks or a leading tab still select a
        // mode, and UserRole holds the trimmed word.
        QTest::newRow("full, short word, blanks around") << "  6352 " << none;
        QTest::newRow("foreman") << "brovnik" << QStringList{"Button2", "Button3", "N2", "N11"};
        QTest::newRow("reports only") << "vartel"
                                      << QStringList{"Button1", "Button2", "Button3", "RadioButton1", "RadioButton2",
                                                     "RadioButton3", "RadioButton4", "CBox1", "Button8", "DBGrid2",
                                                     "N2", "N11", "DateT"};
        QTest::newRow("warehouse") << "\ttumop" << QStringList{"Button1", "Button2", "Button3", "N2", "N11"};
    }
    void accessWordsSelectTheMode()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, disabled);
        startOnCopy();
        // The controls a mode may take away; Button1/Button2 wait for the editor and are left out.
        const QStringList watched{"Button3", "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                                  "CBox1", "Button8", "DBGrid2", "N2", "N11", "DateT", "N5"};
        QStringList expected;
        for (const QString &n : watched)
            if (!disabled.contains(n))
                expected << n;
        QStringList seen;
        QString role;
        // The callback gets the main window while it runs modally, records its state, then clicks
        // Button4, which asks "Завершить работу?" and ends with the recorder's answer.
        whenModal([&](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(Form1));
            seen = enabledNames(watched);
            role = Form1->UserRole;
            Form1->Button4->click();
        });
        Form23->Edit1->setText(word);
        QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        // No modal wait may run into its timeout, which would mean the callback did not end the
        // window.
        QCOMPARE(modalTimeouts(), 0);
        QCOMPARE(seen, expected);
        QCOMPARE(role, word.trimmed());
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Завершить работу?")}); // "Выход" asks first
        // Closing the main window also ended the login, so Form23 is hidden.
        QVERIFY(!Form23->isVisible()); // closing the main window ended the login
    }

    // Esc (like Alt+F4 and "Выход") asks before the program ends; No keeps it.
    void escapeAsksBeforeEnding()
    {
        startOnCopy();
        bool stayed = false;
        whenModal([&](QWidget *w) {
            // The first Esc gets No and must leave the window open; the second falls back to the
            // default Yes and closes it.
            messages->answers = {false};
            QTest::keyClick(w, Qt::Key_Escape);
            stayed = w->isVisible();
            QTest::keyClick(w, Qt::Key_Escape); // the default answer: Yes
        });
        Form23->Edit1->setText(QStringLiteral("6352"));
        QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        QCOMPARE(modalTimeouts(), 0);
        QVERIFY(stayed);
        // One question per Esc, the same text both times.
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Завершить работу?"), QStringLiteral("Завершить работу?")}));
        QVERIFY(!Form1->isVisible());
    }

    void modesRestrictTheReportsScreen_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<int>("productKind");
        QTest::newRow("full") << "6352" << QStringList{} << 0;
        QTest::newRow("foreman") << "brovnik" << QStringList{"Button1", "Button2", "Button4", "Button6"} << 0;
        QTest::newRow("reports only") << "vartel" << QStringList{} << 0;
        // The warehouse word also disables the product-kind group and moves it to index 1.
        QTest::newRow("warehouse") << "tumop" << QStringList{"Button1", "Button2", "Button4", "Button6", "RadioGroup1"} << 1;
    }
    void modesRestrictTheReportsScreen()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, disabled);
        QFETCH(int, productKind);
        startOnCopy();
        // Whatever screen the program attaches as its reports screen gets the mode's limits.
        QWidget reports;
        for (const char *name : {"Button1", "Button2", "Button3", "Button4", "Button6"})
            make<QPushButton>(&reports, name, QString::fromLatin1(name));
        auto *kinds = new RadioGroup(&reports, QStringLiteral("RadioGroup1"), QStringLiteral("Вид продукции"),
                                     {QStringLiteral("Все"), QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")});
        // Starts on index 0; only the warehouse row may move it.
        kinds->setItemIndex(0);
        Form23->ReportsScreen = &reports;
        // Closing the main window at once ends its modal run, so the click on Button1 returns.
        whenModal([](QWidget *) { Form1->close(); });
        Form23->Edit1->setText(word);
        QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        QStringList off;
        for (const char *name : {"Button1", "Button2", "Button3", "Button4", "Button6", "RadioGroup1"})
            if (!reports.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled())
                off << QString::fromLatin1(name);
        QCOMPARE(off, disabled);
        QCOMPARE(kinds->itemIndex(), productKind);
    }

    void refusedWordThenValidWord()
    {
        startOnCopy();
        // Matching is case-sensitive, so an uppercase word is refused like an unknown word and an
        // empty field; each time the login stays open.
        for (const QString &bad : {QStringLiteral("BROVNIK"), QStringLiteral("пароль"), QString()}) {
            Form23->Edit1->setText(bad);
            QTest::mouseClick(Form23->Button1, Qt::LeftButton);
            QVERIFY(Form23->isVisible());
        }
        // One message per refusal, each with the same text and caption.
        QCOMPARE(messages->texts(), QStringList(3, QStringLiteral("Введены неверные данные.")));
        QCOMPARE(messages->entries[0].caption, QStringLiteral("Ошибка"));
        bool shown = false;
        whenModal([&](QWidget *) {
            shown = true;
            Form1->close();
        });
        Form23->Edit1->setText(QStringLiteral("6352"));
        // Return in the field accepts the word just as Button1 does.
        QTest::keyClick(Form23->Edit1, Qt::Key_Return);
        QVERIFY(shown);
    }

    void cancelEndsTheLogin()
    {
        startOnCopy();
        // Button2 closes the login without a word.
        QTest::mouseClick(Form23->Button2, Qt::LeftButton);
        QVERIFY(!Form23->isVisible());
    }

    void mainWindowOpensOnTodayWithTheShiftLists_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("dayOff");
        // Saturday and Sunday must open with the weekend box checked, Monday with it cleared.
        QTest::newRow("Saturday") << QDate(2026, 12, 12) << true;
        QTest::newRow("Sunday") << QDate(2026, 12, 13) << true;
        QTest::newRow("Monday") << QDate(2026, 12, 14) << false;
    }
    void mainWindowOpensOnTodayWithTheShiftLists()
    {
        QFETCH(QDate, today);
        QFETCH(bool, dayOff);
        // Pins the program's idea of today, so the window must open on this date.
        SetToday(today);
        startOnCopy();
        QDate shown;
        bool weekendBox = false;
        int rowsToday = -1;
        whenModal([&](QWidget *) {
            shown = Form1->DateT->date();
            weekendBox = Form1->CBox1->isChecked();
            rowsToday = Form1->DBGrid2->model()->rowCount();
            Form1->close();
        });
        Form23->Edit1->setText(QStringLiteral("36172503"));
        QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        // Put back before the checks, since a failing QCOMPARE returns at once and would leave the
        // date pinned for later tests.
        SetToday(QDate());
        QCOMPARE(shown, today);
        QCOMPARE(weekendBox, dayOff);
        // The grid must hold exactly the rows of shift 1 for that day, counted straight from the
        // table.
        QCOMPARE(rowsToday, scalar(QStringLiteral("select count(*) from accounts_dep.smena where data = :d and smena = 1"),
                                   {{"d", today}}).toInt());
        // Each of the four shift lists must be open once the main window is up.
        for (int shift = 1; shift <= 4; ++shift)
            QVERIFY(DataModule6->ShiftList(shift)->active());
    }
};

TABEL_TEST_MAIN(TestApp)
#include "test_app.moc"
