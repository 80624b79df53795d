// The payroll sheet and the works sheet by nomenclature groups: their month
// queries, the grouping grid's footers and the exports' totals.
#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "GroupGrid.h"
#include "Sheets.h"
#include "ScreenFixture.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QJsonObject>
#include "Unit30.h"
#include "Unit31.h"
#include "Unit6.h"
#include "WorksRows.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

// Each test starts from a freshly opened tabel_bare screen set with the same three workers, two
// nomenclature groups and one product. The "(№ n)" numbers in the expected texts therefore follow
// the order of the additions in init.
class TestPayroll : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // These ids are filled anew by init for every test. ivanov and namesake carry the same name,
    // so the sheets can only tell their lines apart by the number after the name.
    int ivanov = 0, namesake = 0, petrov = 0, groupA = 0, groupB = 0, productA = 0, oper = 0;

    // Stores one output row in accounts_dep.smena for productA's operation with quantity 1 and no
    // defect, so the expected sums count each such row as worth its cena. The row falls under
    // groupA, the group productA belongs to; the day goes into both data and vvod.
    void output(int worker, const QDate &day, double money)
    {
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                            "time, vvod, ok) values (:w, :i, :o, :c, 1, 0, :d, 1, 0, 8, :d, 'no')"),
             {{"w", worker}, {"i", productA}, {"o", oper}, {"c", money}, {"d", day}});
    }
    // Saves one works row through SaveWorksRow, keyed by worker, kind, night flag and group. The
    // kind defaults to 7777, the kind the batch export in groupSheetLinesAndTotals asks for. In
    // the sheets below a row's money is hours times price: 2 h at 30 gives 60.
    void works(int worker, int group, const QDate &day, int hours, double price, int kind = 7777, int night = 0)
    {
        WorksRow row;
        row.key = {worker, kind, night, group};
        row.day = day;
        row.hours = hours;
        row.price = price;
        SaveWorksRow(0, row);
    }
    // Runs the payroll sheet's own statement for one month. For each line, in query order, it
    // returns the group, the worker, sum_all and sum_all_12, so comparisons check the ordering as
    // well as the amounts.
    QList<QVariantList> payroll(int month, int year)
    {
        Dataset q(&DataModule6->ADO_DB, QStringLiteral("q"));
        q.setSql(FindSheet(QStringLiteral("payroll"))->sql);
        SetMonth(&q, month, year);
        q.open();
        QList<QVariantList> out;
        for (q.first(); !q.eof(); q.next())
            out << QVariantList{q.text(QStringLiteral("s_nom")), q.text(QStringLiteral("worker")), q.number(QStringLiteral("sum_all")),
                                q.number(QStringLiteral("sum_all_12"))};
        return out;
    }
    // Reads one cell's text from the first sheet of the workbook held by the ExcelLink, addressed
    // by row and column.
    static QString cellText(const ExcelLink &excel, int row, int column)
    {
        return excel.workbook().sheets[0].cells.value({row, column}).text;
    }

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    // The three addWorker calls run in this order so that Иванов, his namesake and Петров show as
    // № 1, № 2 and № 3 in the expected lines.
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->clear();
        ivanov = addWorker(QStringLiteral("Иванов И.И."));
        namesake = addWorker(QStringLiteral("Иванов И.И."));
        petrov = addWorker(QStringLiteral("Петров П.П."));
        groupA = addGroup(QStringLiteral("Верстаки"));
        groupB = addGroup(QStringLiteral("Сейфы"));
        productA = addProduct(QStringLiteral("ВМ-1"), groupA);
        oper = addOperation(productA, QStringLiteral("Сварка"));
    }
    void cleanup() { ScreenFixture::close(); }

    // In December the next-month row falls on 1 January of the following year, so the month's
    // upper bound is also checked across a change of year.
    void payrollCountsEveryRouble_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("March") << 3 << 2031;
        QTest::newRow("December") << 12 << 2031;
    }
    // Expected amounts: Иванов's output 120 plus works of 1 h at 120 gives 240, the namesake has
    // 60, and Петров's Сейфы line is 2 h at 30, which is 60. In every line sum_all_12 is sum_all
    // divided by 1.2 (240 to 200, 60 to 50). The 500 and 700 rows lie just outside the month and
    // must not appear.
    void payrollCountsEveryRouble()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        const QDate day(year, month, 10);
        output(ivanov, day, 120);           // 120.00 stored, 100.00 without the coefficient
        works(ivanov, groupA, day, 1, 120); // equal works money the same day: both count
        output(namesake, day, 60);          // a namesake: a line of his own
        works(petrov, groupB, day, 2, 30);  // a group with works money only
        // Day 10 moved a month on and back 9 days is the 1st of the next month, e.g. 1 January
        // 2032 for the December row.
        output(petrov, day.addMonths(1).addDays(-day.day() + 1), 500); // the next month's first day
        // The last day of the month before, e.g. 28 February 2031 for March.
        output(petrov, QDate(year, month, 1).addDays(-1), 700);        // the month before
        QCOMPARE(payroll(month, year), (QList<QVariantList>{{"Верстаки", "Иванов И.И. (№ 1)", 240.0, 200.0},
                                                            {"Верстаки", "Иванов И.И. (№ 2)", 60.0, 50.0},
                                                            {"Сейфы", "Петров П.П. (№ 3)", 60.0, 50.0}}));
    }

    // Both output rows fall under Верстаки: 120 + 30.5 = 150.50, and 150.5 / 1.2 ≈ 125.42.
    // Петров's works fall under Сейфы at 2 h × 30 = 60, and the export adds both groups to 210.50
    // and 175.42.
    void payrollScreenFootersAndExport()
    {
        const QDate day(2031, 3, 10);
        output(ivanov, day, 120);
        output(petrov, day, 30.5);
        works(petrov, groupB, day, 2, 30);
        // Fixes the date the screens take as today, so the sheet and its export cover March 2031.
        // It is reset to an empty date once the screen is done.
        SetToday(day);
        QTemporaryDir folder; // a folder of its own: no earlier workbook of the name
        // Remembers the export folder setting so it can be put back after the workbook has been
        // read.
        const QByteArray excelDir = qgetenv("TABEL_EXCEL_DIR");
        qputenv("TABEL_EXCEL_DIR", folder.path().toUtf8());
        // N23 opens the modal payroll screen, and the second lambda runs on it while it is shown.
        // Button2 writes the workbook whose path Form30->LastWorkbook keeps.
        withModal([] { Form1->N23->trigger(); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen->windowTitle(), QStringLiteral("Общий табель ЗП (30)"));
                      GroupingModel *g = Form30->DBGridEh1->grouping();
                      // Верстаки: group, two lines, footer; Сейфы: group, one line, footer.
                      QCOMPARE(g->rowCount(), 7);
                      QCOMPARE(g->data(g->index(0, 1)).toString(), QStringLiteral("Верстаки"));
                      QCOMPARE(g->data(g->index(3, 1)).toString(), QStringLiteral("ИТОГО:"));
                      // Footer amounts show a comma decimal and two places, as the grid displays
                      // them.
                      QCOMPARE(g->data(g->index(3, 2)).toString(), QStringLiteral("150,50"));
                      QCOMPARE(g->data(g->index(3, 3)).toString(), QStringLiteral("125,42"));
                      QCOMPARE(g->data(g->index(6, 2)).toString(), QStringLiteral("60,00"));
                      QVERIFY(g->data(g->index(3, 1), Qt::FontRole).value<QFont>().bold());
                      QTest::mouseClick(Form30->Button2, Qt::LeftButton);
                  });
        SetToday(QDate());
        // In the workbook each group gets a heading row, its lines and an ИТОГО row in column B,
        // and the grand total goes in column A after the last group. That gives rows 3 to 6 for
        // Верстаки, 7 to 9 for Сейфы and 10 for both.
        const QJsonObject cells = xlsxCells(Form30->LastWorkbook);
        auto value = [&](const char *c) { return xlsxValue(cells, QString::fromLatin1(c)); };
        QCOMPARE(value("A1").toString(), QStringLiteral("Март 2031"));
        QCOMPARE(value("A3").toString(), QStringLiteral("Верстаки"));
        QCOMPARE(value("B4").toString(), QStringLiteral("Иванов И.И. (№ 1)"));
        QCOMPARE(value("B6").toString(), QStringLiteral("ИТОГО:"));
        QCOMPARE(value("C6").toDouble(), 150.5);
        QCOMPARE(value("D6").toDouble(), 125.42);
        QCOMPARE(value("A7").toString(), QStringLiteral("Сейфы"));
        QCOMPARE(value("C9").toDouble(), 60.0);
        QCOMPARE(value("A10").toString(), QStringLiteral("ИТОГО:"));
        QCOMPARE(value("C10").toDouble(), 210.5);
        QCOMPARE(value("D10").toDouble(), 175.42);
        // The file names itself; amounts show grouped with two decimals; the
        // header stays in view and heads every printed page.
        QCOMPARE(QFileInfo(Form30->LastWorkbook).fileName(), QStringLiteral("Общий табель ЗП 2031-03.xlsx"));
        // The first sheet's own settings, holding its column widths and page setup.
        const QJsonObject sheet = readXlsx(Form30->LastWorkbook).begin()->toObject();
        qputenv("TABEL_EXCEL_DIR", excelDir);
        QCOMPARE(cells.value(QStringLiteral("C6")).toObject().value(QStringLiteral("format")).toString(), QStringLiteral("#,##0.00"));
        QVERIFY(sheet.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble() > 10);
        const QJsonObject page = sheet.value(QStringLiteral("page")).toObject();
        // Freezing at A3 and repeating rows 1 to 2 keep the title and the column headings, the two
        // rows above the data, in view and on every page.
        QCOMPARE(page.value(QStringLiteral("freeze")).toString(), QStringLiteral("A3"));
        QCOMPARE(page.value(QStringLiteral("titleRows")).toString(), QStringLiteral("$1:$2"));
    }

    // May 2031 holds no rows at all, yet the workbook still gets a group footer in row 4 and a
    // grand total in row 5, both with zero amounts. The cell count of 11 pins that nothing else is
    // written.
    void emptyMonthExportsTheTotalsWithZero()
    {
        Dataset q(&DataModule6->ADO_DB, QStringLiteral("q"));
        q.setSql(FindSheet(QStringLiteral("payroll"))->sql);
        SetMonth(&q, 5, 2031);
        q.open();
        ExcelLink excel;
        excel.ExcelOpen(QString());
        DatasetRows lines(&q);
        FillSheetWorkbook(excel, *FindSheet(QStringLiteral("payroll")), lines, q.recordCount(), QStringLiteral("Май 2031"));
        QCOMPARE((QStringList{cellText(excel, 4, 2), cellText(excel, 4, 3), cellText(excel, 4, 4)}),
                 (QStringList{"ИТОГО:", "0", "0"}));
        QCOMPARE((QStringList{cellText(excel, 5, 1), cellText(excel, 5, 3), cellText(excel, 5, 4)}),
                 (QStringList{"ИТОГО:", "0", "0"}));
        QCOMPARE(excel.workbook().sheets[0].cells.size(), 11);
    }

    // Before the refresh the grid reads Верстаки, Иванов, footer, Сейфы, Иванов, Петров, footer,
    // so row 5 is Петров. The namesake's new Сейфы row adds a line ahead of him and moves him to
    // row 6, where the current index must follow him.
    void groupSheetRefreshKeepsTheLine()
    {
        works(ivanov, groupA, QDate(2031, 3, 3), 2, 150);
        works(ivanov, groupB, QDate(2031, 3, 4), 4, 150);
        works(petrov, groupB, QDate(2031, 3, 5), 2, 300);
        SetToday(QDate(2031, 3, 20));
        withModal([] { Form1->N22->trigger(); },
                  [&](QWidget *) {
                      GroupingModel *g = Form31->DBGridEh1->grouping();
                      Form31->DBGridEh1->setCurrentIndex(g->index(5, 2)); // Сейфы: Петров
                      // Another copy adds a line before it; "Обновить" keeps Петров's line current.
                      works(namesake, groupB, QDate(2031, 3, 6), 1, 100);
                      // Button5 is the refresh; the column, 2, must stay as well as the line.
                      QTest::mouseClick(Form31->Button5, Qt::LeftButton);
                      const QModelIndex at = Form31->DBGridEh1->currentIndex();
                      QCOMPARE((QList<int>{at.row(), at.column()}), (QList<int>{6, 2}));
                      QCOMPARE(g->data(g->index(6, 1)).toString(), QStringLiteral("Петров П.П. (№ 3)"));
                  });
        SetToday(QDate());
    }

    // Column 34 holds a line's money and column 36 the money per hour. Петров has 2 h at 150 and 2
    // h at 300 of day works, 900 over 4 h, so both his lines show 225. Иванов's lines give 150
    // each: 300 / 2 at night and 600 / 4 by day.
    void groupSheetLinesAndTotals()
    {
        // Night works in one group and day works in another: two lines under their groups;
        // day works in both groups: the same money per hour on both lines.
        works(ivanov, groupA, QDate(2031, 3, 3), 2, 150, 7777, 1);
        works(ivanov, groupB, QDate(2031, 3, 4), 4, 150, 7777, 0);
        works(petrov, groupA, QDate(2031, 3, 3), 2, 150, 7777, 0);
        works(petrov, groupB, QDate(2031, 3, 5), 2, 300, 7777, 0);
        SetToday(QDate(2031, 3, 20));
        withModal([] { Form1->N22->trigger(); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen->windowTitle(), QStringLiteral("Табель по ном. гр. хоз. работы (31)"));
                      GroupingModel *g = Form31->DBGridEh1->grouping();
                      QStringList lines;
                      for (int r = 0; r < g->rowCount(); ++r)
                          lines << QStringList{g->data(g->index(r, 1)).toString(), g->data(g->index(r, 2)).toString(),
                                               g->data(g->index(r, 34)).toString(), g->data(g->index(r, 36)).toString()}
                                       .join(QLatin1Char('|'));
                      QCOMPARE(lines, (QStringList{"Верстаки|||", "Иванов И.И. (№ 1)|ноч.|300,00|150,00",
                                                   "Петров П.П. (№ 3)|дн.|300,00|225,00", "ИТОГО:||600,00|",
                                                   "Сейфы|||", "Иванов И.И. (№ 1)|дн.|600,00|150,00",
                                                   "Петров П.П. (№ 3)|дн.|600,00|225,00", "ИТОГО:||1 200,00|"}));
                      QTest::mouseClick(Form31->Button2, Qt::LeftButton);
                  });
        SetToday(QDate());
        // The export repeats the grid's layout: a group row, the lines, and ИТОГО in column B. A
        // grand ИТОГО in column A of row 11 adds 600 and 1200 to 1800.
        const QJsonObject cells = xlsxCells(Form31->LastWorkbook);
        auto value = [&](const char *c) { return xlsxValue(cells, QString::fromLatin1(c)); };
        QCOMPARE(value("A2").toString(), QStringLiteral("ХОЗ. РАБОТЫ"));
        QCOMPARE(value("A3").toString(), QStringLiteral("Верстаки"));
        QCOMPARE(value("B6").toString(), QStringLiteral("ИТОГО:"));
        QCOMPARE(value("AJ6").toDouble(), 600.0); // the group's total equals its footer
        QCOMPARE(value("AJ10").toDouble(), 1200.0);
        QCOMPARE(value("A11").toString(), QStringLiteral("ИТОГО:"));
        QCOMPARE(value("AJ11").toDouble(), 1800.0);
        QCOMPARE(value("F4").toInt(), 2); // Иванов's night hours on the 3rd

        // The batch command writes the screen's workbook.
        QTemporaryDir dir;
        const QString batchFile = dir.filePath(QStringLiteral("groups.xlsx"));
        // Exports kind 7777 for March 2031 without the screen. The "строк 4" in its output counts
        // only worker lines, two per group, not group or footer rows.
        const BatchRun run = runBatch({"export", "group-sheet", "--kind", "7777", "2031-03", "-o", batchFile});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("Выгружено за Март 2031: строк 4, файл %1\n").arg(batchFile));
        // The batch workbook must match the screen's workbook cell for cell.
        QCOMPARE(xlsxCells(batchFile), cells);
    }
};

TABEL_TEST_MAIN(TestPayroll)
#include "test_payroll.moc"
