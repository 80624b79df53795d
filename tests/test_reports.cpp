// The period reports: their pages on a fixture period, the product-kind
// filter, the period preset, the by-products export and the login's limits.
#include "DatePicker.h"
#include "Dataset.h"
#include "Layouts.h"
#include "RadioGroup.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "Unit18.h"
#include "Unit23.h"
#include "Unit6.h"
#include "Works.h"

#include <QAction>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>

namespace {
const QDate kFrom(2031, 3, 1);
const QDate kTo(2031, 4, 1);
} // namespace

class TestReports : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    int ivanov = 0, petrov = 0, groupA = 0, groupB = 0, cabinet = 0, safe = 0, cutting = 0, painting = 0;

    int operation(int product, const QString &kind, int productKind)
    {
        return idOf(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id) select id, :n, :p from "
                                   "accounts_dep.vid_oper where vid = :k returning id"),
                    {{"n", productKind}, {"p", product}, {"k", kind}});
    }
    void output(int worker, int product, int oper, const QDate &day, double price, int quantity, int colour, int hours = 8)
    {
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                            "time, vvod, ok) values (:w, :i, :o, :c, :q, 0, :d, 1, :col, :t, :d, 'no')"),
             {{"w", worker}, {"i", product}, {"o", oper}, {"c", price}, {"q", quantity}, {"d", day}, {"col", colour},
              {"t", hours}});
    }
    // The texts of every page, in the order they were laid out.
    static QStringList texts(const QList<ReportPage> &pages)
    {
        QStringList out;
        for (const ReportPage &p : pages)
            out << p.texts();
        return out;
    }
    QList<ReportPage> run(TReportLayout *layout, const QString &name, int kind = 0, const QDate &to = kTo)
    {
        layout->SetPeriod(kFrom, to, kind, ReportTitleText(name));
        const QList<ReportPage> pages = layout->Prepare();
        layout->Query->close();
        return pages;
    }

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->clear();
        exec(QStringLiteral("insert into accounts_dep.person (fio) values ('Иванов И.И.'), ('Петров П.П.')"));
        ivanov = idOf(QStringLiteral("select id from accounts_dep.person where fio = 'Иванов И.И.'"));
        petrov = idOf(QStringLiteral("select id from accounts_dep.person where fio = 'Петров П.П.'"));
        exec(QStringLiteral("insert into cmn_classifier.item (s_caption, id_level, b_excluded) values ('Верстаки', 2, 0), "
                            "('Сейфы', 2, 0)"));
        groupA = idOf(QStringLiteral("select id from cmn_classifier.item where s_caption = 'Верстаки'"));
        groupB = idOf(QStringLiteral("select id from cmn_classifier.item where s_caption = 'Сейфы'"));
        cabinet = idOf(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa, id_class_item) values "
                                      "('ВМ-1', 2, :g) returning id"),
                       {{"g", groupA}});
        safe = idOf(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa, id_class_item) values "
                                   "('СБ-45', 1, :g) returning id"),
                    {{"g", groupB}});
        exec(QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('Резка'), ('Покраска')"));
        cutting = operation(cabinet, QStringLiteral("Резка"), 1);
        painting = operation(safe, QStringLiteral("Покраска"), 0);
        output(ivanov, cabinet, cutting, kFrom, 12, 10, 0);            // 120.000
        output(ivanov, safe, painting, kFrom.addDays(1), 6, 10, 1);    // 60.000
        output(ivanov, safe, painting, kFrom.addDays(2), 3, 10, 3005); // 30.000
        output(petrov, safe, painting, kFrom.addDays(2), 2.4, 10, 0);  // 24.000
        output(petrov, safe, painting, kTo, 100, 10, 0);               // the day after the period
        WorksRow works;
        works.key = {ivanov, 7777, 0, groupB};
        works.day = kFrom.addDays(3);
        works.hours = 2;
        works.price = 150;
        SaveWorksRow(0, works); // 300 of maintenance works in the safes' group
    }
    void cleanup() { ScreenFixture::close(); }

    void byWorkersGroupsAndTotals()
    {
        const QList<ReportPage> pages = run(Form16, QStringLiteral("workers"));
        QCOMPARE(pages.size(), 1);
        QStringList expected{
            "   Отчет по рабочим за период с 01.03.2031 по 01.04.2031",
            "Иванов И.И.", "Сумма без Р/К",
            "Верстаки",
            "Заготовки", "Резка", " ", "10", "120,000",
            "Хоз.р.:", "0", "Ср. сд.:", "0", "10", "120,000", "100,000", "Итого:", "120,000", "100,000",
            "Сейфы",
            "Готовая продукция", "Покраска", " (грунт)", "10", "60,000",
            "Готовая продукция", "Покраска", " (RAL: 3005)", "10", "30,000",
            "Хоз.р.:", "300", "Ср. сд.:", "0", "20", "90,000", "75,000", "Итого:", "390,000", "325,000",
            // the worker's footer: a new worker closes the product group, then the worker group
            "210,00", "175,00", "510,000", "425,000",
            "Петров П.П.", "Сумма без Р/К",
            "Сейфы",
            "Готовая продукция", "Покраска", " ", "10", "24,000",
            "Хоз.р.:", "0", "Ср. сд.:", "0", "10", "24,000", "20,000", "Итого:", "24,000", "20,000",
            "24,00", "20,00", "24,000", "20,000",
            // the report's footer runs over the whole period
            "234,00", "195,00", "Хоз.р.:", "300,00", "250,00", "Ср.сд.:", "0,00", "0,00", "Итого:", "534,00", "445,00",
            "1"};
        QCOMPARE(texts(pages), expected);
        const ReportItem *title = pages[0].find(expected[0]);
        QCOMPARE(title->rect.left(), 10.0);
        QVERIFY(title->rect.width() > 17); // the title grows to its text
        QVERIFY(title->font.bold());
        QCOMPARE(pages[0].find(QStringLiteral("Сумма без Р/К"))->rect.left(), 10.0 + 163);
        QCOMPARE(pages[0].find(QStringLiteral("1"))->font.pointSizeF(), 9.0);
    }

    void byProductsAndKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all") << 0
                             << QStringList{"Верстаки", "Заготовки", "Резка", " ", "20", "10", "20", "10",
                                            "Сейфы", "Готовая продукция", "Покраска", " ", "10", "10",
                                            "Готовая продукция", "Покраска", " (грунт)", "10", "10",
                                            "Готовая продукция", "Покраска", " (RAL: 3005)", "10", "10", "30", "30",
                                            "Итого:", "50", "40"};
        QTest::newRow("finished products") << 1
                                           << QStringList{"Сейфы", "Готовая продукция", "Покраска", " ", "10", "10",
                                                          "Готовая продукция", "Покраска", " (грунт)", "10", "10",
                                                          "Готовая продукция", "Покраска", " (RAL: 3005)", "10", "10",
                                                          "30", "30", "Итого:", "30", "30"};
        QTest::newRow("blanks") << 2
                                << QStringList{"Верстаки", "Заготовки", "Резка", " ", "20", "10", "20", "10", "Итого:",
                                               "20", "10"};
    }
    void byProductsAndKinds()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        QStringList got = texts(run(Form17, QStringLiteral("products"), kind));
        QCOMPARE(got.takeFirst(), QStringLiteral("   Отчет по продукции за период с 01.03.2031 по 01.04.2031"));
        QCOMPARE(got.takeFirst(), QStringLiteral("Коробки"));
        QCOMPARE(got.takeFirst(), QStringLiteral("Количество"));
        QCOMPARE(got.takeLast(), QStringLiteral("1"));
        QCOMPARE(got, lines);
    }

    void detailedByWorkersFooter()
    {
        const QStringList got = texts(run(Form20, QStringLiteral("workers-detail")));
        const int footer = got.indexOf(QStringLiteral("Хоз. раб. (дн.)"));
        QVERIFY(footer > 0);
        // Иванов: 2 h of maintenance works at 150; 24 h of piece-rate work for 210.
        QCOMPARE(got.mid(footer, 4), (QStringList{"Хоз. раб. (дн.)", "2", "300", "250"}));
        const int piece = got.indexOf(QStringLiteral("Сдел."));
        QCOMPARE(got.mid(piece, 12), (QStringList{"Сдел.", "24,00", "210,00", "175,00", "Итого:", "26,00", "510,00", "425,00",
                                                 "Цена ср. сд. за 1 ч.:", "8,75", "7,29", "Петров П.П."}));
    }

    void perHourPriceWithoutHoursIsZero()
    {
        exec(QStringLiteral("update accounts_dep.smena set time = 0 where w_id = :w"), {{"w", petrov}});
        const QStringList got = texts(run(Form20, QStringLiteral("workers-detail")));
        const int last = got.lastIndexOf(QStringLiteral("Цена ср. сд. за 1 ч.:"));
        QCOMPARE(got.mid(last, 3), (QStringList{"Цена ср. сд. за 1 ч.:", "0,00", "0,00"}));
    }

    void detailedByProducts()
    {
        const QStringList got = texts(run(Form21, QStringLiteral("products-detail")));
        QCOMPARE(got.mid(0, 5), (QStringList{"   Детальный отчет по продукции за период с 01.03.2031 по 01.04.2031", "Брак",
                                             "Коробки", "Кол-во", "Сумма"}));
        QCOMPARE(got.mid(5, 9), (QStringList{"Верстаки", "ВМ-1", "Резка", "0", "Заготовки", "0", "20", "10", "120,000"}));
        QVERIFY(got.contains(QStringLiteral("3005")));
        QCOMPARE(got.mid(got.indexOf(QStringLiteral("Итого:")), 6),
                 (QStringList{"Итого:", "0", "50", "40", "234,00", "1"}));
    }

    void emptyPeriodPrintsTitleAndPageNumber()
    {
        for (const QString &name : {QStringLiteral("workers"), QStringLiteral("products"), QStringLiteral("workers-detail"),
                                    QStringLiteral("products-detail")}) {
            TReportLayout *layout = ReportLayout(name);
            layout->SetPeriod(kTo, kFrom, 0, ReportTitleText(name)); // the end before the start
            const QList<ReportPage> pages = layout->Prepare();
            layout->Query->close();
            QCOMPARE(pages.size(), 1);
            QVERIFY(pages[0].texts().first().startsWith(ReportTitleText(name)));
            QCOMPARE(pages[0].texts().last(), QStringLiteral("1"));
        }
    }

    void screenPresetExportAndPreview()
    {
        withModal([] { Form18->Open(QDate(2027, 1, 15)); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen->windowTitle(), QStringLiteral("Отчеты (8)"));
                      QCOMPARE(Form18->DTPicker1->date(), QDate(2026, 12, 1)); // January: the December before
                      QCOMPARE(Form18->DTPicker2->date(), QDate(2027, 1, 1));
                      QTest::mouseClick(Form18->Button6, Qt::LeftButton);
                      QCOMPARE(Form18->Button6->text(), QStringLiteral("Excel (0 из 0)"));
                      Form18->DTPicker1->setDate(kFrom);
                      Form18->DTPicker2->setDate(kTo);
                      Form18->RadioGroup1->setItemIndex(1);
                      QTest::mouseClick(Form18->Button6, Qt::LeftButton);
                      QCOMPARE(Form18->Button6->text(), QStringLiteral("Excel (3 из 3)")); // colours 0, 1, 3005
                      withModal([] { QTest::mouseClick(Form18->Button4, Qt::LeftButton); },
                                [](QWidget *preview) { QVERIFY(qobject_cast<QPrintPreviewDialog *>(preview)); });
                      Form18->RadioGroup1->setItemIndex(0);
                  });
        const QJsonObject cells = xlsxCells(SharedExcelLink().fileName());
        auto value = [&](const char *c) { return xlsxValue(cells, QString::fromLatin1(c)); };
        QCOMPARE(value("A1").toString(), QStringLiteral("Наименование"));
        QCOMPARE(value("E1").toString(), QStringLiteral("Кол-во"));
        QCOMPARE(value("A2").toString(), QStringLiteral("Сейфы"));
        QCOMPARE(value("B2").toString(), QStringLiteral("Покраска"));
        QCOMPARE(value("C2").toString(), QStringLiteral("Готовая продукция"));
        QCOMPARE(value("D2").toDouble(), 10.0);
        QCOMPARE(value("E2").toInt(), 10);
        QCOMPARE(value("B3").toString(), QStringLiteral("Покраска (грунт)"));
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(ColourExportText(QStringLiteral("Покраска"), 9010), QStringLiteral("Покраска (цвет: 9010)"));
    }

    void loginLimitsTheReports_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("reportsOpen");
        QTest::addColumn<bool>("kindFixed");
        QTest::newRow("foreman") << "brovnik" << false << false;
        QTest::newRow("warehouse") << "tumop" << false << true;
        QTest::newRow("full") << "6352" << true << false;
    }
    void loginLimitsTheReports()
    {
        QFETCH(QString, word);
        QFETCH(bool, reportsOpen);
        QFETCH(bool, kindFixed);
        whenModal([](QWidget *) { Form1->close(); });
        Form23->Edit1->setText(word);
        QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        for (QPushButton *b : {Form18->Button1, Form18->Button2, Form18->Button4, Form18->Button6})
            QCOMPARE(b->isEnabled(), reportsOpen);
        QVERIFY(Form18->Button3->isEnabled());
        QCOMPARE(Form18->RadioGroup1->isEnabled(), !kindFixed);
        if (kindFixed)
            QCOMPARE(Form18->RadioGroup1->itemIndex(), 1);
    }
};

TABEL_TEST_MAIN(TestReports)
#include "test_reports.moc"
