// The period reports: their pages on a fixture period, the product-kind
// filter, the period preset, the by-products export and the login's limits.
#include "DatePicker.h"
#include "Dataset.h"
#include "Format.h"
#include "Layouts.h"
#include "RadioGroup.h"
#include "ReferenceStatements.h"
#include "ReportPreview.h"
#include "Sheets.h"
#include "ShiftSheet.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "Unit15.h"
#include "Unit18.h"
#include "Unit23.h"
#include "Unit6.h"
#include "WorksRows.h"
#include "TimeSheetRows.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
const QDate kFrom(2031, 3, 1);
const QDate kTo(2031, 4, 1);

// Treats a bold text item of exactly 11 points as part of the report's closing footer;
// qFuzzyCompare handles the floating point size.
bool isReportFooter(const ReportItem &item)
{
    return item.font.bold() && qFuzzyCompare(item.font.pointSizeF(), 11.0);
}

// What every printed page holds to: no text wider than its cell (a number is
// never cut), no two cells over each other, and, with `names`, a page that goes
// on with a worker's lines or totals opens with his name. Empty when all hold.
QString pageFault(const QList<ReportPage> &pages, const QStringList &names = {})
{
    // Checks the pages in order and returns the first fault it finds, so a failing test names only
    // one.
    for (int p = 0; p < pages.size(); ++p) {
        // Only text items are checked; other item kinds are collected nowhere.
        QList<const ReportItem *> texts;
        for (const ReportItem &item : pages[p].items)
            if (item.kind == ReportItem::Text)
                texts << &item;
        // The 1e-6 tolerance lets a text exactly as wide as its cell pass.
        for (const ReportItem *t : texts)
            if (BandReport::textWidth(t->font, t->text) > t->rect.width() + 1e-6)
                return QStringLiteral("page %1: \"%2\" is wider than its cell").arg(p + 1).arg(t->text);
        // Compares each pair of texts once; O(n²) per page.
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size(); ++j) {
                const QRectF both = texts[i]->rect.intersected(texts[j]->rect);
                // Both sides of the intersection must be positive, so cells that only share an
                // edge do not count as overlapping.
                if (both.width() > 1e-6 && both.height() > 1e-6)
                    return QStringLiteral("page %1: \"%2\" and \"%3\" overlap").arg(p + 1).arg(texts[i]->text, texts[j]->text);
            }
        // Skips the name check on the first page, when no names are given, on pages with fewer
        // than two texts, and on a page that opens with the report footer rather than a worker's
        // lines.
        if (p == 0 || names.isEmpty() || texts.size() < 2 || isReportFooter(*texts.first()))
            continue;
        QString first = texts.first()->text;
        // A continued worker is printed as his name plus " (продолжение)"; stripping the suffix
        // lets the bare name match an entry of names.
        first.remove(QStringLiteral(" (продолжение)"));
        if (!names.contains(first))
            return QStringLiteral("page %1 opens with \"%2\", not a worker's name").arg(p + 1).arg(texts.first()->text);
    }
    return QString();
}

// The texts of the report footer, in order.
QStringList reportFooter(const QList<ReportPage> &pages)
{
    QStringList out;
    // Reads only the last page, where the report footer is laid out; pages must not be empty,
    // since last() needs at least one.
    for (const ReportItem &item : pages.last().items)
        if (item.kind == ReportItem::Text && isReportFooter(item))
            out << item.text;
    return out;
}
} // namespace

// Qt Test case for the reports; each slot runs on a fresh fixture opened in init and closed in
// cleanup, and messages collects the messages the screens show so tests can require there are
// none.
class TestReports : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // Ids of the fixture rows made in init, refreshed before every test.
    int ivanov = 0, petrov = 0, groupA = 0, groupB = 0, cabinet = 0, safe = 0, cutting = 0, painting = 0;

    // Inserts one output row with no defects in shift 1, entered on the same day; the money it
    // adds to the reports is price × quantity, e.g. 12 × 10 = 120,00.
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
        // Concatenates page by page, so a test can match a sequence that crosses a page break.
        QStringList out;
        for (const ReportPage &p : pages)
            out << p.texts();
        return out;
    }
    // A report's pages for [from, to), laid out from its description as tabel-batch does.
    static QList<ReportPage> run(const QString &name, int kind = 0, const QDate &to = kTo, const QDate &from = kFrom)
    {
        // The argument order puts to before from, so a call that swaps the usual order, as
        // emptyPeriodPrintsTitleAndPageNumber does, yields a period that ends before it starts.
        TReportLayout layout(nullptr, name, *FindReport(name));
        // kind selects the product-kind filter: byProductsAndKinds uses 0 for all, 1 for finished
        // products and 2 for blanks.
        layout.SetPeriod(from, to, kind);
        return layout.Prepare();
    }

private slots:
    // The fixture is started once per run; its message recorder stays valid across tests.
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        // Reopened for each test so no test sees another's rows.
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->clear();
        ivanov = addWorker(QStringLiteral("Иванов И.И."));
        petrov = addWorker(QStringLiteral("Петров П.П."));
        groupA = addGroup(QStringLiteral("Верстаки"));
        groupB = addGroup(QStringLiteral("Сейфы"));
        // Product ids are returned by addProduct; the last argument is not traced here beyond its
        // effect on the expected texts.
        cabinet = addProduct(QStringLiteral("ВМ-1"), groupA, 2);
        safe = addProduct(QStringLiteral("СБ-45"), groupB, 1);
        cutting = addOperation(cabinet, QStringLiteral("Резка"), 1);
        painting = addOperation(safe, QStringLiteral("Покраска"), 0);
        // Each trailing comment gives price × quantity.
        output(ivanov, cabinet, cutting, kFrom, 12, 10, 0);            // 120.000
        // Colour 1 prints as " (грунт)" after the operation, colour 3005 as " (RAL: 3005)", and
        // colour 0 as " ".
        output(ivanov, safe, painting, kFrom.addDays(1), 6, 10, 1);    // 60.000
        output(ivanov, safe, painting, kFrom.addDays(2), 3, 10, 3005); // 30.000
        output(petrov, safe, painting, kFrom.addDays(2), 2.4, 10, 0);  // 24.000
        // Lies on kTo, which the half-open period excludes, so the second worker's figures stay at
        // 24,00.
        output(petrov, safe, painting, kTo, 100, 10, 0);               // the day after the period
        WorksRow works;
        // Key order is worker, works kind, night flag (0 for day) and group, as the later WorksRow
        // uses show.
        works.key = {ivanov, 7777, 0, groupB};
        works.day = kFrom.addDays(3);
        works.hours = 2;
        works.price = 150;
        // 2 h × 150 = 300,00, which the workers report shows as "Хоз.р." in the safes' group and
        // in the footer.
        SaveWorksRow(0, works); // 300 of maintenance works in the safes' group
    }
    // Closes the database opened in init so the next test starts bare.
    void cleanup() { ScreenFixture::close(); }

    // A statement's rows over [from, to), each as "field=value|…" (money kept
    // as floating point rounded to a millionth: its sums differ in the last
    // binary digit with the order of addition), sorted, after the header.
    // Only the fields `only` names, when it names any.
    static QStringList sortedRows(const QString &sql, const QDate &from, const QDate &to, const QStringList &only = {})
    {
        // Runs against the application's own connection, so it sees the rows the test inserted.
        Dataset q(&DataModule6->ADO_DB, QStringLiteral("q"));
        q.setSql(sql);
        q.setParams({{QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
        q.open();
        QStringList fields;
        QList<int> read;
        // When only is empty, every column is read; otherwise the header keeps the statement's
        // column order, not the order of only.
        for (int f = 0; f < q.fieldCount(); ++f)
            if (only.isEmpty() || only.contains(q.fieldName(f))) {
                fields << q.fieldName(f);
                read << f;
            }
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (int f : read) {
                // recNo is 1-based while valueAt takes a 0-based row index.
                const QVariant v = q.valueAt(q.recNo() - 1, f);
                // Doubles print with six decimals, so 0.1 + 0.2 and 0.3 give the same string;
                // other values use toString and SQL NULL becomes the word NULL.
                values << (v.isNull() ? QStringLiteral("NULL")
                           : v.typeId() == QMetaType::Double ? QString::number(RoundTo(v.toDouble(), 6), 'f', 6)
                                                             : v.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        // Sorting makes the comparison blind to row order; duplicates are kept.
        std::sort(rows.begin(), rows.end());
        // The header goes first and is left out of the sort.
        return QStringList{fields.join(QLatin1Char('|'))} + rows;
    }
    // Every edge the reports meet, in March and in December: namesakes, a
    // worker without a card and one found by his code, a product without a
    // group, two operation kinds of one name, defects and bonuses, 0 hours,
    // works without output, night works, works of 0 hours, and rows just
    // outside the period (the last day of December, the first of January).
    void addEdges()
    {
        // Two workers of one name, which the reports must keep apart by id.
        const int namesake1 = addWorker(QStringLiteral("Сидоров С.С."));
        const int namesake2 = addWorker(QStringLiteral("Сидоров С.С."));
        const int noCard = addWorker(QStringLiteral("Без карточки"));
        // Removes the worker's enterprise card, leaving a worker the papers have no card to name
        // by.
        exec(QStringLiteral("delete from cmn_contractor.person where id = :id"), {{"id", noCard}});
        const int byCode = addWorker(QStringLiteral("Кодов К.К."));
        // Clears this worker's code and then adds a second card whose code is his id, so only a
        // lookup by code finds it.
        exec(QStringLiteral("update cmn_contractor.person set s_code = null where id = :id"), {{"id", byCode}});
        exec(QStringLiteral("insert into cmn_contractor.person (id, s_caption, s_code) values (900001, 'Кодов (карточка)', "
                             ":code)"),
             {{"code", QString::number(byCode)}});
        const int worksOnly = addWorker(QStringLiteral("Только работы"));
        // A product inserted directly without a group.
        const int loose = idOf(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa) values ('Без "
                                              "группы', 0.5) returning id"));
        const int looseCutting = addOperation(loose, QStringLiteral("Резка"), 0);
        // A second operation kind with the same name as an existing one, tied to the safe through
        // twinCutting.
        const int twinKind = idOf(QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('Резка') returning id"));
        const int twinCutting = idOf(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id) values (:k, 1, :p) "
                                                    "returning id"),
                                     {{"k", twinKind}, {"p", safe}});
        const int safeCutting = addOperation(safe, QStringLiteral("Резка"), 1); // the first kind of that name
        // Unlike output, this row sets defects and a bonus and takes a fractional quantity.
        auto row = [](int worker, int product, int oper, const QDate &day, double price, double quantity, int defects,
                      int colour, int hours, double prize) {
            exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                                "time, vvod, ok, prize) values (:w, :i, :o, :c, :q, :b, :d, 1, :col, :t, :d, 'no', :p)"),
                 {{"w", worker}, {"i", product}, {"o", oper}, {"c", price}, {"q", quantity}, {"b", defects}, {"d", day},
                  {"col", colour}, {"t", hours}, {"p", prize}});
        };
        // Writes a works row straight into the table, including works of 0 hours and night works,
        // without going through SaveWorksRow.
        auto works = [](int worker, int group, int kind, int night, const QDate &day, int hours, double price) {
            exec(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, "
                                "price, i_holiday, i_night) values (:g, :k, :p, :d, :m, :y, 1, :c, :pr, 0, :n)"),
                 {{"g", group}, {"k", kind}, {"p", worker}, {"d", day}, {"m", day.month()}, {"y", day.year()},
                  {"c", hours}, {"pr", price}, {"n", night}});
        };
        // Runs once for March and once for December, so the next-month rows of December fall in
        // January of the next year and must be left out.
        for (const QDate &first : {kFrom, QDate(2031, 12, 1)}) {
            // The last day of the month, the latest day that falls inside a one-month period.
            const QDate last = first.addMonths(1).addDays(-1);
            row(namesake1, cabinet, cutting, first, 12.35, 7, 1, 0, 8, 10);
            row(namesake2, cabinet, cutting, first, 12.35, 7, 1, 0, 8, 10);
            // 3.5 pieces at 1.1 with 0 hours and colour 7035.
            row(namesake2, safe, painting, last, 1.1, 3.5, 0, 7035, 0, 0);
            row(noCard, safe, twinCutting, first.addDays(3), 2.25, 4, 0, 1, 4, 0);
            row(noCard, safe, safeCutting, first.addDays(4), 2.5, 1, 0, 1, 4, 0); // one line with the row above
            row(noCard, safe, painting, first.addDays(3), 2.25, 4, 0, 1, 4, 0);
            row(byCode, loose, looseCutting, first.addDays(4), 7.77, 3, 2, 0, 6, 5);
            // A price of 0.333 on 3 pieces gives 0,999, which rounds to 1,00 and is what makes
            // products-detail's summa column differ.
            row(ivanov, cabinet, cutting, last, 0.333, 3, 0, 1, 8, 0);
            // The first day of the next month, outside the period.
            row(ivanov, cabinet, cutting, first.addMonths(1), 50, 1, 0, 0, 8, 0); // the next month
            works(worksOnly, groupA, 7777, 0, first.addDays(5), 3, 150);
            works(worksOnly, groupA, 7778, 1, first.addDays(5), 2, 180.5);
            // Works of 0 hours on the last day, which must not produce hours or a divide-by-hours
            // step.
            works(namesake1, groupB, 7778, 0, last, 0, 99);
            works(byCode, groupB, 7777, 1, first.addDays(6), 5, 180);
            works(ivanov, groupA, 7777, 0, first.addMonths(1), 8, 150); // the next month
        }
    }
    // The workers as papers name them: name and number.
    QStringList workerNames()
    {
        QStringList out;
        // Builds the same "name (№ id)" strings the worker reports print, used by pageFault to
        // recognise a continued worker.
        for (const QVariantList &r : rows(QStringLiteral("select fio || ' (№ ' || id || ')' from accounts_dep.person")))
            out << r[0].toString();
        return out;
    }

    void byWorkersGroupsAndTotals()
    {
        // All fixture rows fit on one page.
        const QList<ReportPage> pages = run(QStringLiteral("workers"));
        QCOMPARE(pages.size(), 1);
        // Piece money for the first worker is 120 + 60 + 30 = 210,00; with 300,00 of works his
        // total is 510,00; the second worker's is 24,00. Figures without the coefficient are the
        // sums divided by 1.2 here, e.g. 120,00 to 100,00 and 390,00 to 325,00; the report footer
        // adds 210 + 24 = 234,00 and 175 + 20 = 195,00.
        QStringList expected{
            "   Отчет по рабочим за период с 01.03.2031 по 31.03.2031",
            "Иванов И.И. (№ 1)", "Сумма без Р/К",
            "Верстаки",
            "Заготовки", "Резка", " ", "10", "120,00",
            "Хоз.р.:", "0,00", "Ср. сд.:", "0,00", "10", "120,00", "100,00", "Итого:", "120,00", "100,00",
            "Сейфы",
            "Готовая продукция", "Покраска", " (грунт)", "10", "60,00",
            "Готовая продукция", "Покраска", " (RAL: 3005)", "10", "30,00",
            "Хоз.р.:", "300,00", "Ср. сд.:", "0,00", "20", "90,00", "75,00", "Итого:", "390,00", "325,00",
            // the worker's footer: a new worker closes the product group, then the worker group
            "210,00", "175,00", "510,00", "425,00",
            "Петров П.П. (№ 2)", "Сумма без Р/К",
            "Сейфы",
            "Готовая продукция", "Покраска", " ", "10", "24,00",
            "Хоз.р.:", "0,00", "Ср. сд.:", "0,00", "10", "24,00", "20,00", "Итого:", "24,00", "20,00",
            "24,00", "20,00", "24,00", "20,00",
            // the report's footer runs over the whole period
            "234,00", "195,00", "Хоз.р.:", "300,00", "250,00", "Ср.сд.:", "0,00", "0,00", "Итого:", "534,00", "445,00",
            "1"};
        QCOMPARE(texts(pages), expected);
        // find returns the item with that text, and the following lines read its geometry in
        // millimetres.
        const ReportItem *title = pages[0].find(expected[0]);
        QCOMPARE(title->rect.left(), 10.0);
        QVERIFY(title->rect.width() > 17); // the title grows to its text
        QVERIFY(title->font.bold());
        // The header starts 163 mm to the right of the title's 10 mm left edge.
        QCOMPARE(pages[0].find(QStringLiteral("Сумма без Р/К"))->rect.left(), 10.0 + 163);
        // The page number is printed at 9 points, below the footer's 11.
        QCOMPARE(pages[0].find(QStringLiteral("1"))->font.pointSizeF(), 9.0);
    }

    void byProductsAndKinds_data()
    {
        // kind is the filter passed to run; lines are the expected texts between the headers and
        // the page number.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        // Only the blanks' cutting line shows 20 against 10 in its two quantity columns; totals
        // add the lines, so 20 + 10 + 10 + 10 = 50 and 10 + 10 + 10 + 10 = 40. The row dated kTo
        // is excluded.
        QTest::newRow("all") << 0
                             << QStringList{"Верстаки", "Заготовки", "Резка", " ", "20", "10", "20", "10",
                                            "Сейфы", "Готовая продукция", "Покраска", " ", "10", "10",
                                            "Готовая продукция", "Покраска", " (грунт)", "10", "10",
                                            "Готовая продукция", "Покраска", " (RAL: 3005)", "10", "10", "30", "30",
                                            "Итого:", "50", "40"};
        // With only finished products, the blanks' group disappears and both totals are 30.
        QTest::newRow("finished products") << 1
                                           << QStringList{"Сейфы", "Готовая продукция", "Покраска", " ", "10", "10",
                                                          "Готовая продукция", "Покраска", " (грунт)", "10", "10",
                                                          "Готовая продукция", "Покраска", " (RAL: 3005)", "10", "10",
                                                          "30", "30", "Итого:", "30", "30"};
        // With only blanks, a single line remains and the totals equal it: 20 and 10.
        QTest::newRow("blanks") << 2
                                << QStringList{"Верстаки", "Заготовки", "Резка", " ", "20", "10", "20", "10", "Итого:",
                                               "20", "10"};
    }
    void byProductsAndKinds()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        // Strips the title, the two column headers and the trailing page number, leaving only the
        // body for comparison.
        QStringList got = texts(run(QStringLiteral("products"), kind));
        QCOMPARE(got.takeFirst(), QStringLiteral("   Отчет по продукции за период с 01.03.2031 по 31.03.2031"));
        QCOMPARE(got.takeFirst(), QStringLiteral("Коробки"));
        QCOMPARE(got.takeFirst(), QStringLiteral("Количество"));
        QCOMPARE(got.takeLast(), QStringLiteral("1"));
        QCOMPARE(got, lines);
    }

    void detailedByWorkersFooter()
    {
        // The detail report lists each worker's hours, money and money without the coefficient by
        // kind of work.
        const QStringList got = texts(run(QStringLiteral("workers-detail")));
        // The first works line belongs to the first worker, the first in the report.
        const int footer = got.indexOf(QStringLiteral("Хоз. раб. (дн.)"));
        QVERIFY(footer > 0);
        // Иванов: 2 h of maintenance works at 150; 24 h of piece-rate work for 210.
        QCOMPARE(got.mid(footer, 4), (QStringList{"Хоз. раб. (дн.)", "2", "300,00", "250,00"}));
        // 210,00 / 24 h = 8,75 per hour and 175,00 / 24 h = 7,29; hours total 24 + 2 = 26; the
        // next worker's name follows directly after.
        const int piece = got.indexOf(QStringLiteral("Сдел."));
        QCOMPARE(got.mid(piece, 12), (QStringList{"Сдел.", "24,00", "210,00", "175,00", "Итого:", "26,00", "510,00", "425,00",
                                                 "Цена ср. сд. за 1 ч.:", "8,75", "7,29", "Петров П.П. (№ 2)"}));
    }

    void perHourPriceWithoutHoursIsZero()
    {
        // With the second worker's hours all 0, his per-hour price divides by zero hours and must
        // print 0,00 rather than fail.
        exec(QStringLiteral("update accounts_dep.smena set time = 0 where w_id = :w"), {{"w", petrov}});
        const QStringList got = texts(run(QStringLiteral("workers-detail")));
        // lastIndexOf picks the second worker, who comes last in the report.
        const int last = got.lastIndexOf(QStringLiteral("Цена ср. сд. за 1 ч.:"));
        QCOMPARE(got.mid(last, 3), (QStringList{"Цена ср. сд. за 1 ч.:", "0,00", "0,00"}));
    }

    void detailedByProducts()
    {
        // The product detail report adds a defects column and a money column to the quantities.
        const QStringList got = texts(run(QStringLiteral("products-detail")));
        QCOMPARE(got.mid(0, 5), (QStringList{"   Детальный отчет по продукции за период с 01.03.2031 по 31.03.2031", "Брак",
                                             "Коробки", "Кол-во", "Сумма"}));
        // The blanks line: group, product, operation, 0 defects, kind, then 0 defects, 20 and 10
        // pieces, and 120,00.
        QCOMPARE(got.mid(5, 9), (QStringList{"Верстаки", "ВМ-1", "Резка", "0", "Заготовки", "0", "20", "10", "120,00"}));
        QVERIFY(got.contains(QStringLiteral("3005")));
        // Footer totals: 0 defects, 50 and 40 pieces, and 120 + 60 + 30 + 24 = 234,00, followed by
        // the page number.
        QCOMPARE(got.mid(got.indexOf(QStringLiteral("Итого:")), 6),
                 (QStringList{"Итого:", "0", "50", "40", "234,00", "1"}));
    }

    void emptyPeriodPrintsTitleAndPageNumber()
    {
        for (const QString &name : {QStringLiteral("workers"), QStringLiteral("products"), QStringLiteral("workers-detail"),
                                    QStringLiteral("products-detail")}) {
            // Swapped order gives from = kTo and to = kFrom, a period with no days.
            const QList<ReportPage> pages = run(name, 0, kFrom, kTo); // the end before the start
            QCOMPARE(pages.size(), 1);
            // Even with no rows, each report prints one page that starts with its title and ends
            // with page number 1.
            QVERIFY(pages[0].texts().first().startsWith(FindReport(name)->title));
            QCOMPARE(pages[0].texts().last(), QStringLiteral("1"));
        }
    }

    void screenPresetExportAndPreview()
    {
        // Opened on 15 January 2027, the screen presets the whole previous December: from 1
        // December 2026 up to, but not including, 1 January 2027.
        withModal([] { Form18->Open(QDate(2027, 1, 15)); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen->windowTitle(), QStringLiteral("Отчеты (8)"));
                      QCOMPARE(Form18->DTPicker1->date(), QDate(2026, 12, 1)); // January: the December before
                      QCOMPARE(Form18->DTPicker2->date(), QDate(2027, 1, 1));
                      // Exporting the preset period, which has no fixture rows, reports zero lines
                      // written.
                      QTest::mouseClick(Form18->Button6, Qt::LeftButton);
                      QCOMPARE(Form18->Button6->text(), QStringLiteral("Excel (0 из 0)"));
                      Form18->DTPicker1->setDate(kFrom);
                      Form18->DTPicker2->setDate(kTo);
                      // Index 1 of the kind group selects finished products, whose three colours
                      // give three export lines.
                      Form18->RadioGroup1->setItemIndex(1);
                      QTest::mouseClick(Form18->Button6, Qt::LeftButton);
                      QCOMPARE(Form18->Button6->text(), QStringLiteral("Excel (3 из 3)")); // colours 0, 1, 3005
                      // The print button opens the report preview as a modal window.
                      withModal([] { QTest::mouseClick(Form18->Button4, Qt::LeftButton); },
                                [](QWidget *preview) { QVERIFY(qobject_cast<ReportPreview *>(preview)); });
                      // Restores the kind filter to all before the screen closes.
                      Form18->RadioGroup1->setItemIndex(0);
                  });
        // Reads back the file the export wrote; row 1 holds headers and each later row one product
        // line.
        const QJsonObject cells = xlsxCells(SharedExcelLink().fileName());
        auto value = [&](const char *c) { return xlsxValue(cells, QString::fromLatin1(c)); };
        QCOMPARE(value("A1").toString(), QStringLiteral("Наименование"));
        QCOMPARE(value("E1").toString(), QStringLiteral("Кол-во"));
        QCOMPARE(value("A2").toString(), QStringLiteral("Сейфы"));
        // Column B carries the operation with its colour, so colour 0 gives the bare operation
        // name and colour 1 adds " (грунт)" in B3.
        QCOMPARE(value("B2").toString(), QStringLiteral("Покраска"));
        QCOMPARE(value("C2").toString(), QStringLiteral("Готовая продукция"));
        QCOMPARE(value("D2").toDouble(), 10.0);
        QCOMPARE(value("E2").toInt(), 10);
        QCOMPARE(value("B3").toString(), QStringLiteral("Покраска (грунт)"));
        // The export must have shown no message; the recorded texts are joined into the failure
        // message.
        QVERIFY2(messages->entries.isEmpty(), qPrintable(messages->texts().join(QLatin1Char('|'))));
        // For colours without a fixed name, the export writes "цвет:" before the number, whereas
        // the paper prints "RAL:".
        QCOMPARE(ColourExportText(QStringLiteral("Покраска"), 9010), QStringLiteral("Покраска (цвет: 9010)"));
    }

    // ---------------------------------------------------------------- on paper

    // Two workers of one name stay two; a worker whose enterprise card carries
    // another code still counts; a worker whose lines fill pages is named on
    // each; numbers too wide for their cells keep their digits.
    // The preview shows every page while they are laid out beside it, proposes
    // a PDF named after the report and its period in the documents folder,
    // writes it where the clerk says and proposes that folder next time.
    void previewShowsThePagesAndSavesAPdfWhereAsked()
    {
        // Forty extra workers with zero-padded numbers so the report spreads over more than three
        // pages.
        for (int i = 1; i <= 40; ++i)
            output(addWorker(QStringLiteral("Работник %1").arg(i, 2, 10, QLatin1Char('0'))), cabinet, cutting,
                   kFrom.addDays(2), 10, 1, 0);
        TReportLayout layout(nullptr, QStringLiteral("workers"), *FindReport(QStringLiteral("workers")));
        layout.SetPeriod(kFrom, kTo, 0);
        // The proposed PDF name gives the period with ISO dates and the last day included:
        // 2031-03-31, not the exclusive end.
        QCOMPARE(layout.FileName(), QStringLiteral("Отчет по рабочим 2031-03-01 - 2031-03-31.pdf"));
        const int pages = int(layout.Prepare().size());
        QVERIFY(pages > 3);
        // Clears the remembered folder so the dialog must propose the documents folder, or home
        // when that folder does not exist.
        QSettings().remove(QStringLiteral("preview/pdfFolder"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("за март.pdf"));
        withModal([&] { layout.Preview(nullptr); },
                  [&](QWidget *w) {
                      auto *preview = qobject_cast<ReportPreview *>(w);
                      QVERIFY(preview);
                      // The preview lays pages out after it is shown; waiting on finished gives
                      // the final count.
                      QTRY_VERIFY(preview->finished());
                      QCOMPARE(preview->pageCount(), pages);
                      // The page counter label reads " из N " around the page number box.
                      QCOMPARE(preview->PageCount->text(), QStringLiteral(" из %1 ").arg(pages));
                      preview->showPage(3);
                      QCOMPARE(preview->currentPage(), 3);
                      QCOMPARE(preview->PageBox->value(), 3);
                      // Registered before the trigger because SavePdf opens the file dialog
                      // modally and blocks until it is answered.
                      whenModal([&](QWidget *ask) {
                          auto *files = qobject_cast<QFileDialog *>(ask);
                          QVERIFY(files);
                          QCOMPARE(QFileInfo(files->selectedFiles().value(0)).fileName(), layout.FileName());
                          const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                          QCOMPARE(files->directory().absolutePath(),
                                   QDir(documents).exists() ? QDir(documents).absolutePath() : QDir::homePath());
                          files->selectFile(file);
                          // accept is invoked through the meta-object system so the dialog closes
                          // as if the clerk confirmed it.
                          QMetaObject::invokeMethod(files, "accept");
                      });
                      preview->SavePdf->trigger();
                  });
        // The saved file holds the report title, checked through its extracted text.
        QVERIFY(pdfText(file).contains(QStringLiteral("Отчет по рабочим за период с 01.03.2031 по 31.03.2031")));
        // The folder of the saved file becomes the one proposed next time.
        QCOMPARE(ReportPreview::pdfFolder(), QDir(dir.path()).absolutePath());
        QVERIFY(messages->entries.isEmpty());
    }

    void paperCountsEveryWorkerOnce()
    {
        // These workers get ids 3, 4 and 5 after the two fixture workers, as the expected names
        // show.
        const int sidorov1 = addWorker(QStringLiteral("Сидоров С.С."));
        const int sidorov2 = addWorker(QStringLiteral("Сидоров С.С."));
        const int kuznetsov = addWorker(QStringLiteral("Кузнецов К.К."));
        // Gives the third worker a card code, the case the reports must still count.
        exec(QStringLiteral("update cmn_contractor.person set s_code = '77001' where id = :k"), {{"k", kuznetsov}});
        output(sidorov1, cabinet, cutting, kFrom.addDays(5), 10, 10, 0);  // 100.00
        output(sidorov2, cabinet, cutting, kFrom.addDays(5), 5, 10, 0);   // 50.00
        output(kuznetsov, safe, painting, kFrom.addDays(6), 15.66, 100, 0); // 1566.00
        // Иванов's lines fill pages: one per colour.
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                            "vvod, ok) select :w, :i, :o, 1.01, 10, 0, :d, 1, 100 + n, 0, :d, 'no' from "
                            "generate_series(1, 150) n"),
             {{"w", ivanov}, {"i", safe}, {"o", painting}, {"d", kFrom.addDays(7)}}); // 150 x 10.10 = 1515.00
        // Figures wider than their cells: 12345 defects, 6 324 648.64 roubles.
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                            "vvod, ok) values (:w, :i, :o, 316.232432, 32345, 12345, :d, 2, 0, 8, :d, 'no')"),
             {{"w", petrov}, {"i", cabinet}, {"o", cutting}, {"d", kFrom.addDays(8)}}); // 20000 x 316.232432
        WorksRow works;
        works.key = {sidorov2, 7777, 0, groupA};
        works.day = kFrom.addDays(5);
        works.hours = 3;
        works.price = 150;
        SaveWorksRow(0, works); // 450 for the second Сидоров only
        // Called before the shift sheet for March 2031 is prepared below.
        RebuildShifts(3, 2031);
        const QStringList names = workerNames();

        const QList<ReportPage> workers = run(QStringLiteral("workers"));
        const QList<ReportPage> detailed = run(QStringLiteral("workers-detail"));
        const QList<ReportPage> products = run(QStringLiteral("products"));
        const QList<ReportPage> productsDetailed = run(QStringLiteral("products-detail"));
        // Form15's shift sheet is checked for layout and naming the same way as the reports.
        Form15->SetMonth(3, 2031);
        const QList<ReportPage> sheet = Form15->Prepare();
        QVERIFY(workers.size() > 2);
        QVERIFY(detailed.size() > 2);
        // Only the worker reports pass names, since they alone continue a worker's lines onto
        // later pages.
        for (const auto &[name, pages] : {qMakePair(QStringLiteral("workers"), workers), qMakePair(QStringLiteral("workers-detail"), detailed)}) {
            const QString fault = pageFault(pages, names);
            QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
            // Each of the two namesakes and the coded worker appears once, and the first worker's
            // continuation line appears because his lines cross a page.
            QCOMPARE(texts(pages).count(QStringLiteral("Сидоров С.С. (№ 3)")), 1);
            QCOMPARE(texts(pages).count(QStringLiteral("Сидоров С.С. (№ 4)")), 1);
            QCOMPARE(texts(pages).count(QStringLiteral("Кузнецов К.К. (№ 5)")), 1);
            QVERIFY(texts(pages).contains(QStringLiteral("Иванов И.И. (№ 1) (продолжение)")));
        }
        // The product reports and the shift sheet are checked only for widths and overlaps.
        for (const auto &pages : {products, productsDetailed, sheet}) {
            const QString fault = pageFault(pages);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(texts(sheet).count(QStringLiteral("Сидоров С.С. (№ 3)")), 1);
        QCOMPARE(texts(sheet).count(QStringLiteral("Сидоров С.С. (№ 4)")), 1);
        // The second Сидоров's works money stands in his own footer.
        const QStringList detail = texts(detailed);
        // Searching from the second namesake's name finds his own works line rather than the first
        // worker's.
        int second = detail.indexOf(QStringLiteral("Сидоров С.С. (№ 4)"));
        QCOMPARE(detail.mid(detail.indexOf(QStringLiteral("Хоз. раб. (дн.)"), second), 4),
                 (QStringList{"Хоз. раб. (дн.)", "3", "450,00", "375,00"}));
        // The four reports count the same rows: 234 + 150 + 1566 + 1515 + 6324648.64.
        const QString money = QStringLiteral("6\u00A0328\u00A0113,64"); // grouped, as on screen
        // Each footer has the total at a different position: first in workers, second in
        // workers-detail, fifth in products-detail.
        QCOMPARE(reportFooter(workers).value(0), money);
        QCOMPARE(reportFooter(detailed).value(1), money);
        QCOMPARE(reportFooter(productsDetailed).value(4), money);
        QCOMPARE(reportFooter(detailed).value(0), reportFooter(productsDetailed).value(3)); // pieces made
        // Good pieces: 40 in the fixture period, 20 for the namesakes, 100 for the coded worker,
        // 1500 for the coloured lines and 20000 from the wide row give 21660.
        QCOMPARE(reportFooter(products).value(2), QStringLiteral("21660"));                 // good pieces
        const ReportItem *defects = nullptr;
        // The last matching item wins; one defect cell with this text is expected on the first
        // page.
        for (const ReportItem &item : productsDetailed.first().items)
            if (item.text == QLatin1String("12345"))
                defects = &item;
        QVERIFY(defects);
        QVERIFY(defects->rect.width() > 7); // grown beyond its 7 mm cell, digits whole
    }

    // A total adds up the figures printed above it, to the kopeck: a worker's
    // money in a group without the coefficient is rounded once; what it is
    // made of splits it, the kopeck left over on the largest part; every
    // larger figure adds these up, never divides again.
    void totalsAddUpWhatTheyTotal()
    {
        // The new worker gets id 3, the only addition to the fixture workers.
        const int orlov = addWorker(QStringLiteral("Орлов О.О."));
        const int groupC = addGroup(QStringLiteral("Шкафы"));
        const int cupboard = addProduct(QStringLiteral("ШК-1"), groupC, 1);
        const int cupboardCutting = addOperation(cupboard, QStringLiteral("Резка"), 1);
        // One piece at 10,10 in each of three groups, so each group's output money is 10,10.
        output(orlov, cabinet, cutting, kFrom.addDays(4), 10.10, 1, 0);
        output(orlov, safe, painting, kFrom.addDays(4), 10.10, 1, 0);
        output(orlov, cupboard, cupboardCutting, kFrom.addDays(4), 10.10, 1, 0);
        // One day and one night works row, each 1 h × 10,10, both in the new group.
        for (int night : {0, 1}) {
            WorksRow works;
            works.key = {orlov, 7777, night, groupC};
            works.day = kFrom.addDays(5);
            works.hours = 1;
            works.price = 10.10;
            SaveWorksRow(0, works);
        }
        QStringList got = texts(run(QStringLiteral("workers")));
        // The new worker's block runs 50 texts: three groups, each closed by its works, average
        // piece, amount and totals.
        QCOMPARE(got.mid(got.indexOf(QStringLiteral("Орлов О.О. (№ 3)")), 50),
                 (QStringList{"Орлов О.О. (№ 3)", "Сумма без Р/К",
                              "Верстаки", "Заготовки", "Резка", " ", "1", "10,10",
                              "Хоз.р.:", "0,00", "Ср. сд.:", "0,00", "1", "10,10", "8,42", "Итого:", "10,10", "8,42",
                              "Сейфы", "Готовая продукция", "Покраска", " ", "1", "10,10",
                              "Хоз.р.:", "0,00", "Ср. сд.:", "0,00", "1", "10,10", "8,42", "Итого:", "10,10", "8,42",
                              "Шкафы", "Заготовки", "Резка", " ", "1", "10,10",
                              "Хоз.р.:", "20,20", "Ср. сд.:", "0,00", "1", "10,10", "8,41", "Итого:", "30,30", "25,25"}));
        // Шкафы: 30,30 is 25,25 without the coefficient; its three parts of
        // 10,10 are 8,42 each, and the output, first among equals, gives up
        // the kopeck. Орлов's 42,09 is his groups' 8,42 + 8,42 + 25,25.
        const int footer = got.indexOf(QStringLiteral("Петров П.П. (№ 2)")) - 4;
        // Piece money 30,30 and 25,25; totals 50,50 and 42,09.
        QCOMPARE(got.mid(footer, 4), (QStringList{"30,30", "25,25", "50,50", "42,09"}));
        // All maintenance works: Иванов's 250,00 and Орлов's 8,42 + 8,42.
        QCOMPARE(reportFooter(run(QStringLiteral("workers"))),
                 (QStringList{"264,30", "220,25", "Хоз.р.:", "320,20", "266,84", "Ср.сд.:", "0,00", "0,00", "Итого:",
                              "584,50", "487,09"}));

        got = texts(run(QStringLiteral("workers-detail")));
        // The first works line after the new worker's name is his.
        const int works = got.indexOf(QStringLiteral("Хоз. раб. (дн.)"), got.indexOf(QStringLiteral("Орлов О.О. (№ 3)")));
        // The worker's total without the coefficient adds the five figures above it: 42,09, as in the report by workers.
        QCOMPARE(got.mid(works, 31),
                 (QStringList{"Хоз. раб. (дн.)", "1", "10,10", "8,42", "Хоз. раб. (нч.)", "1", "10,10", "8,42",
                              "Ср. сд. (дн.)", "0", "0,00", "0,00", "Ср. сд. (нч.)", "0", "0,00", "0,00",
                              "Сдел.", "24,00", "30,30", "25,25", "Итого:", "26,00", "50,50", "42,09",
                              "Цена ср. сд. за 1 ч.:", "1,26", "1,05", "Петров П.П. (№ 2)", "Часы", "Брак", "Количество"}));
        // The detail footer's first figure, 43, is pieces made: the fixture's 40 plus this
        // worker's 3.
        QCOMPARE(reportFooter(run(QStringLiteral("workers-detail"))),
                 (QStringList{"43", "264,30", "Хоз.р.:", "320,20", "266,84", "Ср.сд.:", "0,00", "0,00", "Итого:",
                              "584,50", "487,09"}));
    }

    // The demo month on paper: every layout keeps its numbers whole and its
    // cells apart, and names the worker on every page it goes on with him.
    void demoMonthOnPaper()
    {
        // Reopens the fixture without a name, which loads the demo data instead of the bare
        // database.
        ScreenFixture::close();
        ScreenFixture::open();
        // The month before the month of the latest output row, a full month of demo data.
        const QDate month = scalar(QStringLiteral("select date_trunc('month', max(data) - interval '1 month')::date from "
                                                  "accounts_dep.smena"))
                                .toDate();
        const QStringList names = workerNames();
        for (const QString &name : {QStringLiteral("workers"), QStringLiteral("products"),
                                    QStringLiteral("workers-detail"), QStringLiteral("products-detail")}) {
            // Runs each report over exactly that month.
            const QList<ReportPage> pages = run(name, 0, month.addMonths(1), month);
            const QString fault = pageFault(pages, name.startsWith(QLatin1String("workers")) ? names : QStringList());
            QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        }
        // The shift sheet is set to the same month before it is prepared.
        Form15->SetMonth(month.month(), month.year());
        const QString fault = pageFault(Form15->Prepare());
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("shift sheet: ") + fault));
    }

    // The statements return exactly the rows of the ones they replaced, both
    // ways, on a month with every edge and on the demo month.
    void statementsReturnTheReferenceRows_data()
    {
        // demo picks the demo data; from is the first day of the month for the edge rows and is
        // computed when demo is set.
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QDate>("from");
        QTest::newRow("edges, March") << false << kFrom;
        QTest::newRow("edges, December") << false << QDate(2031, 12, 1);
        // The date stays empty here because the demo month is known only after the demo data is
        // loaded.
        QTest::newRow("demo month") << true << QDate();
    }
    void statementsReturnTheReferenceRows()
    {
        QFETCH(bool, demo);
        QFETCH(QDate, from);
        if (demo) {
            ScreenFixture::close();
            ScreenFixture::open();
            from = scalar(QStringLiteral("select date_trunc('month', max(data) - interval '1 month')::date from "
                                         "accounts_dep.smena"))
                       .toDate();
        } else {
            addEdges();
        }
        // The payroll statement comes from the sheets, the others from the report descriptions.
        const QMap<QString, QString> statements{{"workers", FindReport(QStringLiteral("workers"))->sql},
                                                {"workers-detail", FindReport(QStringLiteral("workers-detail"))->sql},
                                                {"products", FindReport(QStringLiteral("products"))->sql},
                                                {"products-detail", FindReport(QStringLiteral("products-detail"))->sql},
                                                {"payroll", FindSheet(QStringLiteral("payroll"))->sql}};
        for (auto s = statements.begin(); s != statements.end(); ++s) {
            // Workers are compared by their id: papers name them by the cards,
            // which the payroll's old statement did not read.
            QStringList columns = sortedRows(ReferenceStatement(s.key()), from, from).first().split(QLatin1Char('|'));
            // The name column is dropped: the payroll's reference statement does not read the
            // cards the new statements name workers by, so workers are matched by their id.
            columns.removeAll(QStringLiteral("fio"));
            // Amounts add up rows rounded to kopecks (0,999 is 1,00): the by-products
            // detail summed the unrounded ones.
            if (s.key() == QLatin1String("products-detail"))
                columns.removeAll(QStringLiteral("summa"));
            const QStringList reference = sortedRows(ReferenceStatement(s.key()), from, from.addMonths(1), columns);
            const QStringList ours = sortedRows(s.value(), from, from.addMonths(1), columns);
            // Requires the header and at least two rows, so an empty month cannot pass the
            // comparison.
            QVERIFY2(reference.size() > 2, qPrintable(s.key()));
            QStringList onlyOurs = ours, onlyReference = reference;
            // removeOne removes one match per row, so the differences are multiset differences and
            // a duplicated row on one side is reported.
            for (const QString &r : reference)
                onlyOurs.removeOne(r);
            for (const QString &r : ours)
                onlyReference.removeOne(r);
            QVERIFY2(onlyOurs.isEmpty() && onlyReference.isEmpty(),
                     qPrintable(QStringLiteral("%1: only ours %2; only the reference's %3")
                                    .arg(s.key(), onlyOurs.join(QLatin1String(" / ")), onlyReference.join(QLatin1String(" / ")))));
        }
    }

    void screenRefusesAPeriodThatEndsBeforeItStarts()
    {
        withModal([] { Form18->Open(QDate(2031, 5, 10)); },
                  [&](QWidget *) {
                      // Sets the end equal to the start; since the end day is excluded, the period
                      // is empty and the screen must refuse it.
                      Form18->DTPicker2->setDate(Form18->DTPicker1->date());
                      for (QPushButton *b : {Form18->Button4, Form18->Button6}) {
                          // Cleared before each click so each button must show its own message.
                          messages->clear();
                          QTest::mouseClick(b, Qt::LeftButton);
                          QCOMPARE(messages->texts(),
                                   QStringList{"Конец периода должен быть позже начала: день «по» в период не входит."});
                      }
                      // The refused export writes nothing.
                      QCOMPARE(Form18->Button6->text(), QStringLiteral("Excel (0 из 0)"));
                  });
    }

    void loginLimitsTheReports_data()
    {
        // word is typed into the login; reportsOpen says whether the report buttons are enabled;
        // kindFixed says whether the kind filter is locked.
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("reportsOpen");
        QTest::addColumn<bool>("kindFixed");
        // The first login leaves the reports closed with the kind free.
        QTest::newRow("foreman") << "brovnik" << false << false;
        // The second login leaves the reports closed and fixes the kind to index 1, finished
        // products.
        QTest::newRow("warehouse") << "tumop" << false << true;
        // Only the third login enables the report buttons.
        QTest::newRow("full") << "6352" << true << false;
    }
    void loginLimitsTheReports()
    {
        QFETCH(QString, word);
        QFETCH(bool, reportsOpen);
        QFETCH(bool, kindFixed);
        // Registered before the login click: the handler closes Form1 once a modal window appears.
        whenModal([](QWidget *) { Form1->close(); });
        Form23->Edit1->setText(word);
        QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        for (QPushButton *b : {Form18->Button1, Form18->Button2, Form18->Button4, Form18->Button6})
            QCOMPARE(b->isEnabled(), reportsOpen);
        // Button3 stays enabled under every login row.
        QVERIFY(Form18->Button3->isEnabled());
        QCOMPARE(Form18->RadioGroup1->isEnabled(), !kindFixed);
        if (kindFixed)
            QCOMPARE(Form18->RadioGroup1->itemIndex(), 1);
    }
};

// Expands to the test program's main function for TestReports.
TABEL_TEST_MAIN(TestReports)
#include "test_reports.moc"
