// The live register: what another workstation commits shows here without
// "Обновить" (the current row and the scroll kept), a mark instead while an
// editor is open, nothing for a command that failed, and still after the
// server dropped the connection.
#include "Changes.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DbError.h"
#include "OutputRows.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "Unit11.h"
#include "Unit25.h"
#include "Unit6.h"
#include "WorksRows.h"

#include <QPushButton>
#include <QRadioButton>

namespace {
// The single day used by every row and notice in these tests. init shows this day in shift 1, so
// only notices naming that day and shift concern the screen.
const QDate kDay(2031, 3, 17);
} // namespace

class TestLive : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // Ids of the fixture's workers, group, product and operation. init fills them again because
    // every slot starts from a freshly opened database.
    int ivanov = 0, petrov = 0, group = 0, product = 0, oper = 0;

    // Builds an output row on the fixture's product and operation. The colour tells apart rows of
    // the same worker, day and shift, and the shift decides which shift list a notice for the row
    // addresses.
    OutputRow row(int worker, int colour, int shift = 1, const QDate &day = kDay)
    {
        OutputRow r = outputRow(worker, product, oper, day, 2, 10, 5);
        r.shift = shift;
        r.colour = colour;
        return r;
    }
    // Another workstation's save, as the program sends it: the row and the
    // notice in one transaction.
    QString otherSave(int colour, int shift = 1)
    {
        // QString::arg fills the lowest remaining placeholder at each call, including every
        // occurrence of it, so both %4 get the ISO day. The notice is sent inside the transaction,
        // so listeners receive it only at commit. Its text has the form that ChangeOfText parses.
        return QStringLiteral("begin;\n"
                              "insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                              "time, vvod, ok) values (%1, %2, %3, 10, 5, 0, '%4', %5, %6, 2, '%4', 'no');\n"
                              "select pg_notify('tabel_changes', 'output %4 %5');\n"
                              "commit;\n")
            .arg(petrov)
            .arg(product)
            .arg(oper)
            .arg(kDay.toString(Qt::ISODate))
            .arg(shift)
            .arg(colour);
    }
    // The shift-1 list, which ShowDay(kDay, 1) fills.
    Dataset *list() const { return DataModule6->ShiftList(1); }

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->clear();
        ivanov = addWorker(QStringLiteral("Иванов И.И."));
        petrov = addWorker(QStringLiteral("Петров П.П."));
        group = addGroup(QStringLiteral("Группа А"));
        product = addProduct(QStringLiteral("ШМ-1"), group);
        oper = addOperation(product, QStringLiteral("Сварка"));
        // Three shift-1 rows for ivanov, so each slot starts with three records and one more saved
        // row makes four.
        for (int colour = 1; colour <= 3; ++colour)
            SaveOutputRow(0, row(ivanov, colour));
        for (int s = 1; s <= 4; ++s) // what the login sets for a full-rights word
            DataModule6->ShiftList(s)->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        Form1->show();
        Form1->ShowDay(kDay, 1);
    }
    void cleanup() { ScreenFixture::close(); }

    // The list reloads on its own when a matching notice arrives, and keeps the current record by
    // id rather than by position. A notice for shift 2 is ignored, which is checked after waiting
    // long enough for it to arrive.
    void anotherCopysSaveShowsKeepingTheRow()
    {
        QCOMPARE(list()->recordCount(), 3);
        list()->setRecNo(2);
        const int current = list()->intValue(QStringLiteral("id"));
        OtherCopy other(otherSave(7));
        QVERIFY(other.finished());
        // Notices arrive asynchronously through the event loop, so the test waits up to a second
        // instead of comparing at once.
        QTRY_COMPARE_WITH_TIMEOUT(list()->recordCount(), 4, 1000);
        QCOMPARE(list()->intValue(QStringLiteral("id")), current);
        QVERIFY(!Form1->Changes->isVisible());
        // A notice of another day or shift leaves the list alone.
        OtherCopy elsewhere(otherSave(8, 2));
        QVERIFY(elsewhere.finished());
        QTest::qWait(700);
        QCOMPARE(list()->recordCount(), 4);
    }

    // While the modal editor is open, the list is not reloaded and the notice only shows the
    // Changes label. Button8 later reloads the list, keeps the current record and hides the label
    // again.
    void editorOpenGetsTheMarkInstead()
    {
        withModal([] { Form1->Button1->click(); },
                  [&](QWidget *editor) {
                      QCOMPARE(editor, static_cast<QWidget *>(Form11));
                      OtherCopy other(otherSave(7));
                      QVERIFY(other.finished());
                      QTRY_VERIFY_WITH_TIMEOUT(Form1->Changes->isVisible(), 1000);
                      QCOMPARE(list()->recordCount(), 3);
                      Form11->close();
                  });
        QCOMPARE(Form1->Changes->text(), QStringLiteral("Есть изменения с других мест — <a href=\"refresh\">Обновить</a>"));
        // "Обновить" reads the day anew and keeps the row the user is on.
        list()->setRecNo(3);
        const int current = list()->intValue(QStringLiteral("id"));
        Form1->Button8->click();
        QCOMPARE(list()->recordCount(), 4);
        QCOMPARE(list()->intValue(QStringLiteral("id")), current);
        QVERIFY(!Form1->Changes->isVisible());
    }

    // The program's commands announce what they touched when they commit, and
    // only then: a save refused at its commit (a product another copy deleted,
    // checked as the transaction ends) sends nothing.
    void commandsAnnounceOnlyWhatCommitted()
    {
        // The script listens on the channel, prints a marker once listening, and sleeps so the
        // commands below run while it listens. The second marker shows the session has ended, and
        // its output holds every notice received.
        OtherCopy listener(QStringLiteral("listen tabel_changes;\n\\echo listening\nselect pg_sleep(1.5);\n\\echo slept\n"));
        QVERIFY(listener.waitFor(QStringLiteral("listening")));
        OutputRow refused = row(petrov, 9, 2);
        // A product id the fixture never created. The save throws DbError, and the shift-2 notice
        // it would have sent must be absent from what the listener heard.
        refused.productId = 999999;
        QVERIFY_THROWS_EXCEPTION(DbError, SaveOutputRow(0, refused));
        SaveOutputRow(0, row(petrov, 9, 3));
        WorksRow works;
        // A works row on the day after kDay, announced as works with that day and no shift.
        works.key = {petrov, kMaintenanceWorks, 0, group};
        works.day = kDay.addDays(1);
        works.hours = 2;
        works.price = 100;
        SaveWorksRow(0, works);
        QVERIFY(listener.waitFor(QStringLiteral("slept")));
        const QString heard = listener.output();
        QVERIFY2(heard.contains(QStringLiteral("payload \"output 2031-03-17 3\"")), qPrintable(heard));
        QVERIFY2(heard.contains(QStringLiteral("payload \"works 2031-03-18\"")), qPrintable(heard));
        QVERIFY2(!heard.contains(QStringLiteral("output 2031-03-17 2")), qPrintable(heard));
    }

    // The program's own backend is terminated from an admin connection. The test sends no
    // statement, yet a notice saved afterwards still reloads the list, and the backend pid is then
    // different from the one terminated.
    void stillHearsAfterTheServerDroppedTheConnection()
    {
        const int before = scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        TestDb::adminRun(QStringLiteral("select pg_terminate_backend(%1)").arg(before));
        // No statement of ours runs: the listener opens the connection again by itself.
        QTest::qWait(500);
        OtherCopy other(otherSave(7));
        QVERIFY(other.finished());
        QTRY_COMPARE_WITH_TIMEOUT(list()->recordCount(), 4, 2000);
        QVERIFY(scalar(QStringLiteral("select pg_backend_pid()")).toInt() != before);
    }

    // The works screen opened by Button5 shows the fatigue rows of its day, and reloads when a
    // works notice for that day arrives.
    void worksListFollowsItsDay()
    {
        withModal([] { Form1->Button5->click(); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen, static_cast<QWidget *>(Form25));
                      QCOMPARE(Form25->fatigue->recordCount(), 0);
                      OtherCopy other(QStringLiteral("begin;\ninsert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, "
                                                     "i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night) values "
                                                     "(%1, 7777, %2, '2031-03-17', 3, 2031, 1, 2, 100, 0, 0);\n"
                                                     "select pg_notify('tabel_changes', 'works 2031-03-17');\ncommit;\n")
                                          .arg(group)
                                          .arg(petrov));
                      QVERIFY(other.finished());
                      QTRY_COMPARE_WITH_TIMEOUT(Form25->fatigue->recordCount(), 1, 1000);
                      Form25->close();
                  });
    }

    // Three notice forms are valid: output with a day and a shift, works with a day, and month
    // with a year and month. A missing shift, a day that does not exist in the calendar, or an
    // unknown word gives no Change.
    void noticeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("output") << "output 2026-11-05 1" << true;
        QTest::newRow("works") << "works 2026-11-05" << true;
        QTest::newRow("month") << "month 2026-11" << true;
        QTest::newRow("no shift") << "output 2026-11-05" << false;
        QTest::newRow("bad day") << "works 2026-02-30" << false;
        QTest::newRow("unknown") << "hello" << false;
    }
    void noticeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<Change> change = ChangeOfText(text);
        QCOMPARE(change.has_value(), valid);
        if (valid)
            QCOMPARE(ChangeText(*change), text);
    }
};

TABEL_TEST_MAIN(TestLive)
#include "test_live.moc"
