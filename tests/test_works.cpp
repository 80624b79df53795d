// The works register and the piece-rate time sheets: works rows and their
// day cells, the average piece-rate price, the works rebuild, the four
// modes of the monthly sheet and their export.
#include "DataGrid.h"
#include "DatePicker.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Dataset.h"
#include "Lookup.h"
#include "PieceSheet.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "Unit24.h"
#include "Unit25.h"
#include "Unit26.h"
#include "Unit27.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Works.h"

#include <QAction>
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
        q.setSql(PieceSheet::sql(mode));
        PieceSheet::setMonth(&q, mode, month, year);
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

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->clear();
        messages->answers.clear();
        messages->defaultAnswer = true;
        exec(QStringLiteral("insert into accounts_dep.person (fio) values ('Иванов И.И.'), ('Петров П.П.')"));
        ivanov = idOf(QStringLiteral("select id from accounts_dep.person where fio = 'Иванов И.И.'"));
        petrov = idOf(QStringLiteral("select id from accounts_dep.person where fio = 'Петров П.П.'"));
        exec(QStringLiteral("insert into cmn_classifier.item (s_caption, id_level, b_excluded) values ('Группа А', 2, 0), "
                            "('Группа Б', 2, 0)"));
        groupA = idOf(QStringLiteral("select id from cmn_classifier.item where s_caption = 'Группа А'"));
        groupB = idOf(QStringLiteral("select id from cmn_classifier.item where s_caption = 'Группа Б'"));
        product = idOf(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, id_class_item) values ('ШМ-1', "
                                      ":g) returning id"),
                       {{"g", groupA}});
        exec(QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('Сварка')"));
        oper = idOf(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id) select id, 0, :p from "
                                   "accounts_dep.vid_oper where vid = 'Сварка' returning id"),
                    {{"p", product}});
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
                                    QCOMPARE(Form24->DBEdit1->text(), QStringLiteral("150,00"));
                                    click(Form24->Button1);
                                    QCOMPARE(messages->texts().last(), QStringLiteral("Все поля должны быть заполнены!"));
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
                                    Form24->Edit6->clear();
                                    click(Form24->Button1);
                                    QCOMPARE(messages->texts().last(), QStringLiteral("Нужно завести количество!"));
                                    QVERIFY(entry->isVisible());
                                    Form24->Edit6->setText(QStringLiteral("8"));
                                    QCOMPARE(Form24->DBEdit2->text(), QStringLiteral("1200,00"));
                                    Form24->CBox1->setChecked(true);
                                    click(Form24->Button1);
                                    QVERIFY(!entry->isVisible());
                                });
                      QAbstractItemModel *m = Form25->DBGrid1->model();
                      QCOMPARE(m->rowCount(), 1);
                      QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("360,00"));
                      QCOMPARE(m->data(m->index(0, 5)).toString(), QStringLiteral("2880,00"));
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
        QCOMPARE(messages->texts(), (QStringList{"Удалить позицию из списка?", "Удалить позицию из списка?"}));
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
                            ":y, 1, 2, 150, 0, 0)"),
             {{"g", groupA}, {"i", ivanov}, {"p", petrov}, {"d", first.addDays(1)}, {"m", month}, {"y", year}});
        // The statement as the list composed it, product table and all.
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
        const QList<QVariantList> expected = rows(QStringLiteral("select id, price from accounts_dep.fatigue order by id"));
        exec(QStringLiteral("update accounts_dep.fatigue set price = 1 where id_o = 7778"));
        ComputeAveragePrices(month, year);
        QCOMPARE(rows(QStringLiteral("select id, price from accounts_dep.fatigue order by id")), expected);
        // 200 roubles in 12 hours: 16.67; night and weekend 16.67 x 1.2 x 2 = 40; no output: 0; maintenance kept.
        QCOMPARE(rows(QStringLiteral("select price from accounts_dep.fatigue order by id")),
                 (QList<QVariantList>{{16.67}, {40.0}, {0.0}, {150.0}}));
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
        const PieceSheet::Totals t = PieceSheet::totals(3, 2031);
        QCOMPARE((QVariantList{t.piece, t.maintenance, t.average, t.all}), (QVariantList{400.0, 960.0, 100.0, 1460.0}));
        // A month without works rows: "Итого:" is the piece-rate money.
        output(ivanov, QDate(2031, 4, 3), 1, 8, 25, 10);
        const PieceSheet::Totals april = PieceSheet::totals(4, 2031);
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
                      QVERIFY(Form27->DBGrid->isColumnHidden(1));  // no day/night column
                      QVERIFY(Form27->DBGrid->isColumnHidden(32)); // April has no 31st
                      QCOMPARE(Form27->DBGrid->columnWidth(0), 238 + 22);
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
        QVERIFY(messages->entries.isEmpty());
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
        q.setSql(PieceSheet::sql(mode));
        PieceSheet::setMonth(&q, mode, 2, 2031);
        q.open();
        ExcelLink excel;
        excel.ExcelOpen(QString());
        PieceSheet::fillWorkbook(excel, &q, mode, QStringLiteral("Февраль 2031"));
        const auto &sheet = excel.workbook().sheets[0].cells;
        QCOMPARE(sheet.value({2, 3}).text, QStringLiteral("1"));
        QCOMPARE(sheet.value({2, 33}).text, QStringLiteral("31"));
        QCOMPARE(sheet.contains({2, 36}), perHour);
        QCOMPARE(sheet.value({3, 1}).text, QStringLiteral("Иванов И.И."));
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
        QCOMPARE(xlsxValue(cells, QStringLiteral("A3")).toString(), QStringLiteral("Иванов И.И."));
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
