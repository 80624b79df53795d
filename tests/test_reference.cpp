// The reference lists and their editors, opened from the main menu as a user
// does: workers, operation kinds, nomenclature groups, products.
#include "DataGrid.h"
#include "Dataset.h"
#include "Lookup.h"
#include "MonthCheck.h"
#include "OutputRows.h"
#include "Screens.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "ExcelLink.h"
#include "Unit1.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit22.h"
#include "Unit4.h"
#include "Unit2.h"
#include "Unit26.h"
#include "Unit29.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Qt Test class whose private slots open the reference lists from the main menu, act on them as a
// user would, and then compare the database with expected rows. The message recorder is filled
// once in initTestCase and reset before every test, so each test sees only the messages its own
// actions raise. Tests run on the fixture's data as opened in init, and several rely on named demo
// rows such as the mark Сейф СБ-45 and the kind Сварка.
class TestReference : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;

    // A real left mouse click rather than a direct call, so the button's clicked handlers run the
    // same way they do for a user.
    static void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Collects one field as text from each record the dataset reports through recordCount. A
    // filtered dataset therefore yields only its filtered rows, in dataset order, and an empty
    // dataset yields an empty list. Tests compare the result as an ordered list.
    static QStringList column(Dataset *ds, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, ds->fieldIndex(field)).toString();
        return out;
    }
    // Shorthand for single-number queries. QVariant::toInt gives 0 for a null or non-numeric
    // result, so a query that returns no value reads as 0.
    int count(const QString &sql, const QList<QPair<QString, QVariant>> &binds = {})
    {
        return scalar(sql, binds).toInt();
    }
    // Opens a list from the menu, runs `body` in it, and closes it if still open.
    void fromMenu(QAction *item, const std::function<void(QWidget *)> &body) { withModal([item] { item->trigger(); }, body); }
    // Presses a button that opens an editor, and runs `body` in the editor.
    void inEditor(QPushButton *opener, const std::function<void(QWidget *)> &body)
    {
        // Same pattern as fromMenu, but the modal is raised by clicking a button inside a list
        // that is already open.
        withModal([opener] { click(opener); }, body);
    }

    // In the price editor, picks the product and the kind through their choosers.
    void chooseInPriceEditor(const QString &mark, const QString &kind)
    {
        // The product chooser is raised from the price editor's Button3. It must be Form3 in
        // choose mode, with Button2 reading Выбрать and the add button hidden. The mark is
        // located, and Return in the filter box makes the choice. A failing QCOMPARE or QVERIFY
        // inside these lambdas returns only from the lambda, but the test is still marked as
        // failed.
        withModal([] { click(Form10->Button3); },
                  [&](QWidget *list) {
                      QCOMPARE(list, static_cast<QWidget *>(Form3));
                      QCOMPARE(Form3->Button2->text(), QStringLiteral("Выбрать"));
                      QVERIFY(!Form3->Button1->isVisible());
                      QVERIFY(DataModule6->Izdel->locate(QStringLiteral("marka"), mark));
                      QTest::keyClick(Form3->Edit1, Qt::Key_Return); // Enter chooses
                  });
        // The kind chooser opens from Button4 as Form8. Unlike the kind reference, it shows its
        // filter box.
        withModal([] { click(Form10->Button4); },
                  [&](QWidget *list) {
                      QCOMPARE(list, static_cast<QWidget *>(Form8));
                      QVERIFY(Form8->Edit1->isVisible());
                      // Types the first three letters in lower case, so the filter has to match
                      // regardless of case. For example, Контроль ОТК is typed as кон.
                      typeText(Form8->Edit1, kind.left(3).toLower());
                      // At least one kind has to survive the typed filter before locate can find
                      // the wanted one; Button2 then chooses it.
                      QVERIFY(DataModule6->Vid_oper->recordCount() >= 1);
                      QVERIFY(DataModule6->Vid_oper->locate(QStringLiteral("vid"), kind));
                      click(Form8->Button2);
                  });
        // With both choosers closed, the editor's two text fields show the chosen mark and kind.
        QCOMPARE(Form10->Edit1->text(), mark);
        QCOMPARE(Form10->Edit2->text(), kind);
    }

private slots:
    // The fixture is started once for the whole class, and the recorder it returns is kept for
    // every test.
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        // Each test gets a freshly opened fixture, so database changes made by one test do not
        // meet the next.
        ScreenFixture::open();
        // Clears recorded messages, so counts such as entries.size() refer only to the current
        // test.
        messages->reset();
    }
    void cleanup()
    {
        // Closes what init opened, so the next init starts again from the fixture state.
        ScreenFixture::close();
    }

    // ---------------------------------------------------------------- workers

    void workerAddChangeDelete()
    {
        // The apostrophe, backslash and Ё pass through the editor into SQL and back, so quoting
        // and escaping have to survive a round trip.
        const QString name = QStringLiteral("О'Брайен \\ Ёлкин А.А.");
        fromMenu(Form1->N1, [&](QWidget *list) {
            QCOMPARE(list, static_cast<QWidget *>(Form5));
            QCOMPARE(Form5->Button2->text(), QStringLiteral("Изменить"));
            inEditor(Form5->Button1, [&](QWidget *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("Заведение данных нового работника"));
                Form2->Edit1->setText(QStringLiteral("  ") + name + QStringLiteral(" "));
                Form2->LCB_department->setCurrentIndex(Form2->LCB_department->findText(QStringLiteral("Участок покраски")));
                click(Form2->Button1);
            });
            // After an add, the list stands on its first record.
            QCOMPARE(DataModule6->Workers->recNo(), 1);
            QVERIFY(column(DataModule6->Workers, QStringLiteral("fio")).contains(name));
        });
        // Exactly one row carries the new name, and its position is the department text picked in
        // the editor.
        QCOMPARE(rows(QStringLiteral("select s_staffpos_hl from accounts_dep.person where fio = :f"), {{"f", name}}),
                 (QList<QVariantList>{{QStringLiteral("Участок покраски")}}));

        fromMenu(Form1->N1, [&](QWidget *) {
            QVERIFY(DataModule6->Workers->locate(QStringLiteral("fio"), name));
            // The change editor opens on the located worker and shows the stored, already trimmed
            // name.
            inEditor(Form5->Button2, [&](QWidget *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("Изменение данных работника"));
                QCOMPARE(Form2->Edit1->text(), name);
                Form2->Edit1->setText(QStringLiteral("Ёлкин Б.Б."));
                click(Form2->Button1);
            });
            QVERIFY(!Form5->isVisible()); // a change closes the list
        });
        // After the change, exactly one row has the new name.
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.person where fio = 'Ёлкин Б.Б.'")), 1);

        fromMenu(Form1->N1, [&](QWidget *) {
            QVERIFY(DataModule6->Workers->locate(QStringLiteral("fio"), QStringLiteral("Ёлкин Б.Б.")));
            const int at = DataModule6->Workers->recNo();
            click(Form5->Button3);
            QCOMPARE(messages->texts().last(), QStringLiteral("Удалить работника?"));
            QCOMPARE(DataModule6->Workers->recNo(), at);
        });
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.person where fio = 'Ёлкин Б.Б.'")), 0);
    }

    void workerEditorRefusesAnEmptyName()
    {
        // Row count taken before the attempt. A refused add must leave it unchanged.
        const int before = count(QStringLiteral("select count(*) from accounts_dep.person"));
        fromMenu(Form1->N1, [&](QWidget *) {
            inEditor(Form5->Button1, [&](QWidget *editor) {
                // A name of blanks only counts as empty. The single refusal message is shown, and
                // the editor stays open for correction.
                Form2->Edit1->setText(QStringLiteral("   "));
                click(Form2->Button1);
                QCOMPARE(messages->texts(), QStringList{QStringLiteral("ФИО нужно заполнить!")});
                QVERIFY(editor->isVisible());
            });
        });
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.person")), before);
    }

    void cancelledChangeStillClosesTheList()
    {
        const QList<QVariantList> before = rows(QStringLiteral("select id, fio, s_staffpos_hl from accounts_dep.person order by id"));
        fromMenu(Form1->N1, [&](QWidget *) {
            // Any existing worker will do; record 3 just has to exist in the fixture data.
            DataModule6->Workers->setRecNo(3);
            inEditor(Form5->Button2, [&](QWidget *) { click(Form2->Button2); });
            // The list still closes, as it does after a saved change.
            QVERIFY(!Form5->isVisible());
        });
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(rows(QStringLiteral("select id, fio, s_staffpos_hl from accounts_dep.person order by id")), before);
    }

    void workerFilterByFirstLettersSurvivesReopening()
    {
        fromMenu(Form1->N1, [&](QWidget *) {
            // The filter matches the start of the name and ignores case: ко keeps exactly the two
            // names shown, in this order.
            typeText(Form5->Edit1, QStringLiteral("ко"));
            QCOMPARE(column(DataModule6->Workers, QStringLiteral("fio")),
                     (QStringList{QStringLiteral("Ковалёв М.С."), QStringLiteral("Козлов Г.В.")}));
            // Down in the filter box moves the dataset to the next filtered record instead of
            // moving the caret.
            QTest::keyClick(Form5->Edit1, Qt::Key_Down);
            QCOMPARE(DataModule6->Workers->text(QStringLiteral("fio")), QStringLiteral("Козлов Г.В."));
            QTest::keyClick(Form5->Edit1, Qt::Key_Left); // caret keys do nothing
            // Typing after the caret keys appends to the end, giving коз and a single matching
            // worker.
            typeText(Form5->Edit1, QStringLiteral("з"));
            QCOMPARE(Form5->Edit1->text(), QStringLiteral("коз"));
            QCOMPARE(DataModule6->Workers->recordCount(), 1);
        });
        fromMenu(Form1->N1, [&](QWidget *) {
            // Reopening the list from the menu keeps both the typed text and the filter it
            // applies.
            QCOMPARE(Form5->Edit1->text(), QStringLiteral("коз"));
            QCOMPARE(DataModule6->Workers->recordCount(), 1);
            // Clearing the box drops the filter, so the list again counts every row of the table.
            Form5->Edit1->clear();
            QCOMPARE(DataModule6->Workers->recordCount(),
                     count(QStringLiteral("select count(*) from accounts_dep.person")));
        });
    }

    void renameKeepsThePosition_data()
    {
        // Each row gives the stored position of a worker who is about to be renamed.
        QTest::addColumn<QString>("position");
        QTest::newRow("a department's name") << "Участок покраски";
        QTest::newRow("a position no department has") << "Наладчик линии";
        // Empty text stands for no position at all, and the rename must keep it empty.
        QTest::newRow("no position") << "";
    }
    void renameKeepsThePosition()
    {
        QFETCH(QString, position);
        // The worker is inserted directly in SQL with the row's position, bypassing the editor.
        exec(QStringLiteral("insert into accounts_dep.person (fio, s_staffpos_hl) values ('Аа Переименуемый', :p)"),
             {{"p", position}});
        // Another worker's change first leaves a department picked in the editor.
        fromMenu(Form1->N1, [&](QWidget *) {
            // Picking a department in the last worker's editor and then cancelling leaves that
            // pick in the shared editor. The next editor must not carry it over.
            DataModule6->Workers->last();
            inEditor(Form5->Button2, [&](QWidget *) {
                Form2->LCB_department->setCurrentIndex(Form2->LCB_department->findText(QStringLiteral("Заготовительный участок")));
                click(Form2->Button2);
            });
        });
        fromMenu(Form1->N1, [&](QWidget *) {
            QVERIFY(DataModule6->Workers->locate(QStringLiteral("fio"), QStringLiteral("Аа Переименуемый")));
            inEditor(Form5->Button2, [&](QWidget *) {
                // The editor must show the worker's own stored position, including one that
                // matches no department or an empty one, rather than the leftover pick.
                QCOMPARE(Form2->LCB_department->currentText(), position);
                Form2->Edit1->setText(QStringLiteral("Аа Переименованный"));
                click(Form2->Button1);
            });
        });
        // After the rename, the stored position is still exactly the data row's value.
        QCOMPARE(rows(QStringLiteral("select s_staffpos_hl from accounts_dep.person where fio = 'Аа Переименованный'")),
                 (QList<QVariantList>{{position}}));
    }

    void referenceListsShowTheFilterInForce()
    {
        // Full product count, used to tell a filtered chooser from an unfiltered list.
        const int products = count(QStringLiteral("select count(*) from accounts_dep.izdel"));
        // Counts operations that have at least one norm; distinct keeps an operation with several
        // norms from being counted twice.
        const int operations = count(QStringLiteral("select count(*) from (select distinct o.id from accounts_dep.oper o "
                                                    "join accounts_dep.norm n on n.o_id = o.id) x"));
        // A product and an operation picked through choosers with a typed filter.
        fromMenu(Form1->N4, [&](QWidget *) {
            // Inside the price editor, the product chooser is filtered by a typed text and then
            // used to choose. The test does not clear the filter before closing.
            inEditor(Form4->Button1, [&](QWidget *) {
                withModal([] { click(Form10->Button3); },
                          [&](QWidget *) {
                              typeText(Form3->Edit1, QStringLiteral("Сейф"));
                              QVERIFY(DataModule6->Izdel->recordCount() < products);
                              click(Form3->Button2);
                          });
            });
        });
        // The operation chooser is reached through a direct call of Form1->Button1Click and then
        // Form11's Button4. It too is left filtered.
        withModal([] { Form1->Button1Click(); },
                  [&](QWidget *) {
                      withModal([] { click(Form11->Button4); },
                                [&](QWidget *) {
                                    typeText(Form4->Edit1, QStringLiteral("Сейф"));
                                    QVERIFY(DataModule6->Oper->recordCount() < operations);
                                    click(Form4->Button2);
                                });
                  });
        // Opened as a reference from the menu, each list shows an empty filter box and its full
        // row count, whatever the choosers left behind.
        fromMenu(Form1->N3, [&](QWidget *) {
            QVERIFY(Form3->Edit1->isVisible());
            QCOMPARE(Form3->Edit1->text(), QString());
            QCOMPARE(DataModule6->Izdel->recordCount(), products);
        });
        fromMenu(Form1->N4, [&](QWidget *) {
            QVERIFY(Form4->Edit1->isVisible());
            QCOMPARE(Form4->Edit1->text(), QString());
            QCOMPARE(DataModule6->Oper->recordCount(), operations);
        });
    }

    void positionAfterChangeAndDelete()
    {
        // Clears every smena and fatigue row so that neither table refers to the workers deleted
        // below.
        exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.fatigue"));
        fromMenu(Form1->N1, [&](QWidget *) {
            // Record 5 is a middle row, chosen so that the delete on the last row can be told
            // apart.
            DataModule6->Workers->setRecNo(5);
            click(Form5->Button3); // delete: the list returns to record 5
            QCOMPARE(DataModule6->Workers->recNo(), 5);
            DataModule6->Workers->last();
            const int last = DataModule6->Workers->recNo();
            click(Form5->Button3); // the last row: back to the first
            // One worker fewer than the old last record number, which confirms that the second
            // delete took effect.
            QCOMPARE(DataModule6->Workers->recordCount(), last - 1);
            QCOMPARE(DataModule6->Workers->recNo(), 1);
        });
        // One confirmation question for each of the two deletes, and no other messages.
        QCOMPARE(messages->entries.size(), 2);
    }

    void workerWithOutputRowsIsNotDeleted()
    {
        // Picks any worker who has at least one smena row.
        const int worker = idOf(QStringLiteral("select w_id from accounts_dep.smena limit 1"));
        fromMenu(Form1->N1, [&](QWidget *list) {
            QVERIFY(DataModule6->Workers->locate(QStringLiteral("id"), worker));
            // Delete on a worker with output rows leaves the list open.
            QTest::mouseClick(Form5->Button3, Qt::LeftButton);
            QVERIFY(list->isVisible());
        });
        // Two messages: the confirmation first, then the refusal at index 1. startsWith allows
        // further text after the refusal sentence.
        QCOMPARE(messages->entries.size(), 2);
        QVERIFY(messages->entries[1].text.startsWith(QStringLiteral("У работника есть записи выработки, удалить его нельзя.")));
        // The worker row is still there.
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.person where id = :id"), {{"id", worker}}), 1);
    }

    void emptyWorkersListDoesNothingOnChange()
    {
        // Child tables are emptied before person so that no remaining row refers to a worker. This
        // leaves the worker list with no records.
        exec(QStringLiteral("delete from accounts_dep.person_temp; delete from accounts_dep.fatigue; "
                            "delete from accounts_dep.smena; delete from accounts_dep.person"));
        fromMenu(Form1->N1, [&](QWidget *list) {
            // Neither the change button nor a double click on the empty grid opens an editor or
            // raises a message, and the list stays open.
            click(Form5->Button2);
            QTest::mouseDClick(Form5->DBGrid1->viewport(), Qt::LeftButton);
            QVERIFY(list->isVisible());
        });
        QVERIFY(messages->entries.isEmpty());
    }

    // ---------------------------------------------------------------- operation kinds

    void kindNamesCompareWithoutCase()
    {
        fromMenu(Form1->N6, [&](QWidget *) {
            QVERIFY(!Form8->Edit1->isVisible());
            inEditor(Form8->Button1, [&](QWidget *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("Заведение нового вида операций"));
                // СВАРКА differs from the stored Сварка only in case and is still refused. The
                // single message appears and the editor stays open for another name.
                Form9->Edit1->setText(QStringLiteral("СВАРКА"));
                click(Form9->Button1);
                QCOMPARE(messages->texts(), QStringList{QStringLiteral("Такая операция уже заведена!")});
                QVERIFY(editor->isVisible());
                Form9->Edit1->setText(QStringLiteral("Лазерная резка"));
                click(Form9->Button1);
            });
            // Editing Сварка into СВАРКА is accepted because the duplicate check ignores the row
            // being edited. The list then shows the new spelling.
            QVERIFY(DataModule6->Vid_oper->locate(QStringLiteral("vid"), QStringLiteral("Сварка")));
            inEditor(Form8->Button2, [&](QWidget *) {
                QCOMPARE(Form9->Edit1->text(), QStringLiteral("Сварка"));
                Form9->Edit1->setText(QStringLiteral("СВАРКА"));
                click(Form9->Button1);
            });
            QCOMPARE(DataModule6->Vid_oper->text(QStringLiteral("vid")), QStringLiteral("СВАРКА"));
        });
        // Only the duplicate refusal was raised in the whole test; neither the add nor the change
        // asked anything.
        QCOMPARE(messages->entries.size(), 1);
        // Both the added kind and the renamed one are stored.
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid in ('Лазерная резка', 'СВАРКА')")), 2);
    }

    void reservedRowsDoNothing()
    {
        fromMenu(Form1->N6, [&](QWidget *list) {
            // For each of these two rows, change, delete and double click do nothing: no editor,
            // no question, and the list stays open.
            for (int id : {7777, 7778}) {
                QVERIFY(DataModule6->Vid_oper->locate(QStringLiteral("id"), id));
                click(Form8->Button2);
                click(Form8->Button3);
                QTest::mouseDClick(Form8->DBGrid1->viewport(), Qt::LeftButton);
                QVERIFY(list->isVisible());
            }
        });
        // The same two ids, looked up among products, are equally inert for change and delete in
        // the product list.
        fromMenu(Form1->N3, [&](QWidget *list) {
            for (int id : {7777, 7778}) {
                QVERIFY(DataModule6->Izdel->locate(QStringLiteral("id"), id));
                click(Form3->Button2);
                click(Form3->Button3);
                QVERIFY(list->isVisible());
            }
        });
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.vid_oper where id in (7777, 7778)")), 2);
        // Products are counted in cmn_gds_and_srv.gds_and_srv, the table that holds the rows Izdel
        // lists.
        QCOMPARE(count(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where id in (7777, 7778)")), 2);
    }

    void kindDeletes()
    {
        // A kind that no operation uses, so its delete can go through.
        exec(QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('Без цен')"));
        fromMenu(Form1->N6, [&](QWidget *) {
            QVERIFY(DataModule6->Vid_oper->locate(QStringLiteral("vid"), QStringLiteral("Сварка")));
            QTest::mouseClick(Form8->Button3, Qt::LeftButton); // priced operations refer to it
            QVERIFY(DataModule6->Vid_oper->locate(QStringLiteral("vid"), QStringLiteral("Без цен")));
            // The kind without prices is deleted after its confirmation.
            click(Form8->Button3);
        });
        // The first delete asked first and was then refused because priced operations use the
        // kind. The refusal sentence may be followed by more text.
        QCOMPARE(messages->texts().at(0), QStringLiteral("Удалить вид операции?"));
        QVERIFY(messages->texts().at(1).startsWith(QStringLiteral("По этому виду операций заведены цены, удалить его нельзя.")));
        // The refused kind remains and the unused one is gone.
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid = 'Сварка'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid = 'Без цен'")), 0);
    }

    // ---------------------------------------------------------------- nomenclature groups

    void groupDeleteRefusals_data()
    {
        // setup is SQL run before the delete attempt, with :g bound to the group's id; message is
        // the one refusal expected.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // With no setup, the group still holds products, and that is the reason given.
        QTest::newRow("products") << "" << "В номенклатурной группе есть изделия.";
        // A single statement with data-modifying CTEs removes the group's output rows, its
        // operations and then its products. The group is left with only its fatigue rows, and the
        // refusal now names operations.
        QTest::newRow("works rows") << "with rows as (delete from accounts_dep.smena s using cmn_gds_and_srv.gds_and_srv g "
                                       "where g.id = s.i_id and g.id_class_item = :g), opers as (delete from "
                                       "accounts_dep.oper o using cmn_gds_and_srv.gds_and_srv g where g.id = o.i_id and "
                                       "g.id_class_item = :g) delete from cmn_gds_and_srv.gds_and_srv where "
                                       "id_class_item = :g"
                                    << "В номенклатурной группе есть операции.";
    }
    void groupDeleteRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // A level-2 group that is referred to by both fatigue rows and products, excluding the
        // Общие работы group.
        const int group = idOf(QStringLiteral("select i.id from cmn_classifier.item i where exists (select 1 from "
                                              "accounts_dep.fatigue f where f.id_nom = i.id) and exists (select 1 from "
                                              "cmn_gds_and_srv.gds_and_srv g where g.id_class_item = i.id) and i.id_level = 2 "
                                              "and i.s_caption <> 'Общие работы' limit 1"));
        // An empty setup runs nothing.
        if (!setup.isEmpty())
            exec(setup, {{"g", group}});
        fromMenu(Form1->N8, [&](QWidget *) {
            QVERIFY(Form26->item->locate(QStringLiteral("id"), group));
            click(Form26->Button1);
        });
        // Exactly one message: an error titled Удаление with the expected reason, and the group
        // row stays.
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->entries[0].caption, QStringLiteral("Удаление"));
        QCOMPARE(messages->entries[0].icon, MessageIcon::Error);
        QCOMPARE(count(QStringLiteral("select count(*) from cmn_classifier.item where id = :g"), {{"g", group}}), 1);
    }

    void unusedGroupIsDeletedOnYes()
    {
        exec(QStringLiteral("insert into cmn_classifier.item (s_caption) values ('Пустая группа')"));
        // The recorder answers the two questions in order: no to the first and yes to the second.
        messages->answers = {false, true};
        fromMenu(Form1->N8, [&](QWidget *) {
            QVERIFY(Form26->item->locate(QStringLiteral("s_caption"), QStringLiteral("Пустая группа")));
            // Answering No leaves the group in the list, so it can be located again for the second
            // attempt.
            click(Form26->Button1); // No keeps it
            QVERIFY(Form26->item->locate(QStringLiteral("s_caption"), QStringLiteral("Пустая группа")));
            click(Form26->Button1);
        });
        // Both attempts asked the same question, and only the second removed the group.
        QCOMPARE(messages->texts(), QStringList(2, QStringLiteral("Удалить позицию из списка?")));
        QCOMPARE(count(QStringLiteral("select count(*) from cmn_classifier.item where s_caption = 'Пустая группа'")), 0);
    }

    void groupNotInUseShowsVAndLeavesTheProductEditor()
    {
        fromMenu(Form1->N8, [&](QWidget *) {
            QVERIFY(Form26->item->locate(QStringLiteral("s_caption"), QStringLiteral("Сейфы")));
            // Button3 opens the group editor on the current group, showing its name and an
            // unchecked box.
            inEditor(Form26->Button3, [&](QWidget *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("Ведение групп (29)"));
                QCOMPARE(Form29->Edit1->text(), QStringLiteral("Сейфы"));
                QVERIFY(!Form29->CheckBox1->isChecked());
                // Checking the box and saving stores V in the s_excl column of the group.
                Form29->CheckBox1->setChecked(true);
                click(Form29->Button1);
            });
            QVERIFY(Form26->item->locate(QStringLiteral("s_caption"), QStringLiteral("Сейфы")));
            QCOMPARE(Form26->item->text(QStringLiteral("s_excl")), QStringLiteral("V"));
            // The editor opened by Button2 starts with the checkbox as it was last left. Saving it
            // with the name box empty adds a level-2 group whose caption is empty.
            inEditor(Form26->Button2, [&](QWidget *) {
                QVERIFY(Form29->CheckBox1->isChecked()); // the box keeps its last state
                Form29->CheckBox1->setChecked(false);
                click(Form29->Button1); // an empty name is stored too
            });
        });
        // Exactly one level-2 group has an empty caption after the save.
        QCOMPARE(count(QStringLiteral("select count(*) from cmn_classifier.item where s_caption = '' and id_level = 2")), 1);
        fromMenu(Form1->N3, [&](QWidget *) {
            inEditor(Form3->Button1, [&](QWidget *) {
                // Collects every group the product editor offers. Сейфы, just marked with V, is
                // absent, Снятые с производства is absent as well, and Тележки stays.
                QStringList groups;
                for (int i = 0; i < Form7->cb_item->count(); ++i)
                    groups << Form7->cb_item->itemText(i);
                QVERIFY(!groups.contains(QStringLiteral("Сейфы")));
                QVERIFY(!groups.contains(QStringLiteral("Снятые с производства")));
                QVERIFY(groups.contains(QStringLiteral("Тележки")));
            });
        });
    }

    // ---------------------------------------------------------------- products

    void productMarksCompareWithoutCaseAndBlanks()
    {
        fromMenu(Form1->N3, [&](QWidget *) {
            inEditor(Form3->Button1, [&](QWidget *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("Заведение нового изделия (7)"));
                Form7->cb_item->setCurrentIndex(Form7->cb_item->findText(QStringLiteral("Сейфы")));
                // Typed keys are filtered: the letter is dropped and the comma becomes a point, so
                // 1a2,5 shows as 12.5.
                QTest::keyClicks(Form7->Edit2, QStringLiteral("1a2,5"));
                QCOMPARE(Form7->Edit2->text(), QStringLiteral("12.5"));
                // Both spellings differ from the stored Сейф СБ-45 only in case or in blanks
                // around it. Each is refused, and the editor stays open.
                for (const QString &mark : {QStringLiteral("СЕЙФ сб-45"), QStringLiteral("  Сейф СБ-45  ")}) {
                    Form7->Edit1->setText(mark);
                    click(Form7->Button1);
                    QVERIFY(editor->isVisible());
                }
                Form7->Edit1->setText(QStringLiteral("  Сейф СБ-90 «Люкс» "));
                click(Form7->Button1);
            });
        });
        QCOMPARE(messages->texts(), QStringList(2, QStringLiteral("Такая марка изделия уже заведена!")));
        // The stored row has the chosen group's name in nom and the typed mass as a number.
        QCOMPARE(rows(QStringLiteral("select nom, massa from accounts_dep.izdel where marka = 'Сейф СБ-90 «Люкс»'")),
                 (QList<QVariantList>{{QStringLiteral("Сейфы"), 12.5}}));
        messages->clear();
        fromMenu(Form1->N3, [&](QWidget *) {
            QVERIFY(DataModule6->Izdel->locate(QStringLiteral("marka"), QStringLiteral("Сейф СБ-45")));
            inEditor(Form3->Button2, [&](QWidget *) {
                // The change editor shows the stored mass as 1 and preselects the product's group.
                QCOMPARE(Form7->Edit2->text(), QStringLiteral("1"));
                QCOMPARE(Form7->cb_item->currentText(), QStringLiteral("Сейфы"));
                // Changing the product's own mark only in case is allowed. A mass typed as 2,75 is
                // stored as 2.75.
                Form7->Edit1->setText(QStringLiteral("СЕЙФ СБ-45"));
                Form7->Edit2->setText(QStringLiteral("2,75"));
                click(Form7->Button1);
            });
        });
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(rows(QStringLiteral("select massa from accounts_dep.izdel where marka = 'СЕЙФ СБ-45'")),
                 (QList<QVariantList>{{2.75}}));
    }

    void productNeedsEveryFieldAndAGroup()
    {
        // A product added directly without id_class_item, so it has no group. It appears in Izdel
        // under marka.
        exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa) values ('Без группы', 1)"));
        fromMenu(Form1->N3, [&](QWidget *) {
            QVERIFY(DataModule6->Izdel->locate(QStringLiteral("marka"), QStringLiteral("Без группы")));
            inEditor(Form3->Button2, [&](QWidget *editor) {
                // With no group stored, the group box has no current item.
                QCOMPARE(Form7->cb_item->currentIndex(), -1);
                // Three failed saves, each raising the same message: no group, a mass 1.2.3 that
                // is not a number, and an empty mass.
                click(Form7->Button1);
                Form7->cb_item->setCurrentIndex(Form7->cb_item->findText(QStringLiteral("Верстаки")));
                Form7->Edit2->setText(QStringLiteral("1.2.3"));
                click(Form7->Button1);
                Form7->Edit2->clear();
                click(Form7->Button1);
                QVERIFY(editor->isVisible());
                // With a group and a valid mass, the save goes through and the editor closes.
                Form7->Edit2->setText(QStringLiteral("3"));
                click(Form7->Button1);
            });
        });
        // One message for each refused save, and none for the accepted one.
        QCOMPARE(messages->texts(), QStringList(3, QStringLiteral("Все поля должны быть заполнены!")));
        // The product now belongs to Верстаки and has mass 3.0.
        QCOMPARE(rows(QStringLiteral("select nom, massa from accounts_dep.izdel where marka = 'Без группы'")),
                 (QList<QVariantList>{{QStringLiteral("Верстаки"), 3.0}}));
    }

    // A product's delete takes its output rows through the data layer: the
    // shift cells they leave are set again (another product's hours stay),
    // the other copies hear of it, and the month check finds nothing after it.
    void productDeleteSetsTheTimeSheetAgain()
    {
        // The first worker and the first group by id serve as owners of the test's output rows.
        const int worker = idOf(QStringLiteral("select min(id) from accounts_dep.person"));
        const int group = idOf(QStringLiteral("select min(id) from cmn_classifier.item"));
        // doomed is deleted later; kept shares a day with it and must keep its hours on that day.
        const int doomed = addProduct(QStringLiteral("К удалению"), group);
        const int kept = addProduct(QStringLiteral("Остаётся"), group);
        // Two consecutive days in one month. The first gets output of both products, and the
        // second only of the product to be deleted.
        const QDate day(2031, 3, 17), alone(2031, 3, 18);
        // Each saved row gets its own operation, named from the day and the hours so that no two
        // names clash. The rows are then saved through SaveOutputRow, as the program itself would
        // save them.
        auto save = [&](int product, const QDate &on, int hours) {
            const int oper = addOperation(product, QStringLiteral("Резка ") + on.toString(Qt::ISODate) + QString::number(hours));
            SaveOutputRow(0, outputRow(worker, product, oper, on, hours));
        };
        save(doomed, day, 5);
        save(kept, day, 3);
        save(doomed, alone, 7);
        // Reads the shift-1 cell of the worker's time sheet for a given day. The column name is d
        // followed by the day number.
        auto cell = [&](const QDate &on) {
            return scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id = :w and smena = 1 and month = 3 and "
                                         "year = 2031")
                              .arg(on.day()),
                          {{"w", worker}});
        };
        // The shared day's cell holds the hours of both products, 5 + 3 = 8.
        QCOMPARE(cell(day).toInt(), 8);
        // A second database client listens on tabel_changes, echoes a marker, sleeps 1.5 seconds
        // and echoes again. Notifications sent during the sleep are printed in its output.
        OtherCopy listener(QStringLiteral("listen tabel_changes;\n\\echo listening\nselect pg_sleep(1.5);\n\\echo slept\n"));
        // The delete must wait until the client is listening; notifications sent before LISTEN
        // would not reach it.
        QVERIFY(listener.waitFor(QStringLiteral("listening")));
        // Answers yes to both questions that a product with output rows raises.
        messages->answers = {true, true};
        fromMenu(Form1->N3, [&](QWidget *) {
            QVERIFY(DataModule6->Izdel->locate(QStringLiteral("id"), doomed));
            click(Form3->Button3);
        });
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.smena where i_id = :p"), {{"p", doomed}}), 0);
        // Only kept's 3 hours remain on the shared day, and the day that had only the deleted
        // product's output is emptied to null.
        QCOMPARE(cell(day).toInt(), 3);
        QVERIFY(cell(alone).isNull());
        // The second marker shows that the sleep has ended, so every notification sent during it
        // has been printed.
        QVERIFY(listener.waitFor(QStringLiteral("slept")));
        const QString heard = listener.output();
        // Expects one notification for each affected day, both on shift 1. The full output is
        // printed on failure.
        QVERIFY2(heard.contains(QStringLiteral("payload \"output 2031-03-17 1\"")) &&
                     heard.contains(QStringLiteral("payload \"output 2031-03-18 1\"")),
                 qPrintable(heard));
        // The month check must not report any shift cell for the month of the test days.
        for (const Finding &f : CheckMonth(3, 2031))
            QVERIFY2(f.kind != FindingKind::ShiftCell, qPrintable(f.text));
    }

    void productDeletePaths_data()
    {
        // withOperations and withOutput choose what refers to the product; answers feed the
        // recorder in order; questions are the yes/no texts expected.
        QTest::addColumn<bool>("withOperations");
        QTest::addColumn<bool>("withOutput");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QList<int>>("left"); // operations, output rows, product
        const QString ops = QStringLiteral("По изделию есть расценки они будут удалены!!!");
        const QString out = QStringLiteral(
            "По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут удалены. Удалить изделие? ");
        const QString plain = QStringLiteral("Удалить изделие? ");
        QTest::newRow("yes, yes") << true << true << QList<bool>{true, true} << QStringList{ops, out} << QList<int>{0, 0, 0};
        // Answering no about the operations and yes to the delete leaves every row as it was: 2
        // operations, 3 output rows, 1 product.
        QTest::newRow("no to the operations is refused by the database")
            << true << true << QList<bool>{false, true} << QStringList{ops, out} << QList<int>{2, 3, 1};
        QTest::newRow("operations only, yes, yes") << true << false << QList<bool>{true, true} << QStringList{ops, plain}
                                                   << QList<int>{0, 0, 0};
        // Answering no to the second question keeps the output rows, and the operations and the
        // product stay with them.
        QTest::newRow("output kept makes operations stay")
            << true << true << QList<bool>{true, false} << QStringList{ops, out} << QList<int>{2, 3, 1};
        QTest::newRow("nothing refers to it") << false << false << QList<bool>{true} << QStringList{plain}
                                              << QList<int>{0, 0, 0};
        // With nothing referring to the product, answering no leaves only the product row, counted
        // as 1.
        QTest::newRow("nothing refers to it, no") << false << false << QList<bool>{false} << QStringList{plain}
                                                  << QList<int>{0, 0, 1};
    }
    void productDeletePaths()
    {
        QFETCH(bool, withOperations);
        QFETCH(bool, withOutput);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, questions);
        QFETCH(QList<int>, left);
        // A product under the first group, created directly in SQL; its id drives every later
        // query.
        const int product = idOf(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa, id_class_item) "
                                                "select 'К удалению', 1, min(id) from cmn_classifier.item returning id"));
        // Two operations, one for Сварка and one for Сборка, each with one norm, so that the first
        // question appears.
        if (withOperations)
            exec(QStringLiteral("with added as (insert into accounts_dep.oper (vid, naimen, i_id) select id, 0, :p from "
                                "accounts_dep.vid_oper where vid in ('Сварка', 'Сборка') returning id) insert into "
                                "accounts_dep.norm (o_id, norma, price) select id, 1, 5 from added"),
                 {{"p", product}});
        // Three output rows on the Сварка operation, one per date in the values list, at three
        // different ages. This produces the 3 in the refusal counts.
        if (withOutput)
            exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                                "time, vvod, ok) select (select min(id) from accounts_dep.person), :p, o.id, 5, 2, 0, d, 1, 0, "
                                "4, d, 'no' from accounts_dep.oper o, (values (current_date), (current_date - 40), "
                                "(date '2001-05-01')) as v(d) where o.i_id = :p and o.vid = (select id from "
                                "accounts_dep.vid_oper where vid = 'Сварка')"),
                 {{"p", product}});
        // The recorder consumes these answers in the order the questions come.
        messages->answers = answers;
        fromMenu(Form1->N3, [&](QWidget *) {
            QVERIFY(DataModule6->Izdel->locate(QStringLiteral("id"), product));
            click(Form3->Button3);
        });
        // Keeps only yes/no questions, so plain notices do not upset the comparison with the
        // expected questions.
        QStringList asked;
        for (const auto &e : messages->entries)
            if (e.yesNo)
                asked << e.text;
        QCOMPARE(asked, questions);
        // Remaining operations, output rows and product rows, in the same order as the data column
        // left.
        const QList<int> found{count(QStringLiteral("select count(*) from accounts_dep.oper where i_id = :p"), {{"p", product}}),
                               count(QStringLiteral("select count(*) from accounts_dep.smena where i_id = :p"), {{"p", product}}),
                               count(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where id = :p"),
                                     {{"p", product}})};
        QCOMPARE(found, left);
        // A refused delete says why, and nothing of it is done.
        const bool refused = left == QList<int>{2, 3, 1};
        // A refused delete adds exactly one message beyond the questions; every other path adds
        // none.
        QCOMPARE(messages->entries.size(), questions.size() + (refused ? 1 : 0));
    }

    // ---------------------------------------------------------------- prices and norms


    void priceEditorRefusesDuplicatesAndAddsTheFirstNorm()
    {
        const int product = idOf(QStringLiteral("select id from accounts_dep.izdel where marka = 'Сейф СБ-45'"));
        const int kind = idOf(QStringLiteral("select id from accounts_dep.vid_oper where vid = 'Сварка'"));
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.oper where i_id = :p and vid = :k"),
                       {{"p", product}, {"k", kind}}),
                 1);
        fromMenu(Form1->N4, [&](QWidget *) {
            inEditor(Form4->Button1, [&](QWidget *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("Заведение новой цены за операцию"));
                // Saving the empty editor is refused before anything is chosen.
                click(Form10->Button1);
                QCOMPARE(messages->texts().last(), QStringLiteral("Все поля должны быть заполнены!"));
                chooseInPriceEditor(QStringLiteral("Сейф СБ-45"), QStringLiteral("Сварка"));
                // The editor keeps the chosen product's and kind's ids as well as their texts.
                QCOMPARE(Form10->OpProductId, product);
                QCOMPARE(Form10->OpKindId, kind);
                // Index 0 matches the existing operation and is refused; the editor stays open.
                Form10->ComboBox1->setCurrentIndex(0);
                click(Form10->Button1);
                QCOMPARE(messages->texts().last(), QStringLiteral("Операция с такими параметрами уже заведена!"));
                QVERIFY(editor->isVisible());
                Form10->ComboBox1->setCurrentIndex(1); // the same for blanks is another operation
                // Index 1 is saved. The filter below finds the new operation by naimen 1.
                click(Form10->Button1);
            });
            QVERIFY(!Form8->Edit1->isVisible()); // the chooser's filter box is hidden again
            Dataset *oper = DataModule6->Oper;
            oper->setFilter([](const Dataset &ds, int r) {
                return ds.rowValue(r, QStringLiteral("marka")).toString() == QStringLiteral("Сейф СБ-45") &&
                       ds.rowValue(r, QStringLiteral("vid")).toString() == QStringLiteral("Сварка") &&
                       ds.rowValue(r, QStringLiteral("naimen")).toInt() == 1;
            });
            oper->setFiltered(true);
            QCOMPARE(oper->recordCount(), 1); // listed at once, with its first norm
            QCOMPARE(oper->intValue(QStringLiteral("norma")), 1);
            // The new operation's cena is listed as 0.
            QCOMPARE(oper->number(QStringLiteral("cena")), 0.0);
            oper->setFiltered(false);
        });
        // The stored norm has zero norma, price and prize, and the operation's cena_new is zero.
        QCOMPARE(rows(QStringLiteral("select n.norma, n.price, n.prize, o.cena_new from accounts_dep.oper o join "
                                     "accounts_dep.norm n on n.o_id = o.id where o.i_id = :p and o.vid = :k and o.naimen = 1"),
                      {{"p", product}, {"k", kind}}),
                 (QList<QVariantList>{{0, 0.0, 0, 0.0}}));
        fromMenu(Form1->N6, [&](QWidget *) { // a reference opening shows every kind again
            QCOMPARE(DataModule6->Vid_oper->recordCount(), count(QStringLiteral("select count(*) from accounts_dep.vid_oper")));
        });
    }

    void priceEditorChangesAnOperation()
    {
        // Change mode must keep the operation's id. The row with that id afterwards carries the
        // newly chosen product and kind.
        fromMenu(Form1->N4, [&](QWidget *) {
            Dataset *oper = DataModule6->Oper;
            QVERIFY(oper->locate(QStringLiteral("marka"), QStringLiteral("ТП-1 тележка платформенная")));
            const int id = oper->intValue(QStringLiteral("id"));
            inEditor(Form4->Button2, [&](QWidget *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("Изменение данных о цене за операцию"));
                QCOMPARE(Form10->Edit1->text(), QStringLiteral("ТП-1 тележка платформенная"));
                chooseInPriceEditor(QStringLiteral("ТП-2 тележка двухъярусная"), QStringLiteral("Контроль ОТК"));
                click(Form10->Button1);
            });
            QCOMPARE(rows(QStringLiteral("select i.marka, v.vid from accounts_dep.oper o join accounts_dep.izdel i on "
                                         "i.id = o.i_id join accounts_dep.vid_oper v on v.id = o.vid where o.id = :id"),
                          {{"id", id}}),
                     (QList<QVariantList>{{QStringLiteral("ТП-2 тележка двухъярусная"), QStringLiteral("Контроль ОТК")}}));
        });
    }

    void normsAreStoredOnColumnExit()
    {
        // An Упаковка operation on Сейф СБ-45 with two norms, 10 and 20, so the norm editor starts
        // with two rows.
        const int op = idOf(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id) select v.id, 1, i.id from "
                                           "accounts_dep.vid_oper v, accounts_dep.izdel i where v.vid = 'Упаковка' and "
                                           "i.marka = 'Сейф СБ-45' returning id"));
        exec(QStringLiteral("insert into accounts_dep.norm (o_id, norma, price, prize) values (:o, 10, 5.5, 0), "
                            "(:o, 20, 6, 0)"),
             {{"o", op}});
        fromMenu(Form1->N4, [&](QWidget *) {
            QVERIFY(DataModule6->Oper->locate(QStringLiteral("id"), op));
            // With CheckBox1 checked, a double click at the centre of the current cell opens
            // Form22 on the located operation.
            Form4->CheckBox1->setChecked(true);
            withModal([] { QTest::mouseDClick(Form4->DBGrid1->viewport(), Qt::LeftButton, {},
                                              Form4->DBGrid1->visualRect(Form4->DBGrid1->currentIndex()).center()); },
                      [&](QWidget *editor) {
                          QCOMPARE(editor, static_cast<QWidget *>(Form22));
                          DataGrid *grid = Form22->DBGrid1;
                          QAbstractItemModel *m = grid->model();
                          QCOMPARE(m->rowCount(), 2);
                          grid->setCurrentIndex(m->index(0, 1));
                          // The grid accepts 12,75 with a comma, but the database still holds no
                          // norm with that price.
                          QVERIFY(m->setData(m->index(0, 1), QStringLiteral("12,75"), Qt::EditRole));
                          QCOMPARE(scalar(QStringLiteral("select max(price) from accounts_dep.norm where o_id = :o and "
                                                         "price = 12.75"), {{"o", op}}).toDouble(), 0.0);
                          grid->setCurrentIndex(m->index(0, 2)); // leaving the column stores it
                          QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.norm where o_id = :o and "
                                                         "price = 12.75"), {{"o", op}}).toInt(), 1);
                          // The grid still shows the text as typed, with its comma.
                          QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("12,75"));
                          // A word in the prize column is refused. The message names the column.
                          QVERIFY(!m->setData(m->index(0, 2), QStringLiteral("пять"), Qt::EditRole));
                          QCOMPARE(messages->texts().last(), QStringLiteral("В поле «Премия, %» нужно ввести число."));
                          click(Form22->Button2); // two norms: the current one goes
                          QCOMPARE(m->rowCount(), 1);
                          click(Form22->Button2); // the last one stays
                          QCOMPARE(m->rowCount(), 1);
                          // A new norm, appended from the last row, belongs to this operation.
                          grid->setFocus();
                          grid->setCurrentIndex(m->index(0, 0));
                          QTest::keyClick(grid, Qt::Key_Down);
                          QCOMPARE(m->rowCount(), 2);
                          // The appended row gets norma 50 and price 7.
                          QVERIFY(m->setData(m->index(1, 0), QStringLiteral("50"), Qt::EditRole));
                          QVERIFY(m->setData(m->index(1, 1), QStringLiteral("7"), Qt::EditRole));
                          QTest::keyClick(editor, Qt::Key_Escape); // Esc saves and closes
                          QVERIFY(!editor->isVisible());
                      });
        });
        // The first norm (now 12,75) was deleted; the second and the appended one stay.
        QCOMPARE(rows(QStringLiteral("select norma, price from accounts_dep.norm where o_id = :o order by norma"), {{"o", op}}),
                 (QList<QVariantList>{{20, 6.0}, {50, 7.0}}));
        // No norm is left without an operation, so the appended norm was stored with this
        // operation's id.
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.norm where o_id is null")), 0);
    }

    void priceListFilterAndDelete()
    {
        fromMenu(Form1->N4, [&](QWidget *) {
            Dataset *oper = DataModule6->Oper;
            // Unfiltered row count, which every later filter change must return to.
            const int all = oper->recordCount();
            // Typing 45 keeps only operations whose mark contains 45 anywhere, and at least one
            // such operation exists.
            typeText(Form4->Edit1, QStringLiteral("45"));
            QVERIFY(oper->recordCount() > 0);
            for (const QString &mark : column(oper, QStringLiteral("marka")))
                QVERIFY2(mark.contains(QStringLiteral("45")), qPrintable(mark));
            // Blanks only count as no filter, so the full list returns.
            Form4->Edit1->setText(QStringLiteral("   "));
            QCOMPARE(oper->recordCount(), all);
            Form4->Edit1->clear();

            // An operation that has output rows, taken from ids above 7779.
            const int used = idOf(QStringLiteral("select o_id from accounts_dep.smena where o_id > 7779 limit 1"));
            QVERIFY(oper->locate(QStringLiteral("id"), used));
            click(Form4->Button3); // output rows refer to it
            // Adds a copy of that operation with naimen flipped between 0 and 1, plus one norm
            // priced 3. The list is reopened so that the copy appears in it.
            exec(QStringLiteral("with added as (insert into accounts_dep.oper (vid, naimen, i_id) select vid, 1 - naimen, "
                                "i_id from accounts_dep.oper where id = :id returning id) insert into accounts_dep.norm "
                                "(o_id, price) select id, 3 from added"),
                 {{"id", used}});
            oper->reopen();
            // The copy is taken to be the operation with the highest id.
            const int fresh = idOf(QStringLiteral("select max(id) from accounts_dep.oper"));
            QVERIFY(oper->locate(QStringLiteral("id"), fresh));
            // The copy has no output rows, so it is deleted after its question. The list is back
            // to its starting count.
            click(Form4->Button3);
            QCOMPARE(oper->recordCount(), all);
        });
        // Question, then refusal for the used operation, then a question for the copy, and nothing
        // else.
        QCOMPARE(messages->texts().at(0), QStringLiteral("Удалить операцию?"));
        QVERIFY(messages->texts().at(1).startsWith(QStringLiteral("По операции есть записи выработки, удалить её нельзя.")));
        QCOMPARE(messages->texts().at(2), QStringLiteral("Удалить операцию?"));
        QCOMPARE(messages->entries.size(), 3);
        // No norm is left pointing at a missing operation, so deleting the copy also removed its
        // norm.
        QCOMPARE(count(QStringLiteral("select count(*) from accounts_dep.norm n left join accounts_dep.oper o on o.id = "
                                      "n.o_id where o.id is null")), 0);
    }

    void priceListExport()
    {
        // Button5 writes the price list to the shared Excel link without raising any message.
        fromMenu(Form1->N4, [&](QWidget *) { click(Form4->Button5); });
        QVERIFY(messages->entries.isEmpty());
        const ExcelLink::Sheet &sheet = SharedExcelLink().workbook().sheets[0];
        // Reads a cell's text by 1-based row and column. A missing cell gives an empty string.
        const auto text = [&](int row, int col) { return sheet.cells.value({row, col}).text; };
        // Row 1 is the heading, with four columns.
        QCOMPARE((QStringList{text(1, 1), text(1, 2), text(1, 3), text(1, 4)}),
                 (QStringList{"Марка", "Операция", "Цена", "Вид"}));
        // Four cells per row: 261 operation rows plus the heading.
        QCOMPARE(sheet.cells.size(), 4 * (261 + 1)); // every operation of the demo data, and the heading
        const auto row = [&](int r) { return QStringList{text(r, 1), text(r, 2), text(r, 3), text(r, 4)}; };
        // The first two data rows match demo operations of ВМ-1 exactly, including price and kind
        // texts.
        QCOMPARE(row(2), (QStringList{"ВМ-1 верстак монтажный", "Гибка", "191", "Заготовки"}));
        QCOMPARE(row(3), (QStringList{"ВМ-1 верстак монтажный", "Покраска порошковая", "85", "Готовая продукция"}));
        // The export also leaves a file under the link's file name.
        QVERIFY(QFile::exists(SharedExcelLink().fileName()));
    }

    void deleteThresholdIsThePreviousMonthOf2000()
    {
        // The result is the first day of the month before the given one, always in year 2000.
        // Month 1 gives month 12 of that same year, month 4 gives 3, and month 12 gives 11. The
        // given year and day do not matter.
        QCOMPARE(TForm3::DeleteThreshold(QDate(2027, 1, 20)), QDate(2000, 12, 1));
        QCOMPARE(TForm3::DeleteThreshold(QDate(2026, 4, 2)), QDate(2000, 3, 1));
        QCOMPARE(TForm3::DeleteThreshold(QDate(2026, 12, 31)), QDate(2000, 11, 1));
    }
};

TABEL_TEST_MAIN(TestReference)
#include "test_reference.moc"
