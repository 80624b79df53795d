// The shift register of the main window: which rows it lists, acceptance by
// double click, deletion with its time-sheet roll-up, the date and the shift.
#include "Command.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "Dataset.h"
#include "Format.h"
#include "RadioGroup.h"
#include "ShiftRegister.h"
#include "TestSupport.h"
#include "Unit11.h"
#include "Unit132.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Locks.h"
#include "TimeSheetRows.h"

#include <QDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Every fixture and every time-sheet check uses March 2031. The cell helper therefore reads column
// d12 for this day.
const QDate kDay(2031, 3, 12); // a Wednesday
} // namespace

// Each slot runs against a fresh database that init builds and cleanup drops. The register, its
// editor and the choosers are built once in initTestCase and shared by all slots. Any state left
// on Form11, such as Tag, carries into the next slot unless a test resets it.
class TestRegister : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // Created in initTestCase and deleted in cleanupTestCase. The lists it shows are DataModule6's
    // shift datasets.
    TShiftRegister *form = nullptr;
    // Ids of the two workers, the product and its two operations. init re-creates them for every
    // slot, because each slot gets a new database.
    int ivanov = 0, petrov = 0, product = 0, oper1 = 0, oper2 = 0;

    // Writes a register row straight into smena, without the editor. It uses price 10, quantity 5,
    // no defects and colour 0, and sets vvod to the row's own day. It leaves h_tabel untouched;
    // rollUp brings the time sheet in line afterwards. A null `ok` stores no acceptance mark.
    // Returns the new row's id.
    int addRow(int worker, int oper, const QDate &day, int shift, int hours, const QVariant &ok = QStringLiteral("no"))
    {
        return scalar(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                                     "color, time, vvod, ok) values (:w, :i, :o, 10, 5, 0, :d, :s, 0, :t, :d, :ok) "
                                     "returning id"),
                      {{"w", worker}, {"i", product}, {"o", oper}, {"d", day}, {"s", shift}, {"t", hours}, {"ok", ok}})
            .toInt();
    }
    // Rows and time sheet as the register would have left them after saving.
    void rollUp(int worker, int shift, const QDate &day) { SetShiftDayHours(worker, shift, day); }
    // Reads column d<day> of the worker's h_tabel row for the given shift in March 2031. It is
    // null when that day holds no hours. For example, cell(ivanov, 12) is d12.
    QVariant cell(int worker, int day, int shift = 1)
    {
        return scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id = :w and smena = :s and month = 3 "
                                     "and year = 2031").arg(day),
                      {{"w", worker}, {"s", shift}});
    }
    // Calls the date handler directly after setting the date, so the lists are requeried for the
    // new day.
    void showDay(const QDate &day)
    {
        // Only sets the picker's date; the reload comes from the handler call on the next line.
        form->DateT->setDate(day);
        form->DateTChange();
    }
    // The grid's dataset changes with the chosen shift. For shift 1 it is DataModule6->Smena1, for
    // shift 3 Smena3.
    Dataset *list() { return form->DBGrid2->dataset(); }

    // A real mouse click, so the button's clicked signal runs as it would for a user.
    static void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Fills the editor as the choosers would, for cases about the save itself.
    void fill(int worker, int oper, const QString &quantity, const QString &hours, const QString &colour = QString(),
              double price = 10)
    {
        // Sets the ids and texts directly, as the choosers would, so that save tests need no modal
        // chooser.
        Form11->WorkerId = worker;
        Form11->Edit1->setText(scalar(QStringLiteral("select fio from accounts_dep.person where id = :id"), {{"id", worker}})
                                   .toString());
        Form11->OperId = oper;
        Form11->ProductId = product;
        Form11->Price = price;
        // The description text follows the operation: oper2's text names painting, oper1's names
        // welding.
        Form11->Edit2->setText(oper == oper2 ? QStringLiteral("ШМ-1; Покраска; Заготовки")
                                             : QStringLiteral("ШМ-1; Сварка; Готовая продукция"));
        // The colour field is enabled only for oper2. The chooser test checks the same rule after
        // a real pick.
        Form11->Edit5->setEnabled(oper == oper2);
        Form11->Edit3->setText(quantity);
        // Edit6 holds the hours and Edit5 the colour. The saveAndCheck map ties the refusal
        // captions to these names.
        Form11->Edit6->setText(hours);
        Form11->Edit5->setText(colour);
    }
    // Opens the editor for a new row and runs `body` in it.
    void newRow(const std::function<void(QWidget *)> &body) { withModal([this] { form->Button1Click(); }, body); }
    // Button2Click edits the list's current row, so the caller must locate that row first, or
    // requery so a row is current.
    void changeRow(const std::function<void(QWidget *)> &body) { withModal([this] { form->Button2Click(); }, body); }
    // The `where` text is spliced into the SQL as it stands. The default "true" counts every row.
    int rowCount(const QString &where = QStringLiteral("true"))
    {
        return scalar(QStringLiteral("select count(*) from accounts_dep.smena where ") + where).toInt();
    }

    // ---------------------------------------------------------------- the output position editor
    // `empty`: the field the refusal names (and puts the cursor in); none when it saves.
    void saveAndCheck(const QString &quantity, const QString &hours, const QString &colour, int oper, const QString &empty)
    {
        // Counted first, so the check after the save is relative to whatever rows the slot already
        // holds.
        const int before = rowCount();
        // Filled inside the modal body, because focus moves away once the editor closes.
        QString focused;
        newRow([&](QWidget *editor) {
            // A new row opens the editor with this title; changeRow's title differs.
            QCOMPARE(editor->windowTitle(), QStringLiteral("Заведение новой позиции (11)"));
            fill(ivanov, oper, quantity, hours, colour);
            // Button1 is the editor's save. On a refusal the editor stays open and puts the cursor
            // in the empty field.
            click(Form11->Button1);
            if (Form11->focusWidget())
                focused = Form11->focusWidget()->objectName();
        });
        // A refusal adds no row and a save adds exactly one. For example, "quantity 0" must leave
        // the count at `before`.
        QCOMPARE(rowCount(), before + (empty.isEmpty() ? 1 : 0));
        if (empty.isEmpty()) {
            // A successful save shows no message at all.
            QCOMPARE(messages->texts(), QStringList{});
            return;
        }
        // Maps each field caption the refusal names to the objectName that must then hold focus.
        // For example, «Цвет» maps to Edit5.
        const QMap<QString, QString> fields{{"Кол-во", "Edit3"}, {"Время", "Edit6"}, {"Цвет", "Edit5"}};
        // A refusal raises exactly one message, and it names the first empty field.
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("Все поля должны быть заполнены!\nНе заполнено: «%1».").arg(empty)});
        // The cursor must be in the field the message names.
        QCOMPARE(focused, fields.value(empty));
    }
    // Splits a saved row of quantity 10, no defects, price 50 and 8 hours.
    void splitRow(const std::function<void(QWidget *)> &inSplit)
    {
        // Saves quantity 10, 8 hours, colour 9016 at price 50 for oper2. Only after that save does
        // the split become reachable.
        newRow([&](QWidget *editor) {
            fill(ivanov, oper2, QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("9016"), 50);
            // If this save is refused (for example as a duplicate), the split that follows has no
            // saved row to work on.
            click(Form11->Button1);
            // Checking CheckBox1 is what enables Button5, the assistant chooser.
            // savedRowIsWrittenAndLocked checks both states.
            Form11->CheckBox1->setChecked(true);
            inSplit(editor);
        });
    }
    // Adds one assistant to the editor's split list. Button5 opens Form5, which picks the worker.
    // Button2 there opens Form132 for the hours, and the chooser closes itself after the hours are
    // accepted.
    void addAssistant(int worker, const QString &hours)
    {
        withModal([] { click(Form11->Button5); },
                  [&](QWidget *chooser) {
                      // When Form5 is opened from the editor, its Tag is 11.
                      QCOMPARE(Form5->Tag, 11);
                      // The worker must be in the chooser's list; locate makes them the current
                      // record that Button2 hands over.
                      QVERIFY(DataModule6->Workers->locate(QStringLiteral("id"), worker));
                      withModal([] { click(Form5->Button2); },
                                [&](QWidget *dialog) {
                                    QCOMPARE(dialog->windowTitle(), QStringLiteral("Ввод данных (132)"));
                                    // The hours dialog names the worker who is current in the
                                    // chooser.
                                    QCOMPARE(Form132->Label1->text(), DataModule6->Workers->text(QStringLiteral("fio")));
                                    Form132->Edit1->setText(hours);
                                    click(Form132->Button1);
                                });
                      // The chooser is already hidden here, so the outer withModal returns without
                      // closing it.
                      QVERIFY(!chooser->isVisible());
                  });
    }

private slots:
    // DataModule6 comes first, because the register's lists are its datasets. BindDataSources then
    // runs before the child forms exist.
    void initTestCase()
    {
        DataModule6 = new TDataModule6(this);
        // Message boxes are captured rather than shown. Tests read their texts and can preset
        // answers, for example {false} for No.
        messages = recordMessages();
        form = new TShiftRegister;
        form->BindDataSources();
        // The choosers and the editor are children of the register, so deleting form in
        // cleanupTestCase takes them along.
        new TForm4(form);
        new TForm5(form);
        new TForm11(form);
        new TForm132(form);
        // Shown so that the visibility and focus checks in the tests see real widget states.
        form->show();
    }
    void cleanupTestCase() { delete form; }
    void init()
    {
        // Each slot gets a fresh database built from the "tabel_bare" template. The fixtures below
        // are therefore rebuilt from scratch.
        TestDb::create(QStringLiteral("tabel_bare"));
        messages->reset();
        // "6352" is the role most tests run under. The acceptance test swaps it per data row.
        form->UserRole = QStringLiteral("6352");
        // Starts every slot on shift 1, so list() is Smena1 unless a test picks another shift.
        form->RadioButton1->setChecked(true);
        // Sets the "ok" parameter of all four shift lists before any of them is opened for the
        // day.
        for (int s = 1; s <= 4; ++s)
            DataModule6->ShiftList(s)->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        ivanov = addWorker(QStringLiteral("Иванов И.И."), QStringLiteral("Маляр"));
        petrov = addWorker(QStringLiteral("Петров П.П."), QStringLiteral("Сварщик"));
        // Files the product under the classifier item with the lowest id.
        product = addProduct(QStringLiteral("ШМ-1"), idOf(QStringLiteral("select min(id) from cmn_classifier.item")));
        // The last argument is 0 here and 1 for oper2. The tests treat oper2 as the painting
        // operation that needs a colour.
        oper1 = addOperation(product, QStringLiteral("Сварка"), 0);
        oper2 = addOperation(product, QStringLiteral("Покраска"), 1);
        // oper1 gets two norms, priced 10 and 12.5, and oper2 one norm priced 50. The chooser
        // shows 10 for oper1 as the lowest norm, and splitRow's price of 50 matches oper2's norm.
        exec(QStringLiteral("insert into accounts_dep.norm (o_id, norma, price) values (:a, 10, 10), (:a, 20, 12.5), "
                            "(:b, 10, 50)"),
             {{"a", oper1}, {"b", oper2}});
        // For Wednesday kDay the day-off box must be unchecked. It is cleared here, and the
        // handler then loads the lists for kDay.
        form->CBox1->setChecked(false);
        form->DateT->setDate(kDay);
        form->DateTChange();
    }
    // Closes the four shift lists first, then drops the slot's database.
    void cleanup()
    {
        for (int s = 1; s <= 4; ++s)
            DataModule6->ShiftList(s)->close();
        TestDb::dropCurrent();
    }

    // Of five rows only the first is listed. The others lack the mark, lose their worker's name,
    // fall on another day, or belong to another shift.
    void listsShowOnlyMarkedRowsOfNamedWorkers()
    {
        const int shown = addRow(ivanov, oper1, kDay, 1, 4);
        // A null mark is not listed, though "no" is.
        addRow(ivanov, oper2, kDay, 1, 4, QVariant()); // no mark: never listed
        const int nameless = addRow(petrov, oper1, kDay, 1, 4);
        // Removing Petrov's person record makes his row drop out of the list. The row itself stays
        // in smena.
        exec(QStringLiteral("delete from cmn_contractor.person where id = :id"), {{"id", petrov}});
        addRow(ivanov, oper1, kDay.addDays(1), 1, 4);  // another day
        addRow(ivanov, oper1, kDay, 2, 4);             // another shift
        showDay(kDay);
        // One row of the five remains after the filters.
        QCOMPARE(list()->recordCount(), 1);
        QCOMPARE(list()->intValue(QStringLiteral("id")), shown);
        QVERIFY(!list()->locate(QStringLiteral("id"), nameless));
        QCOMPARE(list()->text(QStringLiteral("fio")), QStringLiteral("Иванов И.И."));
        // "nmn" shows the product's category text.
        QCOMPARE(list()->text(QStringLiteral("nmn")), QStringLiteral("Готовая продукция"));
        // The shift-2 list is loaded for the same day even while shift 1 is shown. It holds the
        // shift-2 row.
        QCOMPARE(DataModule6->Smena2->recordCount(), 1);
    }

    // Clicking a shift's radio button switches the grid to that shift's dataset. The chosen button
    // is marked bold on a green background and the others lose the bold.
    void choosingAShiftShowsItsList()
    {
        addRow(ivanov, oper1, kDay, 3, 4);
        showDay(kDay);
        QCOMPARE(list(), DataModule6->Smena1);
        // A real click, so the button's own handler sets CurShift and swaps the dataset.
        QTest::mouseClick(form->RadioButton3, Qt::LeftButton);
        QCOMPARE(form->CurShift, 3);
        QCOMPARE(list(), DataModule6->Smena3);
        // The model's row count shows the grid is bound to Smena3, which holds the one shift-3
        // row.
        QCOMPARE(form->DBGrid2->model()->rowCount(), 1);
        QVERIFY(form->RadioButton3->font().bold());
        QVERIFY(!form->RadioButton1->font().bold());
        QCOMPARE(form->RadioButton3->palette().color(form->RadioButton3->backgroundRole()), QColor(0, 128, 0));
    }

    // Saturday and Sunday check the day-off box; Monday clears it.
    void dateDecidesTheDayOffBox_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("dayOff");
        QTest::newRow("saturday") << QDate(2031, 3, 15) << true;
        QTest::newRow("sunday") << QDate(2031, 3, 16) << true;
        QTest::newRow("monday") << QDate(2031, 3, 17) << false;
    }
    void dateDecidesTheDayOffBox()
    {
        QFETCH(QDate, day);
        QFETCH(bool, dayOff);
        // Starts the box in the opposite state, so the check proves the date handler set it.
        form->CBox1->setChecked(!dayOff);
        form->DateT->setDate(day);
        // Enter in the date picker runs the date change, unlike the direct handler calls
        // elsewhere.
        QTest::keyClick(form->DateT, Qt::Key_Return);
        QCOMPARE(form->CBox1->isChecked(), dayOff);
        // The box is bold only when it is checked.
        QCOMPARE(form->CBox1->font().bold(), dayOff);
        // The date reaches the shift list as its "data" query parameter.
        QCOMPARE(DataModule6->Smena1->param(QStringLiteral("data")).toDate(), day);
    }

    // Each row gives a role, the mark before, and the mark expected after a double click. With
    // "6352" the mark toggles between "no" and "ok". "да" also counts as accepted and goes to
    // "no". "brovnik" changes nothing, and "tumop" may only accept.
    void doubleClickTogglesAcceptance_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("not accepted becomes ok") << "6352" << "no" << "ok";
        QTest::newRow("ok becomes no") << "6352" << "ok" << "no";
        QTest::newRow("да counts as accepted") << "36172503" << "да" << "no";
        QTest::newRow("foreman changes nothing") << "brovnik" << "no" << "no";
        QTest::newRow("warehouse may accept") << "tumop" << "no" << "ok";
    }
    void doubleClickTogglesAcceptance()
    {
        QFETCH(QString, role);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // A second row makes Petrov's row not the first one, so the cursor position after the
        // double click means something.
        addRow(ivanov, oper1, kDay, 1, 4);
        const int id = addRow(petrov, oper2, kDay, 1, 4, before);
        showDay(kDay);
        form->UserRole = role;
        QVERIFY(list()->locate(QStringLiteral("id"), id));
        // recNo counts from 1, so the model row is at - 1.
        const int at = list()->recNo();
        const QRect cell = form->DBGrid2->visualRect(form->DBGrid2->model()->index(at - 1, 0));
        // The double click must land on the row's own cell in the viewport to reach the grid's
        // handler.
        QTest::mouseDClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(scalar(QStringLiteral("select ok from accounts_dep.smena where id = :id"), {{"id", id}}).toString(), after);
        // After the requery the cursor is back on the toggled row, not on the first row.
        QCOMPARE(list()->recNo(), at);
        QCOMPARE(list()->text(QStringLiteral("ok")), after);
    }

    // Column 10 shows the mark. An accepted mark ("да" counts) is green; "no" is red and bold.
    // Other columns carry no foreground colour.
    void acceptanceMarkColours()
    {
        addRow(ivanov, oper1, kDay, 1, 4, QStringLiteral("да"));
        addRow(petrov, oper1, kDay, 1, 4, QStringLiteral("no"));
        showDay(kDay);
        QAbstractItemModel *m = form->DBGrid2->model();
        const int okColumn = 10;
        QCOMPARE(m->headerData(okColumn, Qt::Horizontal).toString(), QStringLiteral("OK"));
        QCOMPARE(m->data(m->index(0, okColumn), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        QCOMPARE(m->data(m->index(1, okColumn), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(m->data(m->index(1, okColumn), Qt::FontRole).value<QFont>().bold());
        // Column 0 returns no ForegroundRole value at all, so only the mark column is coloured.
        QVERIFY(!m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
    }

    // With no rows, accepting and deleting return without asking or writing anything.
    void emptyListIgnoresAcceptAndDelete()
    {
        showDay(kDay);
        form->DBGrid2DblClick();
        form->Button3Click();
        QVERIFY(messages->entries.isEmpty());
    }

    // Before any delete, d12 holds 3 + 5 = 8 and d13 holds 8. Deleting the 3 h row recomputes d12
    // from the remaining rows, leaving 5. Deleting the last row of the day leaves d12 null, and
    // d13 is untouched.
    void deletingKeepsTheTimeSheetInStep()
    {
        const int first = addRow(ivanov, oper1, kDay, 1, 3);
        addRow(ivanov, oper2, kDay, 1, 5);
        addRow(ivanov, oper1, kDay.addDays(1), 1, 8);
        rollUp(ivanov, 1, kDay);
        rollUp(ivanov, 1, kDay.addDays(1));
        QCOMPARE(cell(ivanov, 12).toInt(), 8);
        showDay(kDay);

        QVERIFY(list()->locate(QStringLiteral("id"), first));
        // With no preset answer the question is taken as yes, so the row is deleted.
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QCOMPARE(messages->entries.size(), 1);
        // The question names the worker, the product, the row's quantity (5 from addRow) and the
        // day in dd.MM.yyyy form.
        QCOMPARE(messages->entries[0].text, QStringLiteral("Удалить позицию из списка?\nИванов И.И., ШМ-1, 5 шт., 12.03.2031"));
        QCOMPARE(messages->entries[0].caption, QStringLiteral("Удаление"));
        QCOMPARE(messages->entries[0].icon, MessageIcon::Question);
        QCOMPARE(cell(ivanov, 12).toInt(), 5); // the remaining row's hours
        QCOMPARE(list()->recordCount(), 1);

        // After the requery the remaining 5 h row is current, so this deletes it.
        form->Button3Click(); // the worker's last row of the day
        QVERIFY(cell(ivanov, 12).isNull());
        QCOMPARE(cell(ivanov, 13).toInt(), 8); // his other days keep their hours
        QCOMPARE(list()->recordCount(), 0);
    }

    // Answering No leaves the row, the time sheet and the list as they were.
    void answeringNoDeletesNothing()
    {
        const int id = addRow(ivanov, oper1, kDay, 1, 3);
        rollUp(ivanov, 1, kDay);
        showDay(kDay);
        // The first question asked is answered No.
        messages->answers = {false};
        form->Button3Click();
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.smena where id = :id"), {{"id", id}}).toInt(), 1);
        QCOMPARE(cell(ivanov, 12).toInt(), 3);
        QCOMPARE(list()->recordCount(), 1);
    }

    // The row delete and the time-sheet roll-up must succeed or fail together. The trigger makes
    // the roll-up's h_tabel update fail after the smena delete, and the row must come back. d12
    // then still reads 3 + 2 = 5.
    void failedDeleteLeavesRowAndTimeSheet()
    {
        const int id = addRow(ivanov, oper1, kDay, 1, 3);
        addRow(ivanov, oper2, kDay, 1, 2);
        rollUp(ivanov, 1, kDay);
        showDay(kDay);
        QVERIFY(list()->locate(QStringLiteral("id"), id));
        // The roll-up fails after the delete: both must stay undone.
        exec(QStringLiteral("create function accounts_dep.refuse() returns trigger language plpgsql as "
                            "$$ begin raise exception 'time sheet locked'; end $$; "
                            "create trigger refuse before update on accounts_dep.h_tabel for each row "
                            "execute function accounts_dep.refuse()"));
        // Two messages follow: the delete question and then the error. The error's details carry
        // the trigger's text.
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QCOMPARE(messages->entries.size(), 2);
        QVERIFY(messages->entries[1].details.contains(QStringLiteral("time sheet locked")));
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.smena where id = :id"), {{"id", id}}).toInt(), 1);
        QCOMPARE(cell(ivanov, 12).toInt(), 5);
        // Both rows stay listed, so the list was not left showing the undone delete.
        QCOMPARE(list()->recordCount(), 2);
    }

    // The session is ended from the server side. Button8 must then reconnect quietly and requery,
    // and it also picks up the row added meanwhile: 2 rows.
    void droppedConnectionIsOpenedAgain()
    {
        addRow(ivanov, oper1, kDay, 1, 3);
        showDay(kDay);
        try {
            // Ending one's own backend makes this very call fail; the exception is expected and
            // ignored.
            exec(QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
        } catch (const std::exception &) {
        }
        addRow(ivanov, oper2, kDay, 1, 3);
        QTest::mouseClick(form->Button8, Qt::LeftButton);
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(list()->recordCount(), 2);
    }

    // The server refuses new connections, so Button8's reconnect fails. The register must report
    // it once and keep the rows it already shows, without closing.
    void lostServerKeepsTheLists()
    {
        addRow(ivanov, oper1, kDay, 1, 3);
        showDay(kDay);
        TestDb::allowConnections(false);
        try {
            // The exception from this call is the expected one and is ignored.
            exec(QStringLiteral("select pg_terminate_backend(pg_backend_pid())")); // the server drops us
        } catch (const std::exception &) {
        }
        QTest::mouseClick(form->Button8, Qt::LeftButton);
        QCOMPARE(messages->entries.size(), 1);
        // Only the message's opening is fixed; the text is printed if the check fails.
        QVERIFY2(messages->entries[0].text.startsWith(QStringLiteral("Нет связи с базой данных.")),
                 qPrintable(messages->entries[0].text));
        QCOMPARE(list()->recordCount(), 1);
        QVERIFY(form->isVisible());
    }


    // Zero counts as empty for quantity and hours. The colour is required only for the painting
    // operation.
    void saveValidation_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("painting");
        QTest::addColumn<QString>("empty");
        QTest::newRow("complete") << "10" << "8" << "" << false << "";
        QTest::newRow("quantity empty") << "" << "8" << "" << false << "Кол-во";
        QTest::newRow("quantity 0") << "0" << "8" << "" << false << "Кол-во";
        QTest::newRow("hours empty") << "10" << "" << "" << false << "Время";
        QTest::newRow("hours 0") << "10" << "0" << "" << false << "Время";
        QTest::newRow("painting without colour") << "10" << "8" << "" << true << "Цвет";
        QTest::newRow("painting with colour") << "10" << "8" << "9016" << true << "";
    }
    // Saves one row, or has it refused, by way of saveAndCheck. After a save the stored colour
    // must match what was typed.
    void saveValidation()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, hours);
        QFETCH(QString, colour);
        QFETCH(bool, painting);
        QFETCH(QString, empty);
        saveAndCheck(quantity, hours, colour, painting ? oper2 : oper1, empty);
        // An empty colour converts to 0, which is what a non-painting row stores.
        if (empty.isEmpty())
            QCOMPARE(scalar(QStringLiteral("select color from accounts_dep.smena")).toInt(), colour.toInt());
    }

    // Saves on shift 3 with the day-off box checked. Price 12.3456 is stored as it is, with
    // defects 2, vvod today, mark "no" and prize 0.
    void savedRowIsWrittenAndLocked()
    {
        form->RadioButton3->setChecked(true);
        form->CBox1->setChecked(true);
        newRow([&](QWidget *editor) {
            fill(petrov, oper1, QStringLiteral("12"), QStringLiteral("6"), QString(), 12.3456);
            Form11->Edit4->setText(QStringLiteral("2"));
            click(Form11->Button1);
            // After a save the editor stays open and locks the row. Save, quantity and the worker
            // chooser are disabled; only the extra-pay box stays usable.
            QVERIFY(editor->isVisible());
            QVERIFY(!Form11->Button1->isEnabled());
            QVERIFY(!Form11->Edit3->isEnabled());
            QVERIFY(!Form11->Button3->isEnabled());
            QVERIFY(Form11->CheckBox1->isEnabled());
            QVERIFY(!Form11->Button5->isEnabled());
            // The split's assistant chooser is enabled only once this box is checked.
            Form11->CheckBox1->setChecked(true); // "Доп. оплата" offers the split
            QVERIFY(Form11->Button5->isEnabled());
        });
        QCOMPARE(rows(QStringLiteral("select w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize "
                                     "from accounts_dep.smena")),
                 (QList<QVariantList>{{petrov, product, oper1, 12.3456, 12.0, 2, kDay, 3, 0, 6, QDate::currentDate(),
                                       QStringLiteral("no"), 0.0}}));
        // The new row is listed while the editor is still open.
        QCOMPARE(list()->recordCount(), 1); // the register shows it at once
        // NewRowId holds the id of the row just saved.
        QCOMPARE(Form11->NewRowId, scalar(QStringLiteral("select id from accounts_dep.smena")).toInt());
    }

    // Defects of 4 against a quantity of 3 are refused. The editor stays open and nothing is
    // written.
    void defectsCannotExceedTheQuantity()
    {
        newRow([&](QWidget *editor) {
            fill(ivanov, oper1, QStringLiteral("3"), QStringLiteral("8"));
            Form11->Edit4->setText(QStringLiteral("4"));
            click(Form11->Button1);
            QVERIFY(editor->isVisible());
        });
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Брак не может быть больше количества!")});
        QCOMPARE(rowCount(), 0);
    }

    // The first 9016 row is saved, the identical second one is refused, and 3020 differs, so it is
    // saved: 2 rows and one message.
    void duplicatesAreRefused()
    {
        for (const QString &colour : {QStringLiteral("9016"), QStringLiteral("9016"), QStringLiteral("3020")})
            newRow([&](QWidget *) {
                fill(ivanov, oper2, QStringLiteral("5"), QStringLiteral("2"), colour);
                click(Form11->Button1);
            });
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Позиция с такими параметрами уже заведена!")});
        QCOMPARE(rowCount(), 2);
        // A change without changes passes its own check.
        messages->clear();
        // Requeries so that a row is current for the change.
        form->DateTChange();
        // Re-saving an unchanged row must not count the row itself as a duplicate.
        changeRow([&](QWidget *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Изменение данных о позиции (11)"));
            // The current row is oper2's, so the colour field is enabled.
            QVERIFY(Form11->Edit5->isEnabled());
            click(Form11->Button1);
            // A save without a refusal locks the editor, just as for a new row.
            QVERIFY(!Form11->Button1->isEnabled());
        });
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(rowCount(), 2);
    }

    // Each save is rolled up into h_tabel. The first creates the shift-1 row for March 2031 with
    // d12 = 3 and other days null. The second adds 4, so d12 = 7. Moving the 4 h row to the 14th
    // leaves d12 = 3 and d14 = 4 in the same single row.
    void timeSheetFollowsTheSaves()
    {
        newRow([&](QWidget *) {
            fill(ivanov, oper1, QStringLiteral("5"), QStringLiteral("3"));
            click(Form11->Button1);
        });
        QCOMPARE(rows(QStringLiteral("select smena, month, year, d12, coalesce(d1, d11, d13, d31) is null from "
                                     "accounts_dep.h_tabel where w_id = :w"), {{"w", ivanov}}),
                 (QList<QVariantList>{{1, 3, 2031, 3, true}}));
        newRow([&](QWidget *) {
            fill(ivanov, oper2, QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("7035"));
            click(Form11->Button1);
        });
        QCOMPARE(cell(ivanov, 12).toInt(), 7);
        // Moving a row to another day takes its hours along.
        form->DateTChange();
        // Puts the painting row, the one with 4 h, under the cursor for the change.
        QVERIFY(list()->locate(QStringLiteral("o_id"), oper2));
        changeRow([&](QWidget *) {
            // Changes the row's day in the editor from the 12th to the 14th.
            Form11->DTimeP->setDate(kDay.addDays(2));
            click(Form11->Button1);
        });
        QCOMPARE(cell(ivanov, 12).toInt(), 3);
        QCOMPARE(cell(ivanov, 14).toInt(), 4);
        // Both days fall in March 2031, so no second time-sheet row is made.
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel where w_id = :w"), {{"w", ivanov}}).toInt(), 1);
    }

    // Changing a row's worker removes its 6 hours from the old worker's day and gives them to the
    // new one.
    void changingTheWorkerMovesTheHours()
    {
        newRow([&](QWidget *) {
            fill(ivanov, oper1, QStringLiteral("5"), QStringLiteral("6"));
            click(Form11->Button1);
        });
        form->DateTChange();
        changeRow([&](QWidget *) {
            Form11->WorkerId = petrov;
            Form11->Edit1->setText(QStringLiteral("Петров П.П."));
            click(Form11->Button1);
        });
        QVERIFY(cell(ivanov, 12).isNull());
        QCOMPARE(cell(petrov, 12).toInt(), 6);
    }

    // The rows come from addPriceFactorRows, which supplies dayOff, shift, price and paintPrice.
    void priceHandOverThroughTheChooser_data() { addPriceFactorRows(); }
    // Picks oper1 and then oper2 through the real chooser, under the shift and day-off state of
    // each data row. It checks the price handed to the editor each time.
    void priceHandOverThroughTheChooser()
    {
        QFETCH(bool, dayOff);
        QFETCH(int, shift);
        QFETCH(double, price);
        QFETCH(double, paintPrice);
        QList<QRadioButton *> shifts{form->RadioButton1, form->RadioButton2, form->RadioButton3, form->RadioButton4};
        // Shifts are numbered 1 to 4, hence shift - 1.
        shifts[shift - 1]->setChecked(true);
        form->CBox1->setChecked(dayOff);
        newRow([&](QWidget *) {
            withModal([] { click(Form11->Button4); },
                      [&](QWidget *chooser) {
                          QCOMPARE(chooser, static_cast<QWidget *>(Form4));
                          QCOMPARE(Form4->Button2->text(), QStringLiteral("Выбрать"));
                          QVERIFY(DataModule6->Oper->locate(QStringLiteral("id"), oper1));
                          // Of oper1's norm prices 10 and 12.5, the chooser lists 10.
                          QCOMPARE(DataModule6->Oper->number(QStringLiteral("cena")), 10.0); // the lowest norm
                          click(Form4->Button2);
                      });
            // The expected price depends on the data row's shift and day-off state.
            QCOMPARE(Form11->Price, price);
            QCOMPARE(Form11->OperId, oper1);
            QCOMPARE(Form11->ProductId, product);
            QCOMPARE(Form11->Edit2->text(), QStringLiteral("ШМ-1; Сварка; Готовая продукция"));
            // The price is shown with a comma as the decimal separator. For example, a price of
            // 12.5 is expected as "12,5".
            QCOMPARE(Form11->Edit7->text(), QString::number(price).replace(QLatin1Char('.'), QLatin1Char(',')));
            // Edit8 keeps the chosen norm's price whatever the shift or day.
            QCOMPARE(Form11->Edit8->text(), QStringLiteral("10"));
            QVERIFY(!Form11->Edit5->isEnabled()); // no colour for a non-painting operation
            withModal([] { click(Form11->Button4); },
                      [&](QWidget *) {
                          QVERIFY(DataModule6->Oper->locate(QStringLiteral("id"), oper2));
                          // Enter in the filter field picks the current operation, just as Button2
                          // does.
                          QTest::keyClick(Form4->Edit1, Qt::Key_Return);
                      });
            QVERIFY(Form11->Edit5->isEnabled()); // painting: the colour is needed
            QCOMPARE(Form11->Price, paintPrice);
        });
    }

    // "Цена база" is the chosen operation's, also when the chooser's typed
    // filter hid the rows above it.
    void basePriceIsTheChosenOperations()
    {
        // A second product gets its own welding operation, priced 77 and lower in the chooser's
        // list.
        const int other = addProduct(QStringLiteral("ЯЩ-9"), idOf(QStringLiteral("select min(id) from cmn_classifier.item")));
        const int oper3 = addOperation(other, QStringLiteral("Сварка"));
        exec(QStringLiteral("insert into accounts_dep.norm (o_id, norma, price) values (:o, 10, 77)"), {{"o", oper3}});
        newRow([&](QWidget *) {
            withModal([] { click(Form11->Button4); },
                      [&](QWidget *) {
                          // Typing "ЯЩ" filters the list down to oper3 alone.
                          typeText(Form4->Edit1, QStringLiteral("ЯЩ"));
                          QCOMPARE(DataModule6->Oper->recordCount(), 1);
                          click(Form4->Button2);
                      });
            QCOMPARE(Form11->OperId, oper3);
            // The base price is oper3's 77, not that of a row hidden by the filter.
            QCOMPARE(Form11->Edit8->text(), QStringLiteral("77"));
        });
    }

    // A worker's day holds at most 24 hours, over all his rows.
    void aDayHoldsAtMost24Hours()
    {
        // 20 h are saved on shift 1. Then 5 h on shift 2 the same day would make 25 > 24 and are
        // refused with nothing written. Mended to 4 h, the total is exactly 24 and the save goes
        // through.
        newRow([&](QWidget *) {
            fill(ivanov, oper1, QStringLiteral("5"), QStringLiteral("20"));
            click(Form11->Button1);
        });
        form->RadioButton2->setChecked(true); // another shift, the same day
        newRow([&](QWidget *editor) {
            fill(ivanov, oper2, QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("9016"));
            click(Form11->Button1);
            QVERIFY(editor->isVisible());
            // The refused row stays editable, so Save is still enabled.
            QVERIFY(Form11->Button1->isEnabled()); // nothing saved: the row can be mended
            Form11->Edit6->setText(QStringLiteral("4"));
            click(Form11->Button1);
            QVERIFY(!Form11->Button1->isEnabled());
        });
        QCOMPARE(messages->texts(), QStringList{"У работника Иванов И.И. за 12.03.2031 уже записано 20 ч.; с этой записью "
                                                "было бы 25 ч., а в сутках 24 часа. Ничего не сохранено."});
        // The refused 5 h never reached smena; only the mended 4 h did.
        QCOMPARE(rows(QStringLiteral("select smena, time from accounts_dep.smena order by smena")),
                 (QList<QVariantList>{{1, 20}, {2, 4}}));
        // The 4 hours are recorded on the shift-2 time-sheet row.
        QCOMPARE(cell(ivanov, 12, 2).toInt(), 4);
    }

    // From the editor, the worker chooser hides Button1. Typing "пет" leaves Petrov alone, and
    // Enter hands over his name and id.
    void workerChooserHandsOverTheName()
    {
        newRow([&](QWidget *) {
            withModal([] { click(Form11->Button3); },
                      [&](QWidget *chooser) {
                          QCOMPARE(chooser, static_cast<QWidget *>(Form5));
                          // Button1 is hidden when the chooser is opened from the editor.
                          QVERIFY(!Form5->Button1->isVisible());
                          typeText(Form5->Edit1, QStringLiteral("пет"));
                          QCOMPARE(DataModule6->Workers->recordCount(), 1);
                          QTest::keyClick(Form5->Edit1, Qt::Key_Return);
                      });
            QCOMPARE(Form11->Edit1->text(), QStringLiteral("Петров П.П."));
            QCOMPARE(Form11->WorkerId, petrov);
            // The keyboard goes on to the empty operation's chooser, not past it.
            QCOMPARE(Form11->focusWidget(), static_cast<QWidget *>(Form11->Button4));
            // Refused for want of the operation, the cursor waits there too, where Enter chooses.
            click(Form11->Button1);
            // With the worker set but no operation, the refusal names «Операция».
            QCOMPARE(messages->texts().last(), QStringLiteral("Все поля должны быть заполнены!\nНе заполнено: «Операция»."));
            QCOMPARE(Form11->focusWidget(), static_cast<QWidget *>(Form11->Button4));
            withModal([] { click(Form11->Button4); },
                      [&](QWidget *) {
                          QVERIFY(DataModule6->Oper->locate(QStringLiteral("id"), oper1));
                          click(Form4->Button2);
                      });
            // The quantity's "0" is selected: 25 typed is 25.
            QCOMPARE(Form11->focusWidget(), static_cast<QWidget *>(Form11->Edit3));
            // The quantity's "0" is selected, so typing replaces it.
            QCOMPARE(Form11->Edit3->selectedText(), QStringLiteral("0"));
        });
        // Once the editor closes, focus returns to the register's list.
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->DBGrid2)); // back on the list
    }


    // With RadioGroup1 at index 0, Petrov's rate is 43.75; at index 1, Sidorov's is 75. Button6
    // writes one row per assistant with quantity 1, o_id 7779, the main row's colour and cena =
    // rate × hours: 43.75 × 4 = 175 and 75 × 4 = 300. Each assistant's day gets his 4 hours,
    // Ivanov's 8 stay, and person_temp is emptied.
    void splitAmongAssistingWorkers()
    {
        const int sidorov = addWorker(QStringLiteral("Сидоров С.С."), QStringLiteral("Маляр"));
        splitRow([&](QWidget *editor) {
            // A new split starts at radio index 0.
            QCOMPARE(Form11->RadioGroup1->itemIndex(), 0);
            addAssistant(petrov, QStringLiteral("4"));
            QCOMPARE(Form11->AssistRate, 43.75);
            Form11->RadioGroup1->setItemIndex(1);
            addAssistant(sidorov, QStringLiteral("4"));
            QCOMPARE(Form11->AssistRate, 75.0);
            // The editor's person dataset lists the assistants added so far.
            QCOMPARE(Form11->person->recordCount(), 2);
            QCOMPARE(Form11->WorkerId, ivanov); // the main worker stays the row's
            click(Form11->Button6);
            // Button6 writes the split and closes the editor.
            QVERIFY(!editor->isVisible());
        });
        QCOMPARE(rows(QStringLiteral("select w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok from "
                                     "accounts_dep.smena where o_id = 7779 order by cena")),
                 (QList<QVariantList>{{petrov, product, 7779, 175.0, 1.0, 0, kDay, 1, 9016, 4, QStringLiteral("no")},
                                      {sidorov, product, 7779, 300.0, 1.0, 0, kDay, 1, 9016, 4, QStringLiteral("no")}}));
        // Besides the assistants' rows, only Ivanov's main row exists.
        QCOMPARE(rowCount(QStringLiteral("o_id <> 7779")), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.person_temp")).toInt(), 0);
        QCOMPARE(cell(petrov, 12).toInt(), 4);
        QCOMPARE(cell(sidorov, 12).toInt(), 4);
        QCOMPARE(cell(ivanov, 12).toInt(), 8);
    }

    // No assistant rows are written when Button6 is pressed with no assistants, when assistants
    // are never saved, when the row could not be saved, or when the editor is cancelled.
    // Cancelling also empties person_temp.
    void splitSavedEmptyOrCancelledWritesNothing()
    {
        splitRow([&](QWidget *editor) {
            click(Form11->Button6);
            QVERIFY(!editor->isVisible());
        });
        splitRow([&](QWidget *) {
            // The editor is filled after the split box is checked but never saved, so no split is
            // written.
            fill(petrov, oper1, QStringLiteral("10"), QStringLiteral("8"), QString(), 50);
        });
        QCOMPARE(rowCount(QStringLiteral("o_id = 7779")), 0);
        // Same worker, operation and colour as the first saved row. The save is refused, and the
        // split has no row to work on.
        splitRow([&](QWidget *) {}); // a duplicate: nothing saved, nothing to split
        messages->clear();
        newRow([&](QWidget *) {
            fill(petrov, oper2, QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("5015"), 50);
            click(Form11->Button1);
            Form11->CheckBox1->setChecked(true);
            addAssistant(ivanov, QStringLiteral("2"));
            // An added assistant is held in person_temp until the split is written or cancelled.
            QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.person_temp")).toInt(), 1);
            messages->answers = {false};
            // Button7 asks before removing the current assistant; the No preset keeps him.
            click(Form11->Button7); // answering No keeps the entry
            QCOMPARE(Form11->person->recordCount(), 1);
            // Cancelling the editor must clear person_temp.
            click(Form11->Button2); // "Отмена"
        });
        // Only the removal question remains, since the duplicate message was cleared.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Удалить позицию из списка?")});
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.person_temp")).toInt(), 0);
        QCOMPARE(rowCount(QStringLiteral("o_id = 7779")), 0);
    }

    // An empty pick adds nobody: Enter on a list filtered to nothing keeps the chooser open, and
    // Button4 then closes it. This holds both before any assistant exists and after one was added.
    void chooserClosedWithoutAPickAddsNobody()
    {
        // "Выбрать" on a list filtered to nothing, then the list closed: no one is added,
        // neither the previous assistant again nor, on the first add, anybody at all.
        auto pickNobody = [] {
            withModal([] { click(Form11->Button5); },
                      [](QWidget *chooser) {
                          typeText(Form5->Edit1, QStringLiteral("Никто такой"));
                          QCOMPARE(DataModule6->Workers->recordCount(), 0);
                          QTest::keyClick(Form5->Edit1, Qt::Key_Return);
                          // Enter with no current worker hands nothing over, so the chooser stays
                          // open.
                          QVERIFY(chooser->isVisible());
                          click(Form5->Button4);
                      });
        };
        splitRow([&](QWidget *) {
            pickNobody();
            QCOMPARE(Form11->person->recordCount(), 0);
            addAssistant(petrov, QStringLiteral("4"));
            pickNobody();
            // The earlier assistant is not added a second time.
            QCOMPARE(Form11->person->recordCount(), 1);
            click(Form11->Button6);
        });
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(rows(QStringLiteral("select w_id, time from accounts_dep.smena where o_id = 7779")),
                 (QList<QVariantList>{{petrov, 4}}));
    }

    // A stored value wider than its field's digits is shown in full and refused on save, so
    // nothing is cut short. For example, 120 hours exceed the 2 digits of «Время».
    void storedValuesAreNeverCut_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("120 hours") << "time" << 120 << "120" << "В поле «Время» не больше 2 цифр. Ничего не сохранено.";
        QTest::newRow("12345 defects") << "brak" << 12345 << "12345"
                                       << "В поле «Брак» не больше 4 цифр. Ничего не сохранено.";
    }
    // Sets one column beyond its field's digits, opens the row, and checks that the save is
    // refused and the column unchanged.
    void storedValuesAreNeverCut()
    {
        QFETCH(QString, column);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        const int id = addRow(ivanov, oper1, kDay, 1, 8);
        // kol_vo is set to 20000, so even 12345 defects stay at or below the quantity. The
        // defects-over-quantity check therefore does not fire first.
        exec(QStringLiteral("update accounts_dep.smena set kol_vo = 20000, %1 = :v where id = :id").arg(column),
             {{"v", stored}, {"id", id}});
        showDay(kDay);
        changeRow([&](QWidget *editor) {
            // Time is shown in Edit6 and defects in Edit4.
            QCOMPARE(column == QLatin1String("time") ? Form11->Edit6->text() : Form11->Edit4->text(), shown);
            click(Form11->Button1);
            QVERIFY(editor->isVisible());
        });
        QCOMPARE(messages->texts(), QStringList{message});
        // The refused save leaves the stored value as it was.
        QCOMPARE(scalar(QStringLiteral("select %1 from accounts_dep.smena where id = :id").arg(column), {{"id", id}}).toInt(),
                 stored);
    }

    // The digit fields drop what does not fit: the quantity keeps its first 9 digits, and the
    // hours drop the letter, so "8ч5" becomes "85".
    void digitFieldsTakeOnlyWhatFits()
    {
        newRow([&](QWidget *) {
            Form11->Edit3->clear();
            typeText(Form11->Edit3, QStringLiteral("12345678901234567890"));
            QCOMPARE(Form11->Edit3->text(), QStringLiteral("123456789"));
            Form11->Edit6->clear();
            typeText(Form11->Edit6, QStringLiteral("8ч5"));
            QCOMPARE(Form11->Edit6->text(), QStringLiteral("85"));
        });
    }

    // Enter on the grid and on a shift button must not open any screen or add a row.
    void enterDoesNothingInTheRegister()
    {
        addRow(ivanov, oper1, kDay, 1, 8);
        showDay(kDay);
        bool opened = false;
        // Should Enter open a screen, this closes it and tells.
        QTimer::singleShot(300, [&] {
            if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget()); w && w != form) {
                opened = true;
                w->done(2);
            }
        });
        form->DBGrid2->setFocus();
        QTest::keyClick(form->DBGrid2, Qt::Key_Return);
        form->RadioButton2->setFocus();
        QTest::keyClick(form->RadioButton2, Qt::Key_Enter);
        // Waits past the 300 ms timer so that it has surely run before the check.
        QTest::qWait(400);
        QVERIFY(!opened);
        QCOMPARE(rowCount(), 1);
    }

    // The other copy takes the shift-day lock, adds an 8 h row and sets d12 to the day's sum. It
    // prints "saving" and holds the lock for a second before committing. The delete here waits for
    // that commit and then recomputes d12 from the committed rows, leaving 8 rather than 4 or
    // null.
    void deleteWaitsForAnotherCopysSave()
    {
        // Another copy saves a second row of the same worker and day and rolls it
        // up while this copy deletes the first: the day keeps the other's hours.
        const int first = addRow(ivanov, oper1, kDay, 1, 4);
        rollUp(ivanov, 1, kDay);
        showDay(kDay);
        QVERIFY(list()->locate(QStringLiteral("id"), first));
        // ISO form for the script's date literals.
        const QString day = kDay.toString(Qt::ISODate);
        const QString script =
            QStringLiteral("begin;\n%1;\ninsert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                           "color, time, vvod, ok) values (%2, %3, %4, 10, 5, 0, '%5', 1, 0, 8, '%5', 'no');\n"
                           "update accounts_dep.h_tabel set d12 = (select sum(time) from accounts_dep.smena where w_id = %2 "
                           "and smena = 1 and data = '%5') where w_id = %2 and smena = 1 and month = 3 and year = 2031;\n"
                           "\\echo saving\nselect pg_sleep(1);\ncommit;\n")
                .arg(ShiftDayLockSql(ivanov, 1, kDay))
                .arg(ivanov)
                .arg(product)
                .arg(oper2)
                .arg(day);
        OtherCopy other(script);
        // Waits until the other copy holds the lock and has written its row.
        QVERIFY(other.waitFor(QStringLiteral("saving")));
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        // The delete could only proceed after the other copy committed.
        QVERIFY(other.finished());
        // Only the delete question appears; waiting raises no message.
        QCOMPARE(messages->texts().size(), 1);
        QVERIFY(messages->texts()[0].startsWith(QStringLiteral("Удалить позицию из списка?\nИванов И.И.")));
        QCOMPARE(rows(QStringLiteral("select o_id, time from accounts_dep.smena")), (QList<QVariantList>{{oper2, 8}}));
        QCOMPARE(cell(ivanov, 12).toInt(), 8);
    }

    // The hours dialog refuses an empty field and stays open. It refuses "0" with a message and
    // closes, but hands nothing over: the chooser stays open, Chosen stays 0, and no assistant is
    // added.
    void valueDialogRefusesEmptyAndZero()
    {
        splitRow([&](QWidget *) {
            withModal([] { click(Form11->Button5); },
                      [&](QWidget *chooser) {
                          QVERIFY(DataModule6->Workers->locate(QStringLiteral("id"), petrov));
                          withModal([] { click(Form5->Button2); },
                                    [&](QWidget *dialog) {
                                        click(Form132->Button1); // empty: one message, the dialog stays
                                        QVERIFY(dialog->isVisible());
                                        Form132->Edit1->setText(QStringLiteral("0"));
                                        click(Form132->Button1);
                                        QVERIFY(!dialog->isVisible());
                                    });
                          // The chooser is still open, since nothing was handed over.
                          QVERIFY(chooser->isVisible()); // nothing handed over
                          QCOMPARE(Form5->Chosen, 0);
                      });
            QCOMPARE(Form11->person->recordCount(), 0);
        });
        QCOMPARE(messages->texts(), (QStringList{QStringLiteral("Введите количество отработанных часов!"),
                                                 QStringLiteral("Значение должно быть больше 0!")}));
    }

    // With Form11->Tag set to 3, the editor opens the current row as a change but saves its edits
    // as a new row. Here the quantity becomes 7 and the worker Petrov, while the original row
    // keeps Ivanov and 5.
    void copyOpensAsAChangeAndSavesANewRow()
    {
        addRow(ivanov, oper1, kDay, 1, 5);
        form->DateTChange();
        Form11->Tag = 3;
        changeRow([&](QWidget *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Изменение данных о позиции (11)"));
            QCOMPARE(Form11->Edit1->text(), QStringLiteral("Иванов И.И."));
            Form11->Edit3->setText(QStringLiteral("7"));
            Form11->WorkerId = petrov; // the copy goes to another worker
            click(Form11->Button1);
        });
        // Tag is reset because Form11 outlives this slot.
        Form11->Tag = 0;
        QCOMPARE(rows(QStringLiteral("select w_id, kol_vo from accounts_dep.smena order by id")),
                 (QList<QVariantList>{{ivanov, 5.0}, {petrov, 7.0}}));
    }

    // A split row with o_id 7779 opens with the operation chooser disabled. Saving it changes only
    // the hours and keeps the operation, price 175 and colour 9016.
    void assistingRowsOpenAndKeepTheirOperation()
    {
        const int row = addRow(petrov, 7779, kDay, 1, 4);
        exec(QStringLiteral("update accounts_dep.smena set cena = 175, kol_vo = 1, color = 9016 where id = :id"), {{"id", row}});
        // Adds operation 7779 only if it is missing. "overriding system value" is needed to write
        // an explicit id into an identity column.
        exec(QStringLiteral("insert into accounts_dep.oper (id, vid, naimen, i_id) overriding system value select 7779, "
                            "7779, 0, 7777 where not exists (select 1 from accounts_dep.oper where id = 7779)"));
        form->DateTChange();
        QVERIFY(list()->locate(QStringLiteral("id"), row));
        changeRow([&](QWidget *) {
            // The operation of this row cannot be chosen again.
            QVERIFY(!Form11->Button4->isEnabled());
            Form11->Edit6->setText(QStringLiteral("3"));
            click(Form11->Button1);
        });
        QCOMPARE(rows(QStringLiteral("select o_id, cena, time, color from accounts_dep.smena where id = :id"), {{"id", row}}),
                 (QList<QVariantList>{{7779, 175.0, 3, 9016}}));
    }

    // The server drops the editor's session and refuses new connections. Cancelling then closes
    // the editor after one connection message.
    void editorClosesWhenTheServerIsGone()
    {
        newRow([&](QWidget *editor) {
            TestDb::allowConnections(false);
            try {
                exec(QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
            } catch (const std::exception &) {
            }
            QTest::mouseClick(Form11->Button2, Qt::LeftButton);
            QVERIFY(!editor->isVisible());
        });
        QCOMPARE(messages->entries.size(), 1);
        QVERIFY(messages->entries[0].text.startsWith(QStringLiteral("Нет связи с базой данных.")));
        // Connections are allowed again once the checks are done.
        TestDb::allowConnections(true);
    }

    // The other copy holds the shift-day lock while inserting the same worker, operation and day.
    // The save here waits for its commit, sees the committed row, and is refused as a duplicate:
    // one row, one message.
    void twoCopiesCannotBothSaveTheSameRow()
    {
        // Another copy is saving the same row and holds the day until it commits.
        const QString day = kDay.toString(Qt::ISODate);
        OtherCopy other(QStringLiteral("begin;\n%1;\ninsert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, "
                                       "data, smena, color, time, vvod, ok) values (%2, %3, %4, 10, 5, 0, '%5', 1, 0, 8, "
                                       "current_date, 'no');\n\\echo saving\nselect pg_sleep(1);\ncommit;\n")
                            .arg(ShiftDayLockSql(ivanov, 1, kDay))
                            .arg(ivanov)
                            .arg(product)
                            .arg(oper1)
                            .arg(day));
        // Our save starts only after the other copy holds the lock.
        QVERIFY(other.waitFor(QStringLiteral("saving")));
        newRow([&](QWidget *) {
            fill(ivanov, oper1, QStringLiteral("5"), QStringLiteral("8"));
            click(Form11->Button1);
        });
        // The other copy committed before our save went on.
        QVERIFY(other.finished());
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Позиция с такими параметрами уже заведена!")});
        QCOMPARE(rowCount(), 1);
    }
};

TABEL_TEST_MAIN(TestRegister)
#include "test_register.moc"
