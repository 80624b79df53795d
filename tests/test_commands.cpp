// Every command that writes several statements lands whole or not at all,
// and no typed text can do more than be stored as typed.
#include "Dataset.h"
#include "DatasetModel.h"
#include "DatePicker.h"
#include "Screens.h"
#include "SqlText.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit132.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "ReferenceRows.h"
#include "Unit6.h"
#include "Unit9.h"
#include "TimeSheetRows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The day most commands act on; the change moves its row a month on, and the brigade split adds
// one day per run.
const QDate kDay(2031, 3, 12);

// A real mouse click, so the button's signals fire as they would for a user.
void click(QPushButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// What the commands may write, as one fingerprint.
QString fingerprint()
{
    // md5 of every row's text in the five tables the commands write, joined in sorted order, so
    // any insert, update or delete changes it while row order does not.
    return scalar(QStringLiteral(
                      "select md5(string_agg(x, '|' order by x)) from (select t::text x from accounts_dep.smena t union all "
                      "select t::text from accounts_dep.h_tabel t union all select t::text from accounts_dep.oper t union "
                      "all select t::text from accounts_dep.norm t union all select t::text from "
                      "cmn_gds_and_srv.gds_and_srv t) s"))
        .toString();
}

bool startsRussian(const QString &text)
{
    // True when the first character is Cyrillic; used to require that a failure's message is in
    // Russian.
    return !text.isEmpty() && text.at(0).script() == QChar::Script_Cyrillic;
}

// One user action; it calls `arm` right before the click that runs the command.
using Action = std::function<void(const std::function<void()> &arm)>;
} // namespace

class TestCommands : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // runs counts the brigade split attempts so each one gets its own day.
    int worker1 = 0, worker2 = 0, oper = 0, product = 0, runs = 0;

    // Inserts an unaccepted output row of 5 pieces at 10 directly in SQL, then sets the worker's
    // first-shift time-sheet hours for that day, so change and delete have both a row and its time
    // sheet to work on.
    int addRow(int worker, const QDate &day, int hours)
    {
        const int id = idOf(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                                           "color, time, vvod, ok) values (%1, %2, %3, 10, 5, 0, '%4', 1, 0, %5, '%4', 'no') "
                                           "returning id")
                                .arg(worker)
                                .arg(product)
                                .arg(oper)
                                .arg(day.toString(Qt::ISODate))
                                .arg(hours));
        SetShiftDayHours(worker, 1, day);
        return id;
    }
    // Setting the date and firing its change handler loads that day on the main screen.
    void showDay(const QDate &day)
    {
        Form1->DateT->setDate(day);
        Form1->DateTChange();
    }
    // Fills the output position editor as its choosers would.
    void fill(int worker, const QString &hours)
    {
        // Sets the ids the choosers would store alongside the texts they show; the name shown is
        // read from the database for the chosen worker.
        Form11->WorkerId = worker;
        Form11->Edit1->setText(scalar(QStringLiteral("select fio from accounts_dep.person where id = %1").arg(worker)).toString());
        Form11->OperId = oper;
        Form11->ProductId = product;
        Form11->Price = 10;
        Form11->Edit2->setText(QStringLiteral("Изделие; Сварка; Готовая продукция"));
        Form11->Edit3->setText(QStringLiteral("10"));
        Form11->Edit6->setText(hours);
    }

    // Builds each command as a run of screen steps; arm runs right before the last click, so the
    // statement hook and the fingerprint cover that click only, not the steps leading up to it.
    Action action(const QString &name)
    {
        if (name == QLatin1String("output save"))
            return [this](const std::function<void()> &arm) {
                showDay(kDay);
                withModal([] { Form1->Button1Click(); },
                          [&](QWidget *) {
                              fill(worker1, QStringLiteral("8"));
                              arm();
                              click(Form11->Button1);
                          });
            };
        if (name == QLatin1String("change to another worker and month"))
            return [this](const std::function<void()> &arm) {
                // Opens the row addRow saved on kDay for change and moves it to the second worker
                // with 6 hours, one month later.
                showDay(kDay);
                withModal([] { Form1->Button2Click(); },
                          [&](QWidget *) {
                              fill(worker2, QStringLiteral("6"));
                              Form11->DTimeP->setDate(kDay.addMonths(1));
                              arm();
                              click(Form11->Button1);
                          });
            };
        if (name == QLatin1String("register delete"))
            return [this](const std::function<void()> &arm) {
                // Deletes the row shown for kDay from the main screen.
                showDay(kDay);
                arm();
                click(Form1->Button3);
            };
        if (name == QLatin1String("brigade split save"))
            return [this](const std::function<void()> &arm) {
                const QDate day = kDay.addDays(++runs); // each run's main row is a new one
                showDay(day);
                withModal([] { Form1->Button1Click(); },
                          [&](QWidget *) {
                              fill(worker1, QStringLiteral("8"));
                              // The main row is saved with Button1 before arming, so its
                              // statements go uncounted; the split then picks the second worker,
                              // enters 4 in Form132, and Button6 saves it.
                              click(Form11->Button1);
                              Form11->CheckBox1->setChecked(true);
                              withModal([] { click(Form11->Button5); },
                                        [&](QWidget *) {
                                            QVERIFY(DataModule6->Workers->locate(QStringLiteral("id"), worker2));
                                            withModal([] { click(Form5->Button2); },
                                                      [](QWidget *) {
                                                          Form132->Edit1->setText(QStringLiteral("4"));
                                                          click(Form132->Button1);
                                                      });
                                        });
                              arm();
                              click(Form11->Button6);
                          });
            };
        if (name == QLatin1String("product delete"))
            return [this](const std::function<void()> &arm) {
                // Opens the product list, selects the test's product and deletes it with Button3.
                withModal([] { Form1->N3->trigger(); },
                          [&](QWidget *) {
                              QVERIFY(DataModule6->Izdel->locate(QStringLiteral("id"), product));
                              arm();
                              click(Form3->Button3);
                          });
            };
        return [this](const std::function<void()> &arm) { // new operation with its first norm
            // Opens the operations list and a new operation for the test's product, with its kind
            // looked up by its vid; ComboBox1 is set to index 1 and Button1 saves the operation
            // and its norm.
            withModal([] { Form1->N4->trigger(); },
                      [&](QWidget *) {
                          withModal([] { click(Form4->Button1); },
                                    [&](QWidget *) {
                                        Form10->Edit1->setText(QStringLiteral("Изделие"));
                                        Form10->Edit2->setText(QStringLiteral("Покраска эмалью"));
                                        Form10->OpProductId = product;
                                        Form10->OpKindId =
                                            idOf(QStringLiteral("select id from accounts_dep.vid_oper where vid = 'Покраска эмалью'"));
                                        Form10->ComboBox1->setCurrentIndex(1);
                                        arm();
                                        click(Form10->Button1);
                                    });
                      });
        };
    }

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        ScreenFixture::open();
        for (int s = 1; s <= 4; ++s)
            DataModule6->ShiftList(s)->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        messages->reset();
        runs = 0;
        // The two workers are the lowest and highest person ids in the database the fixture opens.
        worker1 = idOf(QStringLiteral("select min(id) from accounts_dep.person"));
        worker2 = idOf(QStringLiteral("select max(id) from accounts_dep.person"));
        product = addProduct(QStringLiteral("Изделие"),
                             idOf(QStringLiteral("select min(id) from cmn_classifier.item where id_level = 2")), 1);
        oper = addOperation(product, QStringLiteral("Сварка"));
        // The operation gets a norm of 10 at price 10, the same price fill sets.
        exec(QStringLiteral("insert into accounts_dep.norm (o_id, norma, price) values (:o, 10, 10)"), {{"o", oper}});
    }
    void cleanup()
    {
        // Clearing the hook here keeps a test that failed mid-command from rewriting the next
        // test's statements.
        setStatementHook(nullptr);
        ScreenFixture::close();
    }

    void allOrNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("drop");
        for (const char *c : {"output save", "change to another worker and month", "register delete",
                              "brigade split save", "product delete", "new operation with its first norm"}) {
            // Each command runs twice: once with the server refusing a statement, once with the
            // connection dropped.
            QTest::addRow("%s, refused", c) << QString::fromLatin1(c) << false;
            QTest::addRow("%s, connection dropped", c) << QString::fromLatin1(c) << true;
        }
    }
    void allOrNothing()
    {
        QFETCH(QString, command);
        QFETCH(bool, drop);
        // These three commands act on an existing output row on kDay, or on a product that has
        // one.
        if (command == QLatin1String("change to another worker and month") || command == QLatin1String("register delete") ||
            command == QLatin1String("product delete"))
            addRow(worker1, kDay, 4);
        const Action act = action(command);
        // The server refuses the k-th statement of the command's transaction, or
        // drops the connection there. Each failure leaves everything as it was and
        // says so in Russian; once k is past the command's last statement, the
        // command runs whole: the next try after a failure works.
        for (int k = 1;; ++k) {
            int seen = 0;
            QString before;
            messages->clear();
            act([&] {
                before = fingerprint();
                // Only statements inside a transaction are counted; the k-th is replaced by one
                // that raises an error or ends this session's own backend.
                setStatementHook([&, k](QString &text) {
                    if (DataModule6->ADO_DB.transactionDepth > 0 && ++seen == k)
                        text = drop ? QStringLiteral("select pg_terminate_backend(pg_backend_pid())")
                                    : QStringLiteral("do $$ begin raise exception 'refused by the test'; end $$");
                });
            });
            setStatementHook(nullptr);
            const QString where = QStringLiteral("statement %1").arg(k);
            // Fewer than k statements seen means the command ran whole: k must be above 1 so at
            // least one statement ran in a transaction, the data must have changed, and any last
            // message must be a yes/no question, not an error.
            if (seen < k) {
                QVERIFY2(k > 1, "the command wrote nothing in a transaction");
                QVERIFY2(fingerprint() != before, qPrintable(where));
                QVERIFY2(messages->entries.isEmpty() || messages->entries.last().yesNo, qPrintable(where));
                break;
            }
            // Otherwise the failure must leave the fingerprint as it was when armed and end with a
            // message in Russian; k stops below 20 so a command that never runs whole still ends
            // the test.
            QVERIFY2(fingerprint() == before, qPrintable(where));
            QVERIFY2(!messages->entries.isEmpty() && startsRussian(messages->entries.last().text), qPrintable(where));
            QVERIFY2(k < 20, "the command never ran whole");
        }
    }

    // ---------------------------------------------------------------- hostile input

    void typedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("typed");        // typed key by key, else pasted whole
        QTest::addColumn<QString>("stored");     // empty: nothing may be stored
        QTest::addColumn<QString>("message");
        // A quote and backslash that would end a string literal early if pasted into SQL; it must
        // be stored exactly as typed.
        const QString quote = QStringLiteral("x\\', 1); drop table accounts_dep.smena cascade; --");
        // 253 copies of one character plus an emoji make 254 characters, the limit the message
        // names, although the emoji takes two UTF-16 units.
        const QString atLimit = QString(253, QChar(0x44F)) + QStringLiteral("😀");
        QTest::newRow("quote and backslash") << quote << true << quote << QString();
        QTest::newRow("emoji at the limit") << atLimit << true << atLimit << QString();
        // Typed, the extra character is not taken and the 254 are stored with no message; loaded
        // whole, the same text is refused and nothing is stored.
        QTest::newRow("one character too many, typed") << atLimit + QStringLiteral("я") << true << atLimit << QString();
        QTest::newRow("one character too many, loaded")
            << atLimit + QStringLiteral("я") << false << QString()
            << QStringLiteral("В поле «ФИО» не больше 254 символов. Ничего не сохранено.");
        const QString control = QStringLiteral(
            "В поле «ФИО» есть непечатаемый символ (например, нулевой байт или табуляция). Уберите его; ничего не сохранено.");
        // A NUL or a tab in a loaded name is refused with one message, and nothing is stored.
        QTest::newRow("NUL") << QStringLiteral("Ив") + QChar(0) + QStringLiteral("анов") << false << QString() << control;
        QTest::newRow("tab") << QStringLiteral("Ив\tанов") << false << QString() << control;
    }
    void typedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // The person count before the save, to prove that a refused name added no row.
        const int before = idOf(QStringLiteral("select count(*) from accounts_dep.person"));
        // N1 opens the worker list, its Button1 opens the person editor, and the editor's Button1
        // saves.
        withModal([] { Form1->N1->trigger(); },
                  [&](QWidget *) {
                      withModal([] { click(Form5->Button1); },
                                [&](QWidget *) {
                                    Form2->Edit1->clear();
                                    if (typed) {
                                        // One key event a character, so an emoji arrives whole.
                                        for (int i = 0; i < name.size(); ++i) {
                                            // A high surrogate and the low one after it go out as
                                            // one two-unit text, and i then skips the second unit.
                                            const int n = name.at(i).isHighSurrogate() ? 2 : 1;
                                            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, name.mid(i, n));
                                            QApplication::sendEvent(Form2->Edit1, &key);
                                            i += n - 1;
                                        }
                                    } else {
                                        Form2->Edit1->setText(name);
                                    }
                                    click(Form2->Button1);
                                });
                  });
        // The only message shown must be the expected one, or none at all.
        QCOMPARE(messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (stored.isEmpty()) {
            QCOMPARE(idOf(QStringLiteral("select count(*) from accounts_dep.person")), before);
            return;
        }
        // Exactly one person carries the stored name, matched through a bound parameter.
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.person where fio = :f"), {{"f", stored}}).toInt(), 1);
    }

    void backslashesStayTextWhateverTheServerSays()
    {
        // An administrator switches the setting off and reloads while this copy
        // is connected; a copy that connects afterwards must be safe as well.
        struct Restore {
            // The destructor puts the setting back and reloads even when a check fails and the
            // test returns early.
            ~Restore()
            {
                TestDb::adminRun(QStringLiteral("alter system reset standard_conforming_strings"));
                TestDb::adminRun(QStringLiteral("select pg_reload_conf()"));
            }
        } restore;
        // With standard_conforming_strings off, a backslash in an ordinary string literal is an
        // escape; the wait lets the reload reach this connection.
        TestDb::adminRun(QStringLiteral("alter system set standard_conforming_strings = off"));
        TestDb::adminRun(QStringLiteral("select pg_reload_conf()"));
        QTest::qWait(200);
        const QString name = QStringLiteral("x\\', 1); drop table accounts_dep.smena cascade; --");
        // The name is inserted once over the open connection and once over a new one opened after
        // the change.
        for (const bool reconnect : {false, true}) {
            if (reconnect) {
                DataModule6->ADO_DB.close();
                DataModule6->ADO_DB.open();
            }
            exec(QStringLiteral("insert into accounts_dep.person (fio) values (:f)"), {{"f", name}});
        }
        // Both inserts stored the text as given, and smena still exists with rows in it.
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.person where fio = :f"), {{"f", name}}).toInt(), 2);
        QVERIFY(scalar(QStringLiteral("select count(*) from accounts_dep.smena")).toInt() > 0);
    }

    void numberCellsTakeOnlyFiniteNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("NaN") << "NaN" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("-infinity") << "-infinity" << false;
        QTest::newRow("1e999") << "1e999" << false;
        QTest::newRow("20 digits") << "12345678901234567890" << true;
        QTest::newRow("decimal comma") << "12,5" << true;
    }
    void numberCellsTakeOnlyFiniteNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        // A dataset over the norm table with the program's row writer, shown in an editable model
        // that has only the price column.
        Dataset norms(&DataModule6->ADO_DB, QStringLiteral("norms"));
        norms.setTable(QStringLiteral("accounts_dep.norm"), QStringLiteral("id"));
        norms.setWriter(NormRowWriter());
        norms.open();
        DatasetModel model;
        model.setDataset(&norms);
        model.setColumns({{QStringLiteral("price"), QStringLiteral("Цена")}});
        model.setEditable(true);
        QStringList refused;
        // Refusals arrive through the model's refused signal and are gathered here.
        connect(&model, &DatasetModel::refused, this, [&](const QString &m) { refused << m; });
        const QVariant before = norms.value(QStringLiteral("price"));
        // setData returns false for NaN, the infinities and an overflowing exponent, refusing with
        // one message; a 20-digit number and a decimal comma are taken.
        QCOMPARE(model.setData(model.index(0, 0), typed, Qt::EditRole), taken);
        QCOMPARE(refused, taken ? QStringList() : QStringList{QStringLiteral("В поле «Цена» нужно ввести число.")});
        // A refused value leaves the field as it was; a taken one is posted through the norm
        // writer.
        if (!taken)
            QCOMPARE(norms.value(QStringLiteral("price")), before);
        else
            norms.post();
    }
};

TABEL_TEST_MAIN(TestCommands)
#include "test_commands.moc"
