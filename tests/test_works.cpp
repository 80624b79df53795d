// The works register and the piece-rate time sheets: works rows and their
// day cells, the average piece-rate price, the works rebuild, the four
// modes of the monthly sheet and their export.
#include "DataGrid.h"
#include "DatePicker.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Dataset.h"
#include "Lookup.h"
#include "Sheets.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "SqlText.h"
#include "Unit19.h"
#include "Unit24.h"
#include "Unit25.h"
#include "Unit26.h"
#include "Unit27.h"
#include "Unit5.h"
#include "Unit6.h"
#include "WorksRows.h"
#include "OutputRows.h"
#include "Handler.h"
#include "Locks.h"
#include "TimeSheetRows.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>

namespace {
const QDate kSaturday(2031, 3, 15);
const QDate kMonday(2031, 3, 17);

void click(QPushButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}
} // namespace

class TestWorks : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    int ivanov = 0, petrov = 0, groupA = 0, groupB = 0, product = 0, oper = 0;

    QVariant cell(const WorksKey &k, const QDate &day)
    {
        return scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id=:w and i_type=:t and i_night=:n and "
                                     "id_nom=:g and month=:m and year=:y")
                          .arg(day.day()),
                      {{"w", k.workerId}, {"t", k.kind}, {"n", k.night}, {"g", k.nomId}, {"m", day.month()}, {"y", day.year()}});
    }
    int save(const WorksKey &k, const QDate &day, int hours, double price = 150, bool holiday = false, int id = 0)
    {
        WorksRow row;
        row.key = k;
        row.day = day;
        row.hours = hours;
        row.price = price;
        row.holiday = holiday;
        return SaveWorksRow(id, row);
    }
    void output(int worker, const QDate &day, int shift, int hours, double price, int quantity, int defects = 0)
    {
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                            "time, vvod, ok) values (:w, :i, :o, :c, :q, :b, :d, :s, 0, :t, :d, 'no')"),
             {{"w", worker}, {"i", product}, {"o", oper}, {"c", price}, {"q", quantity}, {"b", defects}, {"d", day},
              {"s", shift}, {"t", hours}});
    }
    QList<QVariantList> sheetLines(int mode, int month, int year, const QStringList &fields)
    {
        Dataset q(&DataModule6->ADO_DB, QStringLiteral("q"));
        q.setSql(FindSheet(QStringLiteral("piece-sheet"), mode)->sql);
        SetMonth(&q, month, year);
        q.open();
        QList<QVariantList> out;
        for (q.first(); !q.eof(); q.next()) {
            QVariantList line;
            for (const QString &f : fields)
                line << (q.value(f).isNull() ? QVariant() : q.value(f));
            out << line;
        }
        return out;
    }

    // The entry's fields as its choosers and the keyboard would fill them.
    void fillEntry(int worker, const QString &name, int hours)
    {
        Form24->WorkerId = worker;
        Form24->Edit1->setText(name);
        Form24->NomId = groupA;
        Form24->Edit2->setText(QStringLiteral("Группа А"));
        Form24->Edit6->setText(QString::number(hours));
    }

    // "Расчитать ср.сд." as the list composed it, product table and all: the reference.
    void partAveragePrices(int month, int year)
    {
        const QDate next = QDate(year, month, 1).addMonths(1);
        exec(QStringLiteral(
                 "UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 "
                 "then 0 else  coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 "
                 "then 1 else 2 end)))/sum(time),0)::numeric(10,2) end as price  from accounts_dep.smena s, "
                 "accounts_dep.izdel gas, accounts_dep.person p where  s.data<'01.%1.%2' and s.data>='01.%3.%4' and "
                 "p.id=s.w_id and p.id=f.id_p group by p.id order by fio),0) where i_mnth = %3 and i_year = %4 and id_o "
                 "=7778")
                 .arg(next.month())
                 .arg(next.year())
                 .arg(month)
                 .arg(year));
    }

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->reset();
        ivanov = addWorker(QStringLiteral("Иванов И.И."));
        petrov = addWorker(QStringLiteral("Петров П.П."));
        groupA = addGroup(QStringLiteral("Группа А"));
        groupB = addGroup(QStringLiteral("Группа Б"));
        product = addProduct(QStringLiteral("ШМ-1"), groupA);
        oper = addOperation(product, QStringLiteral("Сварка"));
    }
    void cleanup() { ScreenFixture::close(); }

    // ---------------------------------------------------------------- entry

    void entryPricesAndRollsUpTheDay()
    {
        // 8 h of maintenance works at norm 150 on a Saturday night: 150 x 2 x 1.2 = 360, money 2880.
        Form1->DateT->setDate(kSaturday);
        withModal([] { click(Form1->Button5); },
                  [&](QWidget *list) {
                      QCOMPARE(list, static_cast<QWidget *>(Form25));
                      QVERIFY(Form25->CBox1->isChecked()); // a Saturday
                      withModal([] { click(Form25->Button5); },
                                [&](QWidget *entry) {
                                    QCOMPARE(Form24->cb_type_work->keyValue().toInt(), 7777);
                                    QVERIFY(Form24->CBox2->isChecked()); // the list's day off
                                    QCOMPARE(Form24->DBEdit1->text(), QStringLiteral("300,00"));
                                    click(Form24->Button1);
                                    QCOMPARE(messages->texts().last(),
                                             QStringLiteral("Все поля должны быть заполнены!\nНе заполнено: «ФИО»."));
                                    // The name is chosen, not typed: the cursor waits on its chooser.
                                    QCOMPARE(Form24->focusWidget(), static_cast<QWidget *>(Form24->Button3));
                                    withModal([] { click(Form24->Button3); },
                                              [&](QWidget *) {
                                                  QCOMPARE(Form5->Tag, 24);
                                                  QVERIFY(DataModule6->Workers->locate(QStringLiteral("id"), ivanov));
                                                  click(Form5->Button2);
                                              });
                                    withModal([] { click(Form24->Button4); },
                                              [&](QWidget *) {
                                                  QVERIFY(Form26->item->locate(QStringLiteral("id"), groupA));
                                                  click(Form26->Button3);
                                              });
                                    QCOMPARE(Form24->Edit1->text(), QStringLiteral("Иванов И.И."));
                                    QCOMPARE(Form24->Edit2->text(), QStringLiteral("Группа А"));
                                    // The chooser closed: the cursor waits in the next field to fill, and
                                    // the hours field reached by the keyboard has its "0" selected.
                                    QVERIFY(Form24->focusWidget() != Form24->Button4);
                                    QVERIFY(!qobject_cast<QPushButton *>(Form24->focusWidget()));
                                    // (The focus event is sent as Tab sends it: an offscreen window
                                    // under load is not always the active one.)
                                    Form24->Edit6->setFocus(Qt::TabFocusReason);
                                    QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
                                    QApplication::sendEvent(Form24->Edit6, &tabbedIn);
                                    QTRY_COMPARE(Form24->Edit6->selectedText(), QStringLiteral("0"));
                                    Form24->Edit6->clear();
                                    click(Form24->Button1);
                                    QCOMPARE(messages->texts().last(), QStringLiteral("Нужно завести количество!"));
                                    QVERIFY(entry->isVisible());
                                    Form24->Edit6->setText(QStringLiteral("8"));
                                    QCOMPARE(Form24->DBEdit2->text(), QStringLiteral("2\u00A0400,00"));
                                    // The price and the sum shown are those saved.
                                    Form24->CBox1->setChecked(true);
                                    QCOMPARE(Form24->DBEdit1->text(), QStringLiteral("360,00"));
                                    QCOMPARE(Form24->DBEdit2->text(), QStringLiteral("2\u00A0880,00"));
                                    click(Form24->Button1);
                                    QVERIFY(!entry->isVisible());
                                });
                      QAbstractItemModel *m = Form25->DBGrid1->model();
                      QCOMPARE(m->rowCount(), 1);
                      QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("360,00"));
                      QCOMPARE(m->data(m->index(0, 5)).toString(), QStringLiteral("2 880,00"));
                      QCOMPARE(m->data(m->index(0, 6)).toString(), QStringLiteral("+"));
                      QCOMPARE(m->data(m->index(0, 7)).toString(), QStringLiteral("+"));
                  });
        QCOMPARE(rows(QStringLiteral("select id_o, id_p, id_nom, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, "
                                     "i_night from accounts_dep.fatigue")),
                 (QList<QVariantList>{{7777, ivanov, groupA, kSaturday, 3, 2031, 1, 8, 360.0, 1, 1}}));
        QCOMPARE(cell({ivanov, 7777, 1, groupA}, kSaturday).toInt(), 8);
    }

    void dayCellsFollowSavesAndDeletes()
    {
        const WorksKey a{ivanov, 7777, 0, groupA};
        const int first = save(a, kMonday, 3);
        save(a, kMonday, 4);
        save(a, kMonday.addDays(1), 5);
        save({ivanov, 7777, 0, groupB}, kMonday, 2); // another group: a line of its own
        QCOMPARE(cell(a, kMonday).toInt(), 7);
        QCOMPARE(cell({ivanov, 7777, 0, groupB}, kMonday).toInt(), 2);
        QCOMPARE(idOf(QStringLiteral("select count(*) from accounts_dep.h_tabel where w_id = :w"), {{"w", ivanov}}), 2);
        DeleteWorksRow(first);
        QCOMPARE(cell(a, kMonday).toInt(), 4);
        QCOMPARE(cell(a, kMonday.addDays(1)).toInt(), 5);
        // The last row of the key that day: only that day's cell goes.
        DeleteWorksRow(idOf(QStringLiteral("select id from accounts_dep.fatigue where id_nom = :g and d_date = :d"),
                            {{"g", groupA}, {"d", kMonday}}));
        QVERIFY(cell(a, kMonday).isNull());
        QCOMPARE(cell(a, kMonday.addDays(1)).toInt(), 5);
        QCOMPARE(cell({ivanov, 7777, 0, groupB}, kMonday).toInt(), 2);
    }

    void movingARowMovesItsHours()
    {
        const int id = save({ivanov, 7777, 0, groupA}, kMonday, 6);
        save({petrov, 7778, 0, groupB}, kMonday, 6, 180, false, id);
        QVERIFY(cell({ivanov, 7777, 0, groupA}, kMonday).isNull());
        QCOMPARE(cell({petrov, 7778, 0, groupB}, kMonday).toInt(), 6);
    }

    void deleteFromTheListAsks()
    {
        save({ivanov, 7777, 0, groupA}, kMonday, 6);
        Form1->DateT->setDate(kMonday);
        messages->answers = {false, true};
        withModal([] { click(Form1->Button5); },
                  [&](QWidget *) {
                      click(Form25->Button7);
                      QCOMPARE(Form25->DBGrid1->model()->rowCount(), 1);
                      click(Form25->Button7);
                      QCOMPARE(Form25->DBGrid1->model()->rowCount(), 0);
                  });
        // The question names the row: worker, group, work, hours, day.
        const QString asked = QStringLiteral("Удалить позицию из списка?\nИванов И.И., Группа А, Хоз. работы, 6 ч., 17.03.2031");
        QCOMPARE(messages->texts(), (QStringList{asked, asked}));
        QVERIFY(cell({ivanov, 7777, 0, groupA}, kMonday).isNull());
    }

    // ---------------------------------------------------------------- average price

    void averagePriceEqualsTheStatementItReplaces_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("March") << 3 << 2031;
        QTest::newRow("December") << 12 << 2031;
    }
    void averagePriceEqualsTheStatementItReplaces()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        const QDate first(year, month, 1);
        const QDate next = first.addMonths(1);
        output(ivanov, first, 1, 8, 12.5, 10, 2);    // 100 roubles in 8 hours
        output(ivanov, first.addDays(3), 2, 4, 20, 5); // 100 more in 4 hours
        output(ivanov, next, 1, 8, 1000, 10);          // the next month's
        exec(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, "
                            "price, i_holiday, i_night) values (:g, 7778, :i, :d, :m, :y, 1, 2, 1, 0, 0), (:g, 7778, :i, "
                            ":d, :m, :y, 1, 2, 1, 1, 1), (:g, 7778, :p, :d, :m, :y, 1, 2, 99, 0, 0), (:g, 7777, :i, :d, :m, "
                            ":y, 1, 2, 150, 0, 0), (:g, 7778, :i, :d, :m, :y, 1, 2, 1, null, 0), "
                            "(:g, 7778, :i, :d, :m, :y, 1, 2, 1, 0, null)"),
             {{"g", groupA}, {"i", ivanov}, {"p", petrov}, {"d", first.addDays(1)}, {"m", month}, {"y", year}});
        partAveragePrices(month, year);
        const QList<QVariantList> expected = rows(QStringLiteral("select id, price from accounts_dep.fatigue order by id"));
        exec(QStringLiteral("update accounts_dep.fatigue set price = 1 where id_o = 7778"));
        ComputeAveragePrices(month, year);
        QCOMPARE(rows(QStringLiteral("select id, price from accounts_dep.fatigue order by id")), expected);
        // 200 roubles in 12 hours: 16.67; night and weekend 16.67 x 1.2 x 2 = 40; no output: 0; maintenance kept;
        // a row without the weekend mark is priced as a weekend one (33.33), without the night mark at 0.
        QCOMPARE(rows(QStringLiteral("select price from accounts_dep.fatigue order by id")),
                 (QList<QVariantList>{{16.67}, {40.0}, {0.0}, {150.0}, {33.33}, {0.0}}));
    }

    // Another copy saving an output row and moving a works row to another
    // worker while the prices are computed: the computation waits for it and
    // then prices the row for its new worker, as the statement it replaces
    // would once the save has committed.
    void averagePriceWaitsForASaveInProgress()
    {
        output(ivanov, QDate(2031, 3, 2), 1, 8, 12.5, 10); // 125 roubles in 8 hours
        output(petrov, QDate(2031, 3, 3), 1, 4, 10, 10);   // 100 in 4
        const int moved = idOf(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, "
                                              "i_smena, cnt, price, i_holiday, i_night) values (:g, 7778, :i, '2031-03-05', 3, "
                                              "2031, 1, 2, 1, 0, 0) returning id"),
                               {{"g", groupA}, {"i", ivanov}});
        OtherCopy other(QStringLiteral("begin;\n%1;\n"
                                       "insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                                       "time, vvod, ok) values (%2, %3, %4, 50, 10, 0, '2031-03-04', 1, 0, 4, '2031-03-04', 'no');\n"
                                       "update accounts_dep.fatigue set id_p = %2 where id = %5;\n"
                                       "\\echo holding\nselect pg_sleep(1);\ncommit;\n")
                            .arg(ShiftDayLockSql(petrov, 1, QDate(2031, 3, 4)))
                            .arg(petrov)
                            .arg(product)
                            .arg(oper)
                            .arg(moved));
        QVERIFY(other.waitFor(QStringLiteral("holding")));
        ComputeAveragePrices(3, 2031);
        QVERIFY(other.finished());
        // Петров: 600 roubles in 8 hours.
        QCOMPARE(rows(QStringLiteral("select id_p, price from accounts_dep.fatigue")), (QList<QVariantList>{{petrov, 75.0}}));
        partAveragePrices(3, 2031);
        QCOMPARE(rows(QStringLiteral("select id_p, price from accounts_dep.fatigue")), (QList<QVariantList>{{petrov, 75.0}}));
    }

    // A command that has committed is never reported as if nothing was saved:
    // a failure after the commit says what it is, and the entry closes as
    // after a save, so a second press cannot write the row twice.
    void failureAfterTheCommit_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("works save") << "works save";
        QTest::newRow("works delete") << "works delete";
        QTest::newRow("average price") << "average price";
        QTest::newRow("works rebuild") << "works rebuild";
        QTest::newRow("shift rebuild") << "shift rebuild";
    }
    void failureAfterTheCommit()
    {
        QFETCH(QString, command);
        output(ivanov, kMonday, 1, 10, 20, 10); // 200 roubles in 10 hours
        if (command != QLatin1String("works save"))
            save({ivanov, 7778, 0, groupA}, kMonday, 2, 1);
        exec(QStringLiteral("delete from accounts_dep.h_tabel"));
        Form1->DateT->setDate(kMonday);
        // Every re-read after the command fails; the command itself runs in its transaction.
        auto failReading = [](const QString &marker) {
            setStatementHook([marker](QString &text) {
                if (DataModule6->ADO_DB.transactionDepth == 0 && text.contains(marker))
                    text = QStringLiteral("do $$ begin raise exception 'refused by the test'; end $$");
            });
        };
        const QString worksList = QStringLiteral("from accounts_dep.fatigue f, cmn_classifier.item i");
        if (command == QLatin1String("works rebuild")) {
            SetToday(kMonday);
            withModal([] { Form1->N18->trigger(); },
                      [&](QWidget *) {
                          SetToday(QDate());
                          failReading(QStringLiteral("accounts_dep.h_tabel h"));
                          click(Form27->Button3);
                          setStatementHook(nullptr);
                      });
        } else if (command == QLatin1String("shift rebuild")) {
            withModal([] { Form1->N13->trigger(); },
                      [&](QWidget *) {
                          failReading(QStringLiteral("with lines as (select * from accounts_dep.h_tabel where smena="));
                          QTest::mouseClick(Form19->Button1, Qt::LeftButton);
                          setStatementHook(nullptr);
                      });
        } else {
            withModal([] { click(Form1->Button5); },
                      [&](QWidget *) {
                          if (command == QLatin1String("works save")) {
                              withModal([] { click(Form25->Button5); },
                                        [&](QWidget *entry) {
                                            fillEntry(ivanov, QStringLiteral("Иванов И.И."), 8);
                                            failReading(worksList);
                                            click(Form24->Button1);
                                            setStatementHook(nullptr);
                                            QVERIFY(!entry->isVisible());
                                        });
                          } else {
                              failReading(worksList);
                              click(command == QLatin1String("works delete") ? Form25->Button7 : Form25->Button1);
                              setStatementHook(nullptr);
                          }
                      });
        }
        QVERIFY(!messages->entries.isEmpty());
        const QString said = messages->entries.last().text;
        QVERIFY2(said.startsWith(QStringLiteral("Данные сохранены, но список не обновился: база данных не выполнила команду.")),
                 qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Ничего не сохранено")), qPrintable(said));
        const QList<QVariantList> works = rows(QStringLiteral("select cnt, price from accounts_dep.fatigue"));
        if (command == QLatin1String("works save"))
            QCOMPARE(works, (QList<QVariantList>{{8, 150.0}}));
        else if (command == QLatin1String("works delete"))
            QVERIFY(works.isEmpty());
        else if (command == QLatin1String("average price"))
            QCOMPARE(works, (QList<QVariantList>{{2, 20.0}}));
        else
            QVERIFY(idOf(QStringLiteral("select count(*) from accounts_dep.h_tabel")) > 0);
    }

    // Changing a works row keeps its own day-off mark and price, also a price
    // "Расчитать ср.сд." set, unless what the price comes from changes.
    void aChangeKeepsTheRowsPriceAndMark()
    {
        const int id = save({ivanov, 7778, 0, groupA}, kSaturday, 2, 40, true); // a computed price, a day off
        Form1->DateT->setDate(kSaturday);
        auto change = [&](const std::function<void()> &edit) {
            withModal([] { click(Form1->Button5); },
                      [&](QWidget *) {
                          Form25->CBox1->setChecked(false); // the list's box says nothing of the row
                          QVERIFY(Form25->fatigue->locate(QStringLiteral("id"), id));
                          withModal([] { click(Form25->Button6); },
                                    [&](QWidget *) {
                                        edit();
                                        click(Form24->Button1);
                                    });
                      });
        };
        change([] {
            QCOMPARE(Form24->DBEdit1->text(), QStringLiteral("40,00"));
            Form24->Edit6->setText(QStringLiteral("3"));
            QCOMPARE(Form24->DBEdit2->text(), QStringLiteral("120,00"));
        });
        QCOMPARE(rows(QStringLiteral("select cnt, price, i_holiday from accounts_dep.fatigue")),
                 (QList<QVariantList>{{3, 40.0, 1}}));
        // Another worker: an average price is his own, so the norm's until the next computation.
        change([&] {
            Form24->WorkerId = petrov;
            Form24->Edit1->setText(QStringLiteral("Петров П.П."));
        });
        QCOMPARE(rows(QStringLiteral("select id_p, price, i_holiday from accounts_dep.fatigue")),
                 (QList<QVariantList>{{petrov, 360.0, 1}})); // 180 on a day off
        // Another kind: the norm's price with the row's own mark.
        change([] { Form24->cb_type_work->setKeyValue(7777); });
        QCOMPARE(rows(QStringLiteral("select id_o, price, i_holiday from accounts_dep.fatigue")),
                 (QList<QVariantList>{{7777, 300.0, 1}}));
        // A day-off mark entered by mistake is corrected in the row itself: the
        // price shown before saving is the one saved.
        change([] {
            QVERIFY(Form24->CBox2->isChecked());
            Form24->CBox2->setChecked(false);
            QCOMPARE(Form24->DBEdit1->text(), QStringLiteral("150,00"));
            QCOMPARE(Form24->DBEdit2->text(), QStringLiteral("450,00"));
        });
        QCOMPARE(rows(QStringLiteral("select id_o, price, i_holiday from accounts_dep.fatigue")),
                 (QList<QVariantList>{{7777, 150.0, 0}}));
    }

    // A date typed into the list's picker is the list's date at once: the
    // rows, "Выходной" and what "Записать" writes follow it.
    void typedDateIsTheListsDate()
    {
        save({ivanov, 7777, 0, groupA}, kSaturday, 4);
        Form1->DateT->setDate(kMonday);
        withModal([] { click(Form1->Button5); },
                  [&](QWidget *) {
                      QCOMPARE(Form25->fatigue->recordCount(), 0);
                      QVERIFY(!Form25->CBox1->isChecked());
                      Form25->DTPcker1->setFocus();
                      Form25->DTPcker1->setSelectedSection(QDateTimeEdit::DaySection);
                      QTest::keyClicks(Form25->DTPcker1, QStringLiteral("15"));
                      QCOMPARE(Form25->DTPcker1->date(), kSaturday);
                      QCOMPARE(Form25->fatigue->recordCount(), 1);
                      QVERIFY(Form25->CBox1->isChecked());
                      withModal([] { click(Form25->Button5); },
                                [&](QWidget *) {
                                    fillEntry(petrov, QStringLiteral("Петров П.П."), 2);
                                    click(Form24->Button1);
                                });
                  });
        QCOMPARE(rows(QStringLiteral("select d_date, price, i_holiday from accounts_dep.fatigue where id_p = :p"),
                      {{"p", petrov}}),
                 (QList<QVariantList>{{kSaturday, 300.0, 1}}));
    }

    void aDayHoldsAtMost24Hours()
    {
        output(ivanov, kMonday, 1, 20, 10, 10);
        for (int hours : {25, 5}) {
            Form1->DateT->setDate(kMonday);
            withModal([] { click(Form1->Button5); },
                      [&](QWidget *) {
                          withModal([] { click(Form25->Button5); },
                                    [&](QWidget *entry) {
                                        fillEntry(ivanov, QStringLiteral("Иванов И.И."), hours);
                                        click(Form24->Button1);
                                        QVERIFY(entry->isVisible());
                                    });
                      });
        }
        QCOMPARE(messages->texts(),
                 (QStringList{"У работника Иванов И.И. за 17.03.2031 уже записано 20 ч.; с этой записью было бы 45 ч., а в "
                              "сутках 24 часа. Ничего не сохранено.",
                              "У работника Иванов И.И. за 17.03.2031 уже записано 20 ч.; с этой записью было бы 25 ч., а в "
                              "сутках 24 часа. Ничего не сохранено."}));
        QCOMPARE(idOf(QStringLiteral("select count(*) from accounts_dep.fatigue")), 0);
        QCOMPARE(idOf(QStringLiteral("select count(*) from accounts_dep.h_tabel where smena = 0")), 0);
    }

    // A day the enterprise system left at 30 hours (20 of output, 10 of
    // works) can still be mended: a change that lowers it or leaves it is
    // saved, one that raises it is refused, naming the hours before and after.
    void aDayOverTheLimitCanBeLowered_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("output lowered") << "output" << 10 << "";
        QTest::newRow("output saved unchanged") << "output" << 20 << "";
        QTest::newRow("output raised") << "output" << 21
                                       << "У работника Иванов И.И. за 17.03.2031 уже записано 30 ч.; с этой записью было бы "
                                          "31 ч., а в сутках 24 часа. Ничего не сохранено.";
        QTest::newRow("works lowered") << "works" << 4 << "";
        QTest::newRow("works raised") << "works" << 12
                                      << "У работника Иванов И.И. за 17.03.2031 уже записано 30 ч.; с этой записью было бы "
                                         "32 ч., а в сутках 24 часа. Ничего не сохранено.";
    }
    void aDayOverTheLimitCanBeLowered()
    {
        QFETCH(QString, row);
        QFETCH(int, hours);
        QFETCH(QString, refusal);
        output(ivanov, kMonday, 1, 20, 10, 10);
        const int outputId = idOf(QStringLiteral("select id from accounts_dep.smena"));
        const int worksId = idOf(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, "
                                                "i_smena, cnt, price, i_holiday, i_night) values (:g, 7777, :w, :d, 3, 2031, 1, "
                                                "10, 150, 0, 0) returning id"),
                                 {{"g", groupA}, {"w", ivanov}, {"d", kMonday}});
        auto save = [&] {
            if (row == QLatin1String("works")) {
                this->save({ivanov, 7777, 0, groupA}, kMonday, hours, 150, false, worksId);
                return;
            }
            SaveOutputRow(outputId, outputRow(ivanov, product, oper, kMonday, hours, 10, 10));
        };
        if (refusal.isEmpty()) {
            save();
        } else {
            try {
                save();
                QFAIL("saved");
            } catch (const Refusal &e) {
                QCOMPARE(e.text(), refusal);
            }
        }
        const int expected = refusal.isEmpty() ? hours : (row == QLatin1String("works") ? 10 : 20);
        QCOMPARE(scalar(row == QLatin1String("works") ? QStringLiteral("select cnt from accounts_dep.fatigue")
                                                      : QStringLiteral("select time from accounts_dep.smena"))
                     .toInt(),
                 expected);
    }

    // ---------------------------------------------------------------- rebuild

    void worksRebuildMatchesTheDayByDayLoop()
    {
        save({ivanov, 7777, 0, groupA}, kMonday, 3);
        save({ivanov, 7777, 0, groupA}, kMonday, 4);
        save({ivanov, 7777, 1, groupA}, kMonday, 2);
        save({ivanov, 7778, 0, groupB}, QDate(2031, 3, 31), 5);
        save({petrov, 7778, 0, groupA}, QDate(2031, 3, 1), 1);
        save({petrov, 7778, 0, groupA}, QDate(2031, 4, 1), 9); // April's
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d3) values (:w, 1, 3, 2031, 8)"),
             {{"w", ivanov}});
        exec(QStringLiteral("update accounts_dep.h_tabel set d20 = 7 where w_id = :w and i_type = 7778"), {{"w", petrov}});
        // The loop: per day, per worker, kind, night mark and group, the day's sum.
        QMap<QString, QVariantList> expected;
        for (int i = 1; i <= 31; ++i)
            for (const QVariantList &r : rows(QStringLiteral(
                                                  " select f.id_p, f.id_o, f.i_night, sum(f.cnt) as tim, f.id_nom from "
                                                  "accounts_dep.fatigue f where f.d_date =:data group by f.id_p, f.id_o, "
                                                  "f.i_night, f.id_nom order by id_p;"),
                                              {{"data", QDate(2031, 3, i)}})) {
                const QString key = QStringLiteral("%1/%2/%3/%4").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[4].toInt());
                QVariantList &cells = expected[key];
                if (cells.isEmpty())
                    cells = QVariantList(31);
                cells[i - 1] = r[3];
            }
        RebuildWorks(3, 2031);
        QStringList days;
        for (int d = 1; d <= 31; ++d)
            days << QStringLiteral("d%1").arg(d);
        QMap<QString, QVariantList> rebuilt;
        for (const QVariantList &r : rows(QStringLiteral("select w_id, i_type, i_night, id_nom, %1 from accounts_dep.h_tabel "
                                                         "where smena = 0 and month = 3 and year = 2031")
                                              .arg(days.join(QLatin1Char(',')))))
            rebuilt.insert(QStringLiteral("%1/%2/%3/%4").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt()),
                           r.mid(4));
        QCOMPARE(rebuilt.keys(), expected.keys());
        for (const QString &k : expected.keys())
            for (int d = 0; d < 31; ++d)
                QVERIFY2(rebuilt[k][d].isNull() == expected[k][d].isNull() && rebuilt[k][d].toInt() == expected[k][d].toInt(),
                         qPrintable(k + QStringLiteral(" day %1").arg(d + 1)));
        QCOMPARE(rebuilt.value(QStringLiteral("%1/7777/0/%2").arg(ivanov).arg(groupA)).value(16).toInt(), 7);
        QCOMPARE(scalar(QStringLiteral("select d3 from accounts_dep.h_tabel where smena = 1 and w_id = :w"), {{"w", ivanov}})
                     .toInt(),
                 8); // the shift row is the shift sheet's
        QCOMPARE(idOf(QStringLiteral("select count(*) from accounts_dep.h_tabel where month = 4 and i_type = 7778")), 1);
    }

    // ---------------------------------------------------------------- the four modes

    void fourModes()
    {
        output(ivanov, QDate(2031, 3, 3), 1, 8, 25, 10);  // 250 roubles
        output(ivanov, QDate(2031, 3, 4), 2, 2, 25, 2);   // 50 roubles
        output(petrov, QDate(2031, 3, 3), 1, 8, 10, 10);  // 100 roubles
        RebuildShifts(3, 2031);
        save({ivanov, 7777, 0, groupA}, QDate(2031, 3, 5), 4, 150); // 600
        save({ivanov, 7777, 1, groupA}, QDate(2031, 3, 6), 2, 180); // 360
        save({petrov, 7778, 0, groupB}, QDate(2031, 3, 5), 5, 20);  // 100
        const QStringList fields{"fio", "i_time", "f_price", "average_price", "d3", "d5"};
        QCOMPARE(sheetLines(9, 3, 2031, fields),
                 (QList<QVariantList>{{"Иванов И.И.", 10, 300.0, 30.0, 8, QVariant()},
                                      {"Петров П.П.", 8, 100.0, 12.5, 8, QVariant()}}));
        QList<QVariantList> maintenance = sheetLines(14, 3, 2031, {"fio", "s_night", "i_time", "f_price", "average_price", "d5", "d6"});
        std::sort(maintenance.begin(), maintenance.end(),
                  [](const QVariantList &a, const QVariantList &b) { return a[1].toString() < b[1].toString(); });
        QCOMPARE(maintenance,
                 (QList<QVariantList>{{"Иванов И.И.", "дн.", 4, 600.0, 150.0, 4, QVariant()},
                                      {"Иванов И.И.", "ноч.", 2, 360.0, 180.0, QVariant(), 2}}));
        QCOMPARE(sheetLines(15, 3, 2031, {"fio", "s_night", "i_time", "f_price", "average_price"}),
                 (QList<QVariantList>{{"Петров П.П.", "дн.", 5, 100.0, 20.0}}));
        QCOMPARE(sheetLines(17, 3, 2031, {"fio", "i_time", "f_price", "d3", "d5", "d6"}),
                 (QList<QVariantList>{{"Иванов И.И.", 16, 1260.0, 8, 4, 2}, {"Петров П.П.", 13, 200.0, 8, 5, QVariant()}}));
        const PieceTotals t = PieceSheetTotals(3, 2031);
        QCOMPARE((QVariantList{t.piece, t.maintenance, t.average, t.all}), (QVariantList{400.0, 960.0, 100.0, 1460.0}));
        // A month without works rows: "Итого:" is the piece-rate money.
        output(ivanov, QDate(2031, 4, 3), 1, 8, 25, 10);
        const PieceTotals april = PieceSheetTotals(4, 2031);
        QCOMPARE(april.all, QVariant(250.0));
        QVERIFY(april.maintenance.isNull());
    }

    void sheetScreenShowsTheMonth()
    {
        output(ivanov, QDate(2031, 4, 3), 1, 8, 25, 10);
        RebuildShifts(4, 2031);
        SetToday(QDate(2031, 4, 20));
        withModal([] { Form1->N9->trigger(); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen->windowTitle(), QStringLiteral("Табель сделка (27)"));
                      QCOMPARE(Form27->cb_year->currentText(), QStringLiteral("2031"));
                      QAbstractItemModel *m = Form27->DBGrid->model();
                      QCOMPARE(m->rowCount(), 1);
                      QCOMPARE(Form27->Sheet->gridColumn(QStringLiteral("s_night")), -1); // no day/night column
                      QVERIFY(!Form27->DBGrid->isColumnHidden(Form27->Sheet->gridColumn(QStringLiteral("d30"))));
                      QVERIFY(Form27->DBGrid->isColumnHidden(Form27->Sheet->gridColumn(QStringLiteral("d31")))); // April has no 31st
                      QCOMPARE(Form27->DBGrid->columnWidth(Form27->Sheet->gridColumn(QStringLiteral("worker"))), 238 + 22);
                      QCOMPARE(Form27->DBText2->text(), QStringLiteral("250,00"));
                      QCOMPARE(Form27->DBText1->text(), QStringLiteral("250,00"));
                      QCOMPARE(Form27->DBText3->text(), QString());
                      QTest::mouseClick(Form27->Button2, Qt::LeftButton);
                      QCOMPARE(Form27->Button2->text(), QStringLiteral("Excel (1 из 1)"));
                  });
        SetToday(QDate());
        const QJsonObject cells = xlsxCells(Form27->LastWorkbook);
        auto has = [&](const char *c) { return cells.contains(QString::fromLatin1(c)); };
        QCOMPARE(xlsxValue(cells, QStringLiteral("A1")).toString(), QStringLiteral("Апрель 2031"));
        QVERIFY(has("AG2"));       // day 31 in the heading of a 30-day month
        QVERIFY(!has("AG3"));      // with nothing under it
        QVERIFY(!has("B3"));       // mode 9: no day/night mark
        QVERIFY(has("AJ2"));       // "Час (р.)"
        QCOMPARE(xlsxValue(cells, QStringLiteral("AI3")).toDouble(), 250.0);
        QVERIFY2(messages->entries.isEmpty(), qPrintable(messages->texts().join(QLatin1Char('\n'))));
    }

    void exportColumnsPerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("perHour");
        QTest::newRow("piece-rate") << 9 << false << true;
        QTest::newRow("maintenance works") << 14 << true << true;
        QTest::newRow("general") << 17 << false << false;
    }
    void exportColumnsPerMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, night);
        QFETCH(bool, perHour);
        output(ivanov, QDate(2031, 2, 3), 1, 8, 25, 10);
        RebuildShifts(2, 2031);
        save({ivanov, 7777, 1, groupA}, QDate(2031, 2, 5), 2, 180);
        Dataset q(&DataModule6->ADO_DB, QStringLiteral("q"));
        const MonthSheet &pieceSheet = *FindSheet(QStringLiteral("piece-sheet"), mode);
        q.setSql(pieceSheet.sql);
        SetMonth(&q, 2, 2031);
        q.open();
        ExcelLink excel;
        excel.ExcelOpen(QString());
        DatasetRows lines(&q);
        FillSheetWorkbook(excel, pieceSheet, lines, q.recordCount(), QStringLiteral("Февраль 2031"));
        const auto &sheet = excel.workbook().sheets[0].cells;
        QCOMPARE(sheet.value({2, 3}).text, QStringLiteral("1"));
        QCOMPARE(sheet.value({2, 33}).text, QStringLiteral("31"));
        QCOMPARE(sheet.contains({2, 36}), perHour);
        QCOMPARE(sheet.value({3, 1}).text, QStringLiteral("Иванов И.И. (№ 1)"));
        QCOMPARE(sheet.contains({3, 2}), night);
        if (night)
            QCOMPARE(sheet.value({3, 2}).text, QStringLiteral("ноч."));
        QCOMPARE(sheet.contains({3, 31}), false); // 29 February does not exist in 2031
    }

    void batchCommands()
    {
        output(ivanov, QDate(2031, 3, 3), 1, 10, 20, 10); // 200 roubles in 10 hours
        exec(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, "
                            "price, i_holiday, i_night) values (:g, 7778, :i, '2031-03-05', 3, 2031, 1, 2, 1, 0, 0)"),
             {{"g", groupA}, {"i", ivanov}});
        BatchRun run = runBatch({"average-price", "2031-03"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("Цены ср. сдельной за Март 2031 рассчитаны.\n"));
        QCOMPARE(scalar(QStringLiteral("select price from accounts_dep.fatigue")).toDouble(), 20.0);
        run = runBatch({"rebuild-works", "2031-03"});
        QCOMPARE(run.code, 0);
        QCOMPARE(cell({ivanov, 7778, 0, groupA}, QDate(2031, 3, 5)).toInt(), 2);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sheet.xlsx"));
        run = runBatch({"export", "piece-sheet", "--mode", "15", "2031-03", "-o", file});
        QCOMPARE(run.code, 0);
        const QJsonObject cells = xlsxCells(file);
        QCOMPARE(xlsxValue(cells, QStringLiteral("A3")).toString(), QStringLiteral("Иванов И.И. (№ 1)"));
        QCOMPARE(xlsxValue(cells, QStringLiteral("B3")).toString(), QStringLiteral("дн."));
        QCOMPARE(xlsxValue(cells, QStringLiteral("G3")).toInt(), 2);
        QCOMPARE(xlsxValue(cells, QStringLiteral("AI3")).toDouble(), 40.0);
        run = runBatch({"export", "piece-sheet", "--mode", "12", "2031-03", "-o", file});
        QCOMPARE(run.code, 2);
        QVERIFY(run.err.startsWith(QStringLiteral("Укажите вид табеля: --mode 9, 14, 15 или 17.")));
    }
};

TABEL_TEST_MAIN(TestWorks)
#include "test_works.moc"
