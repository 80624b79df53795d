// The shift time sheet: the month's rebuild from the output rows, its screen,
// its print layout, its export, and the batch command that runs them.
#include "DataGrid.h"
#include "DatePicker.h"
#include "DbError.h"
#include "Dataset.h"
#include "ReportPreview.h"
#include "Screens.h"
#include "ShiftSheet.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit15.h"
#include "Unit19.h"
#include "Unit6.h"
#include "Locks.h"
#include "TimeSheetRows.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {
using Cells = QList<QVariant>; // d1..d31
using SheetRows = QMap<QPair<int, int>, Cells>; // (worker, shift) -> days
} // namespace

// Every test runs on a database reopened from tabel_bare by init, seeded with three workers, one
// product and one operation on it; the helpers below insert output rows and read the month's sheet
// back as plain values, so the rebuild can be checked against a loop written here.
class TestTimesheets : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // Worker ids in the order added by init, so workers[0], [1] and [2] are Антонов, Борисов and
    // Волков; cleared each init so no id from an earlier test's database is kept.
    QList<int> workers;
    // Set by init and stamped on every row output() inserts, so output() is only meaningful after
    // init has run.
    int product = 0, oper = 0;

    // Inserts one output row for the worker, day and shift with a fixed price of 10, quantity 5,
    // no rejects and the entry date equal to the work day; a null QVariant for hours stores a row
    // with no time, which the rebuild must count as 0.
    void output(int worker, const QDate &day, int shift, const QVariant &hours)
    {
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                            "time, vvod, ok) values (:w, :i, :o, 10, 5, 0, :d, :s, 0, :t, :d, 'no')"),
             {{"w", worker}, {"i", product}, {"o", oper}, {"d", day}, {"s", shift}, {"t", hours}});
    }
    // The month's shift rows as the time sheet holds them.
    SheetRows sheet(int month, int year)
    {
        // Builds "d1,...,d31" once, so the select returns w_id, smena and exactly 31 day cells,
        // which r.mid(2) keeps.
        QStringList days;
        for (int d = 1; d <= 31; ++d)
            days << QStringLiteral("d%1").arg(d);
        SheetRows out;
        // smena > 0 leaves out works rows (smena 0); those are watched separately through
        // worksRowsChecksum, since the rebuild must not touch them.
        for (const QVariantList &r : rows(QStringLiteral("select w_id, smena, %1 from accounts_dep.h_tabel where smena > 0 "
                                                         "and month = :m and year = :y")
                                              .arg(days.join(QLatin1Char(','))),
                                          {{"m", month}, {"y", year}}))
            out.insert({r[0].toInt(), r[1].toInt()}, r.mid(2));
        return out;
    }
    // The day-by-day rebuild, written once here as the reference: for every
    // day, each worker's and shift's sum of hours (rows without hours count 0).
    SheetRows referenceRebuild(int month, int year)
    {
        // Keyed like sheet(), (worker, shift), so the two maps compare key by key.
        SheetRows out;
        const QDate first(year, month, 1);
        // Only the month's real days are queried, so in a 30-day month d31 stays null in every
        // row.
        for (int i = 1; i <= first.daysInMonth(); ++i) {
            // One grouped query per day; rows outside the month are never asked for, so output on
            // the neighbouring days cannot leak in.
            for (const QVariantList &r : rows(QStringLiteral("select smena, w_id, sum(time) as tim from accounts_dep.smena "
                                                             "where data=:data group by smena,w_id;"),
                                              {{"data", QDate(year, month, i)}})) {
                // The query returns smena first, so the key is built as (r[1], r[0]) to match
                // (worker, shift).
                Cells &cells = out[{r[1].toInt(), r[0].toInt()}];
                // A worker and shift get 31 null cells the first time they appear; days without a
                // row stay null, distinct from a day whose rows have no hours.
                if (cells.isEmpty())
                    cells = Cells(31);
                // A null sum means every row that day had no hours and becomes 0; e.g. rows of 5
                // and 6 hours on one day give 11.
                cells[i - 1] = r[2].isNull() ? 0 : r[2].toInt();
            }
        }
        return out;
    }
    // Keys are compared in QMap order first, then every day; null and non-null differ, so a day
    // without rows never equals a day of 0 hours, while set values are compared as ints whatever
    // type the driver returned.
    static bool sameSheets(const SheetRows &a, const SheetRows &b)
    {
        if (a.keys() != b.keys())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it)
            for (int d = 0; d < 31; ++d) {
                // value(d) on a missing key or short list yields an invalid QVariant, which counts
                // as null here.
                const QVariant x = it.value().value(d), y = b.value(it.key()).value(d);
                if (x.isNull() != y.isNull() || (!x.isNull() && x.toInt() != y.toInt()))
                    return false;
            }
        return true;
    }
    // Folds the id, d1 and d30 of every works row into one number, 0 when there are none; a works
    // row with id N, d1 4 and d30 6 adds 7N + 10, so deleting, re-adding under a new id or editing
    // one changes the total.
    int worksRowsChecksum()
    {
        return scalar(QStringLiteral("select coalesce(sum(id * 7 + coalesce(d1, 0) + coalesce(d30, 0)), 0) from "
                                     "accounts_dep.h_tabel where smena = 0"))
            .toInt();
    }

private slots:
    // Started once per run; the returned recorder collects message boxes across tests and is
    // cleared in init.
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        // Each test starts on a fresh copy of the bare database, so rows from earlier tests never
        // reach the sheet.
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->clear();
        workers.clear();
        for (const QString &fio : {QStringLiteral("Антонов А.А."), QStringLiteral("Борисов Б.Б."), QStringLiteral("Волков В.В.")})
            workers << addWorker(fio);
        // Takes the first classifier item as the product's item, so the bare database must hold at
        // least one.
        product = addProduct(QStringLiteral("ШМ-1"), idOf(QStringLiteral("select min(id) from cmn_classifier.item")));
        oper = addOperation(product, QStringLiteral("Сварка"));
    }
    void cleanup()
    {
        ScreenFixture::close();
    }

    // ---------------------------------------------------------------- rebuild

    void rebuildMatchesTheDayByDayLoop_data()
    {
        // Four months with different lengths and one whose next month is in the next year, to
        // catch off-by-one ends.
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        // Thirty-one days: d31 is filled.
        QTest::newRow("31 days") << 3 << 2031;
        QTest::newRow("30 days") << 4 << 2031;
        // Twenty-nine days; d30 and d31 must stay empty.
        QTest::newRow("February of a leap year") << 2 << 2032;
        // The day after its last falls in January of the next year.
        QTest::newRow("December") << 12 << 2031;
    }
    // Seeds a month with doubled shifts, overtime, rows without hours and rows just outside the
    // month, then checks that RebuildShifts gives what referenceRebuild gives, drops stale rows,
    // keeps works rows and changes nothing when run again.
    void rebuildMatchesTheDayByDayLoop()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        // Used with last to put rows on the month's edges and one day past each edge.
        const QDate first(year, month, 1);
        const QDate last(year, month, first.daysInMonth());
        const int a = workers[0], b = workers[1], c = workers[2];
        // Worker a's shift 1 on the first day: 8 hours.
        output(a, first, 1, 8);
        output(a, first, 2, 3);          // two shifts on one day: two rows
        output(a, first.addDays(4), 1, 5);
        output(a, first.addDays(4), 1, 6); // overtime in the day: 11
        output(b, first.addDays(9), 4, 4);  // overtime shift
        output(b, first.addDays(10), 1, QVariant()); // no hours: 0
        output(c, last, 3, 8);
        // For March this is 28 February, for December it is 30 November; either way outside the
        // month and left out of both sheets.
        output(c, first.addDays(-1), 1, 8); // the months around are not this month's
        output(c, last.addDays(1), 1, 8);
        // A worker without a personnel code is rebuilt all the same.
        exec(QStringLiteral("update cmn_contractor.person set s_code = null where id = :c"), {{"c", c}});
        // Left over from before: a worker's row that no output supports any more, and a works row.
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d2) values (:w, 2, :m, :y, 7)"),
             {{"w", b}, {"m", month}, {"y", year}});
        // A works row (smena 0) for worker a, written before the rebuild; the rebuild must keep it
        // exactly as written.
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, i_type, i_night, id_nom, d1, d30) "
                            "values (:w, 0, :m, :y, 7777, 0, 1, 4, 6)"),
             {{"w", a}, {"m", month}, {"y", year}});
        // Taken before the rebuild so that the comparison at the end shows the works rows came
        // through it unchanged.
        const int works = worksRowsChecksum();
        // Computed from the output rows alone, before the rebuild touches h_tabel.
        const SheetRows expected = referenceRebuild(month, year);
        // Five keys: (a,1), (a,2), (b,1), (b,4) and (c,3); the stale (b,2) sheet row is absent
        // here, so the equality below needs the rebuild to remove it.
        QCOMPARE(expected.size(), 5);
        // Worker c's missing personnel code must not drop his row.
        RebuildShifts(month, year);
        const SheetRows once = sheet(month, year);
        QVERIFY(sameSheets(once, expected));
        // Index 4 is the fifth day: rows of 5 and 6 hours sum to 11.
        QCOMPARE(once.value({a, 1}).value(4).toInt(), 11);
        // Index 10 is the eleventh day, whose only row has no hours: the cell is 0, not null.
        QCOMPARE(once.value({b, 1}).value(10), QVariant(0));
        // On the tenth day worker b worked shift 4 only, so his shift-1 row stays null there.
        QVERIFY(once.value({b, 1}).value(9).isNull());
        // The last day sits at index daysInMonth - 1, e.g. 29 in April.
        QCOMPARE(once.value({c, 3}).value(first.daysInMonth() - 1).toInt(), 8);
        // A second rebuild over the same rows must give the same sheet.
        RebuildShifts(month, year);
        QVERIFY(sameSheets(sheet(month, year), once));
        QCOMPARE(worksRowsChecksum(), works);
    }

    // Another session holds the month's locks while it saves; the rebuild started meanwhile must
    // wait and then keep the saved hours.
    void rebuildWaitsForASaveOfTheMonth()
    {
        // Another copy saves a worker's row of the month and writes his sheet
        // row while the rebuild starts: the rebuild waits, keeps those hours,
        // and does not fail on the sheet row the save wrote.
        const QDate day(2031, 3, 12);
        const int w = workers[1];
        // Gives worker w a line of the rebuild's own on 11 March, beside the one the other session
        // writes.
        output(w, day.addDays(-1), 1, 4); // the rebuild will write his line too
        // The other session takes the month lock and the shift-day lock with the same SQL the
        // program builds, inserts a 7-hour output row for 12 March and a sheet row with d12 = 7,
        // prints "saving" and sleeps a second before committing, so its locks are held while the
        // rebuild starts.
        OtherCopy other(QStringLiteral("begin;\n%1;\n%2;\ninsert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, "
                                       "brak, data, smena, color, time, vvod, ok) values (%3, %4, %5, 10, 5, 0, '%6', 1, 0, "
                                       "7, '%6', 'no');\ninsert into accounts_dep.h_tabel (w_id, smena, month, year, d12) "
                                       "values (%3, 1, 3, 2031, 7);\n\\echo saving\nselect pg_sleep(1);\ncommit;\n")
                            .arg(MonthLockSql(3, 2031, false))
                            .arg(ShiftDayLockSql(w, 1, day))
                            .arg(w)
                            .arg(product)
                            .arg(oper)
                            .arg(day.toString(Qt::ISODate)));
        // Waiting for "saving" makes sure the locks are taken before RebuildShifts runs; otherwise
        // the rebuild could finish first and the test would prove nothing.
        QVERIFY(other.waitFor(QStringLiteral("saving")));
        RebuildShifts(3, 2031);
        // The other session has ended by the time the rebuild returns.
        QVERIFY(other.finished());
        const SheetRows rebuilt = sheet(3, 2031);
        // The sheet row the save wrote and the one the rebuild builds for (w, 1) end up as one
        // row, neither duplicated nor rejected.
        QCOMPARE(rebuilt.size(), 1);
        // Index 10 is 11 March: the 4 hours seeded before the save.
        QCOMPARE(rebuilt.value({w, 1}).value(10).toInt(), 4);
        // Index 11 is 12 March: the 7 hours from the other session's committed row.
        QCOMPARE(rebuilt.value({w, 1}).value(11).toInt(), 7);
    }

    void failedRebuildLeavesTheMonth()
    {
        // One rebuilt month serves as the state that must survive the failed rebuild.
        output(workers[0], QDate(2031, 3, 2), 1, 8);
        RebuildShifts(3, 2031);
        const SheetRows before = sheet(3, 2031);
        // A new row means any rebuild that got through would change the sheet.
        output(workers[0], QDate(2031, 3, 3), 1, 5);
        // A trigger that raises on every insert into h_tabel makes the rebuild fail while writing
        // its rows.
        exec(QStringLiteral("create function accounts_dep.refuse() returns trigger language plpgsql as "
                            "$$ begin raise exception 'sheet locked'; end $$; create trigger refuse before insert on "
                            "accounts_dep.h_tabel for each row execute function accounts_dep.refuse()"));
        // The failure reaches the caller as a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, RebuildShifts(3, 2031));
        // The month is exactly as before the failed call: nothing the rebuild did up to the
        // failing insert is kept.
        QVERIFY(sameSheets(sheet(3, 2031), before));
    }

    // ---------------------------------------------------------------- screen

    void screenShowsTheRegisterMonth()
    {
        // Two days of shift 1 for the first worker: 8 and 9 hours, 17 in all.
        output(workers[0], QDate(2031, 4, 1), 1, 8);
        output(workers[0], QDate(2031, 4, 2), 1, 9);
        // A shift-2 row with 0 hours on 5 April.
        output(workers[1], QDate(2031, 4, 5), 2, 0);
        RebuildShifts(4, 2031);
        // The register's date picks the month the screen opens on.
        Form1->DateT->setDate(QDate(2031, 4, 15));
        // withModal triggers the menu action and runs the checks while the modal screen is up.
        withModal([] { Form1->N13->trigger(); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen, static_cast<QWidget *>(Form19));
                      QCOMPARE(screen->windowTitle(), QStringLiteral("Табель по времени"));
                      QCOMPARE(Form19->PageControl1->count(), 3);
                      QCOMPARE(Form19->ComboBox1->currentText(), QStringLiteral("Апрель"));
                      QCOMPARE(Form19->ComboBox2->currentText(), QStringLiteral("2031"));
                      // The year box begins at 1900.
                      QCOMPARE(Form19->ComboBox2->itemText(0), QStringLiteral("1900"));
                      QAbstractItemModel *m = Form19->DBGrid1->model();
                      // Name column, 31 day columns and the total column.
                      QCOMPARE(m->columnCount(), 33);
                      // The first grid holds only the first worker's shift-1 line.
                      QCOMPARE(m->rowCount(), 1);
                      QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("Антонов А.А. (№ 1)"));
                      QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("8"));
                      QVERIFY(m->data(m->index(0, 1), Qt::FontRole).value<QFont>().bold());
                      // The second day's cell carries this background.
                      QCOMPARE(m->data(m->index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
                      // Column 32 is the total: 8 + 9 = 17.
                      QCOMPARE(m->data(m->index(0, 32)).toString(), QStringLiteral("17"));
                      // 5 and 6 April 2031 are a Saturday and a Sunday; April has no 31st.
                      QCOMPARE(m->headerData(5, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
                      // Column 31 is greyed because April has no 31st.
                      QCOMPARE(m->headerData(31, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                               QColor(192, 192, 192));
                      // A weekday's header has no foreground set.
                      QVERIFY(!m->headerData(1, Qt::Horizontal, Qt::ForegroundRole).isValid());
                      QAbstractItemModel *m2 = Form19->DBGrid2->model();
                      // The second grid also has one line, and its fifth-day cell (a Saturday) is
                      // red.
                      QCOMPARE(m2->rowCount(), 1);
                      QCOMPARE(m2->data(m2->index(0, 5), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
                      // Another month through the boxes, then the rebuild of it.
                      output(workers[2], QDate(2031, 3, 4), 3, 6);
                      // Index 2 of the month box picks the month named March in the messages
                      // below.
                      Form19->ComboBox1->setCurrentIndex(2);
                      // The change handler is called directly after setting the index.
                      Form19->ComboBox1Change();
                      // March has not been rebuilt yet, so its grid is empty.
                      QCOMPARE(Form19->DBGrid3->model()->rowCount(), 0);
                      // Button1 starts the rebuild; its question and its result are the two
                      // messages checked after the screen closes.
                      QTest::mouseClick(Form19->Button1, Qt::LeftButton);
                      // The progress bar is hidden again once the rebuild is done.
                      QVERIFY(!Form19->PB->isVisible());
                      QCOMPARE(Form19->DBGrid3->model()->rowCount(), 1);
                      // Column 4 is 4 March: the 6 hours just added for the third worker.
                      QCOMPARE(Form19->DBGrid3->model()->data(Form19->DBGrid3->model()->index(0, 4)).toString(),
                               QStringLiteral("6"));
                  });
        // The dataset is closed after the screen shuts.
        QVERIFY(!DataModule6->H_Tabel_1->active());
        // The rebuild asked first, naming the month, and said what it did.
        QCOMPARE(messages->texts().size(), 2);
        QVERIFY(messages->texts()[0].startsWith(QStringLiteral("Перестроить: Табель по сменам за Март 2031?")));
        QCOMPARE(messages->texts()[1], QStringLiteral("Табель по сменам за Март 2031 перестроен: строк 1."));
    }

    // The year box holds every year the register's date picker takes, so its
    // month opens and rebuilds: before 2007 too.
    void yearBoxReachesTheRegisterYear_data()
    {
        // Two register dates: one in 2005 and one in 2031.
        QTest::addColumn<QDate>("day");
        QTest::newRow("2005") << QDate(2005, 3, 15);
        QTest::newRow("2031") << QDate(2031, 5, 20);
    }
    void yearBoxReachesTheRegisterYear()
    {
        QFETCH(QDate, day);
        // A row on that very day, so the rebuild has a line to write.
        output(workers[0], day, 1, 8);
        Form1->DateT->setDate(day);
        withModal([] { Form1->N13->trigger(); },
                  [&](QWidget *) {
                      // The year box shows the register's year even when it is before 2007.
                      QCOMPARE(Form19->ComboBox2->currentText(), QString::number(day.year()));
                      QTest::mouseClick(Form19->Button1, Qt::LeftButton);
                  });
        // The question names the register's month as MonthTitle spells it.
        QVERIFY2(messages->texts().value(0).startsWith(
                     QStringLiteral("Перестроить: Табель по сменам за %1?").arg(MonthTitle(day.month(), day.year()))),
                 qPrintable(messages->texts().join(QLatin1Char('\n'))));
        // The rebuild ran for that month and wrote the worker's line.
        QCOMPARE(sheet(day.month(), day.year()).size(), 1);
    }

    void screenPrintsAndExports()
    {
        // One day of the first worker, rebuilt before the screen opens.
        output(workers[0], QDate(2031, 3, 2), 1, 8);
        RebuildShifts(3, 2031);
        Form1->DateT->setDate(QDate(2031, 3, 2));
        withModal([] { Form1->N13->trigger(); },
                  [&](QWidget *) {
                      // Button6 must open the print preview as a ReportPreview in its own modal
                      // window.
                      withModal([] { QTest::mouseClick(Form19->Button6, Qt::LeftButton); },
                                [](QWidget *preview) { QVERIFY(qobject_cast<ReportPreview *>(preview)); });
                      // Button2 writes the workbook; its caption then counts the sheets done.
                      QTest::mouseClick(Form19->Button2, Qt::LeftButton);
                      QCOMPARE(Form19->Button2->text(), QStringLiteral("Excel (1 из 1)"));
                  });
        // Neither printing nor exporting may show any message.
        QVERIFY(messages->entries.isEmpty());
        // Reads back the workbook the screen wrote.
        const QJsonObject cells = xlsxCells(Form19->Excel.fileName());
        QCOMPARE(xlsxValue(cells, QStringLiteral("A1")).toString(), QStringLiteral("Март 2031"));
        QCOMPARE(xlsxValue(cells, QStringLiteral("A3")).toString(), QStringLiteral("Антонов А.А. (№ 1)"));
        // A is the name, B day 1, so C3 is the first worker's 2 March: 8.
        QCOMPARE(xlsxValue(cells, QStringLiteral("C3")).toInt(), 8);
    }

    // ---------------------------------------------------------------- print

    void printLaysOutTheMonth()
    {
        // 45 workers with hours on working days, the first also on a works row: two pages.
        exec(QStringLiteral("insert into accounts_dep.person (fio) select 'Работник ' || lpad(g::text, 2, '0') from "
                            "generate_series(1, 42) g"));
        // Every person, the three from init and the 42 added, works shift 1 on 2, 3 and 9 March.
        for (const QVariantList &r : rows(QStringLiteral("select id from accounts_dep.person")))
            for (int d : {2, 3, 9})
                output(r[0].toInt(), QDate(2031, 3, d), 1, 8);
        // Three more hours on shift 4 for the first worker on 2 March, so his day 2 is 8 + 3 = 11.
        output(workers[0], QDate(2031, 3, 2), 4, 3);
        RebuildShifts(3, 2031);
        // A works row added after the rebuild, 5 hours on 4 March, which the print must merge into
        // his line.
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, i_type, i_night, id_nom, d4) "
                            "values (:w, 0, 3, 2031, 7777, 0, 1, 5)"),
             {{"w", workers[0]}});
        // SetMonth must come before Prepare, which lays out pages for that month.
        Form15->SetMonth(3, 2031);
        // The 45 lines with header and footer need two pages.
        const QList<ReportPage> pages = Form15->Prepare();
        QCOMPARE(pages.size(), 2);
        for (int p = 0; p < pages.size(); ++p) {
            const ReportItem *title = pages[p].find(QStringLiteral("Март 2031 г."));
            QVERIFY(title);
            // Each page's title starts at the left margin of 10.
            QCOMPARE(title->rect.left(), 10.0);
            QVERIFY(title->font.bold());
            // Day 31's header lies 254.3 right of the margin.
            QCOMPARE(pages[p].find(QStringLiteral("31"))->rect.left(), 10.0 + 254.3);
            QCOMPARE(pages[p].find(QStringLiteral("Итого"))->rect.left(), 10.0 + 264.6);
            // Each page ends with its own number, 1 and 2.
            QCOMPARE(pages[p].texts().last(), QString::number(p + 1)); // the page number
        }
        // The first worker's line: his shifts and his works row in one line.
        const QStringList texts = pages[0].texts();
        const int at = texts.indexOf(QStringLiteral("Антонов А.А. (№ 1)"));
        QVERIFY(at > 0);
        // Days 2, 3, 4 and 9 give 11, 8, 5 and 8, and the total is 11 + 8 + 5 + 8 = 32; empty days
        // add no text between them.
        QCOMPARE(texts.mid(at, 6), (QStringList{"Антонов А.А. (№ 1)", "11", "8", "5", "8", "32"}));
        const ReportItem *name = pages[0].find(QStringLiteral("Антонов А.А. (№ 1)"));
        // The name column is 80.4 wide.
        QCOMPARE(name->rect.width(), 80.4);
        // The last person is on the second page.
        QCOMPARE(pages[1].texts().contains(QStringLiteral("Работник 42 (№ 45)")), true);
    }

    void emptyMonthPrintsTheHeaderOnly()
    {
        // With no rows in June, the sheet still prints its header.
        Form15->SetMonth(6, 2031);
        // One name for the sheet, on paper as in its workbook.
        QCOMPARE(Form15->FileName(), QStringLiteral("Табель по времени 2031-06.pdf"));
        const QList<ReportPage> pages = Form15->Prepare();
        // One page only: title, day numbers 1 to 31, the total header and the page number 1,
        // nothing else.
        QCOMPARE(pages.size(), 1);
        QStringList expected{QStringLiteral("Июнь 2031 г.")};
        for (int d = 1; d <= 31; ++d)
            expected << QString::number(d);
        expected << QStringLiteral("Итого") << QStringLiteral("1");
        QCOMPARE(pages[0].texts(), expected);
    }

    // ---------------------------------------------------------------- batch command

    void batchCommands()
    {
        // Two workers on two days and shifts, for the rebuild, print and export commands.
        output(workers[0], QDate(2031, 3, 2), 1, 8);
        output(workers[1], QDate(2031, 3, 3), 2, 10);
        // rebuild-shifts takes the month as YYYY-MM and reports on standard output.
        BatchRun run = runBatch({"rebuild-shifts", "2031-03"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("Табель по сменам за Март 2031 перестроен.\n"));
        // One line per worker and shift: two.
        QCOMPARE(sheet(3, 2031).size(), 2);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("month.pdf"));
        // print writes the PDF given after -o.
        run = runBatch({"print", "shift-sheet", "2031-03", "-o", pdf});
        QCOMPARE(run.code, 0);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Март 2031 г.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Антонов А.А.")));
        QVERIFY(text.contains(QStringLiteral("Борисов Б.Б.")));

        const QString xlsx = dir.filePath(QStringLiteral("month.xlsx"));
        // export writes the same month as a workbook.
        run = runBatch({"export", "shift-sheet", "2031-03", "-o", xlsx});
        QCOMPARE(run.code, 0);
        const QJsonObject cells = xlsxCells(xlsx);
        auto value = [&](const char *cell) { return xlsxValue(cells, QString::fromLatin1(cell)); };
        QCOMPARE(value("A1").toString(), QStringLiteral("Март 2031"));
        // Row 2 is the header: A the name, B to AF days 1 to 31, AG the total.
        QCOMPARE(value("A2").toString(), QStringLiteral("Фамилия И.О."));
        QCOMPARE(value("B2").toInt(), 1);
        QCOMPARE(value("AF2").toInt(), 31);
        QCOMPARE(value("AG2").toString(), QStringLiteral("Итого"));
        QCOMPARE(value("A3").toString(), QStringLiteral("Антонов А.А. (№ 1)"));
        QCOMPARE(value("C3").toInt(), 8);
        // Cells of days without hours are not written at all.
        QVERIFY(!cells.contains(QStringLiteral("B3"))); // a day without hours stays empty
        QCOMPARE(value("AG3").toInt(), 8);
        // The second worker's 3 March lies in column D of row 4.
        QCOMPARE(value("D4").toInt(), 10);
        QCOMPARE(value("AG4").toInt(), 10);
    }

    // Each row gives arguments, the expected exit code and the first line of the error output.
    void batchRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("firstLine");
        // 13 is no month; usage errors end with code 2.
        QTest::newRow("wrong month") << QStringList{"rebuild-shifts", "2031-13"} << 2
                                     << "Неверный месяц «2031-13»: нужен ГГГГ-ММ, например 2026-03.";
        QTest::newRow("month without its year") << QStringList{"rebuild-shifts", "03"} << 2
                                                << "Неверный месяц «03»: нужен ГГГГ-ММ, например 2026-03.";
        QTest::newRow("unknown command") << QStringList{"rebuild-everything", "2031-03"} << 2
                                         << "Неизвестная команда: rebuild-everything 2031-03";
        QTest::newRow("no file") << QStringList{"print", "shift-sheet", "2031-03"} << 2 << "Укажите файл: -o файл.pdf";
        // A server that cannot be reached ends with code 1, not the usage code 2.
        QTest::newRow("unreachable server") << QStringList{"-s", "/nonexistent", "rebuild-shifts", "2031-03"} << 1
                                            << "Нет подключения к базе данных: Нет связи с базой данных.";
        // The year must lie from 1900 to 9998, so 0000 is refused before any date is built.
        QTest::newRow("year 0") << QStringList{"rebuild-shifts", "0000-01"} << 2
                                << "Неверный месяц «0000-01»: год должен быть от 1900 до 9998.";
        // Its next month would be in the year 10000, which no date can say.
        QTest::newRow("December 9999") << QStringList{"print", "shift-sheet", "9999-12", "-o", "x.pdf"} << 2
                                       << "Неверный месяц «9999-12»: год должен быть от 1900 до 9998.";
        // --to is exclusive, so ending on the first day leaves an empty period.
        QTest::newRow("period ending where it starts")
            << QStringList{"report", "workers", "--from", "2031-03-01", "--to", "2031-03-01", "-o", "x.pdf"} << 2
            << "Конец периода (--to) должен быть позже начала (--from): конец не входит в период.";
        QTest::newRow("period ending before it starts")
            << QStringList{"export", "products-report", "--from", "2031-04-01", "--to", "2031-03-01", "-o", "x.xlsx"} << 2
            << "Конец периода (--to) должен быть позже начала (--from): конец не входит в период.";
        // 2031 is no leap year, so it has no 29 February.
        QTest::newRow("a day no calendar has")
            << QStringList{"report", "products", "--from", "2031-02-29", "--to", "2031-03-01", "-o", "x.pdf"} << 2
            << "Нет такой даты: --from «2031-02-29».";
        // A date followed by more text is refused, not cut short.
        QTest::newRow("a day with more after it")
            << QStringList{"report", "workers", "--from", "2031-03-01xyz", "--to", "2031-04-01", "-o", "x.pdf"} << 2
            << "Укажите период: --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД (конец не входит); --from «2031-03-01xyz» так не записан.";
        // Each command takes only its own options and words.
        QTest::newRow("a month command without its month") << QStringList{"rebuild-shifts"} << 2
                                                           << "Укажите месяц: ГГГГ-ММ, например 2026-03.";
        // rebuild-works takes one month; the second word is reported as extra.
        QTest::newRow("a word too many") << QStringList{"rebuild-works", "2031-03", "2031-04"} << 2
                                         << "Лишнее в вызове: 2031-04";
        // --mode is taken by piece-sheet, not by rebuild-shifts.
        QTest::newRow("another command's option") << QStringList{"rebuild-shifts", "--mode", "9", "2031-03"} << 2
                                                  << "Неизвестный ключ: --mode";
        // -o as the last word has no value after it.
        QTest::newRow("an option without its value") << QStringList{"check", "2031-03", "-o"} << 2
                                                     << "После -o нужно значение.";
        // A report over a period takes no month word as well.
        QTest::newRow("a period with a month word") << QStringList{"report", "workers", "2031-03", "--from", "2031-03-01",
                                                                  "--to", "2031-04-01", "-o", "x.pdf"}
                                                   << 2 << "Лишнее в вызове: 2031-03";
        // With no --from at all the message quotes it as empty.
        QTest::newRow("no period") << QStringList{"report", "workers", "-o", "x.pdf"} << 2
                                   << "Укажите период: --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД (конец не входит); --from «» так не "
                                      "записан.";
    }

    // On a nearly full disk a workbook is written whole or not at all, at
    // every free space from none to more than it needs: never a file whose
    // sheet stops short though its zip reads, reported as done.
    void workbooksOnANearlyFullDisk_data()
    {
        // The shift sheet, and the piece-rate sheet with its --mode option.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("shift sheet") << QStringList{"export", "shift-sheet", "2031-02"};
        // --mode 9 is passed as the piece-sheet command takes it.
        QTest::newRow("piece-rate sheet") << QStringList{"export", "piece-sheet", "--mode", "9", "2031-02"};
    }
    void workbooksOnANearlyFullDisk()
    {
        QFETCH(QStringList, args);
        // Sixty more people, so the workbook is large enough to hit the small disk's limit.
        exec(QStringLiteral("insert into accounts_dep.person (fio) select 'Работник ' || lpad(g::text, 2, '0') from "
                            "generate_series(1, 60) g"));
        // Every person gets 8 hours on shift 1 on each day from 1 to 28 February.
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                            "vvod, ok) select p.id, :i, :o, 10, 1, 0, d::date, 1, 0, 8, d::date, 'ok' from accounts_dep.person p, "
                            "generate_series(date '2031-02-01', date '2031-02-28', interval '1 day') d"),
             {{"i", product}, {"o", oper}});
        // Rebuilt before the export loop, so each run exports the same month.
        RebuildShifts(2, 2031);
        int whole = 0, refused = 0;
        // Free space from 0 to 160 KiB in steps of 8: 21 runs.
        for (int free = 0; free <= 160; free += 8) {
            // Each run gets its own small disk holding a filler and a target file with old
            // content; the result gives the run, the files left on it and the target's bytes
            // afterwards.
            const SmallDiskRun small = runBatchOnSmallDisk(args, QStringLiteral("sheet.xlsx"), free);
            // Skipped where no small disk can be mounted.
            if (!small.possible)
                QSKIP("this machine lets no process mount a small disk of its own");
            const QString at = QStringLiteral("%1 KiB free: %2").arg(free).arg(small.run.out + small.run.err);
            // After every run the disk holds only the filler and the target.
            QCOMPARE(small.left, (QStringList{"fill", "sheet.xlsx"})); // no scratch file stays behind
            // A run that succeeds must have written the whole sheet.
            if (small.run.code == 0) {
                QTemporaryDir dir;
                QFile copy(dir.filePath(QStringLiteral("sheet.xlsx")));
                QVERIFY(copy.open(QIODevice::WriteOnly));
                copy.write(small.file);
                copy.close();
                const QJsonObject cells = xlsxCells(copy.fileName());
                // Data starts on row 3; after the three init workers, the sixty added fill rows 6
                // to 65, so A65 must hold the last of them.
                QVERIFY2(xlsxValue(cells, QStringLiteral("A65")).toString().startsWith(QStringLiteral("Работник 60")),
                         qPrintable(at));
                ++whole;
            } else {
                // A run that fails ends with code 1, keeps the old bytes and says so.
                QVERIFY2(small.run.code == 1, qPrintable(at));
                QCOMPARE(small.file, QByteArray("old"));
                QVERIFY2(small.run.err.contains(QStringLiteral("на диске нет места. Прежний файл оставлен как был.")),
                         qPrintable(at));
                ++refused;
            }
        }
        // The range must give both outcomes: more than three refusals and more than one whole
        // file.
        QVERIFY(refused > 3 && whole > 1);
    }

    // A file is written whole or not at all: the old one stays as it was, the
    // reason is Russian and the job fails.
    void batchFilesAreWholeOrUntouched_data()
    {
        // pdf is written with print, xlsx with export.
        QTest::addColumn<QString>("kind");       // pdf or xlsx
        QTest::addColumn<QString>("target");     // "old" a file with old content, "/dev/full", "read-only"
        QTest::addColumn<int>("fileSizeKb");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("reason");     // empty: the job works
        // /dev/full is the file itself, so no old file exists to keep.
        QTest::newRow("PDF to a full device") << "pdf" << "/dev/full" << 0 << QStringList()
                                              << "Не удалось записать файл /dev/full: на диске нет места. Файл не создан.";
        QTest::newRow("workbook to a full device") << "xlsx" << "/dev/full" << 0 << QStringList()
                                                   << "Не удалось записать файл /dev/full: на диске нет места. Файл не создан.";
        // A 1 KiB limit, reported as 1024 bytes.
        QTest::newRow("PDF over its size limit") << "pdf" << "old" << 1 << QStringList()
                                                 << "файл превысил допустимый размер (1024 байт). Прежний файл оставлен как был.";
        QTest::newRow("workbook over its size limit") << "xlsx" << "old" << 4 << QStringList()
                                                      << "файл превысил допустимый размер (4096 байт). Прежний файл оставлен как был.";
        // The target exists with old content but cannot be written.
        QTest::newRow("read-only file") << "xlsx" << "read-only" << 0 << QStringList()
                                        << "файл только для чтения. Прежний файл оставлен как был.";
        // No temporary folder exists, yet the job must still work: the reason is empty.
        QTest::newRow("no temporary folder") << "xlsx" << "old" << 0
                                             << QStringList{"TMPDIR=/nonexistent/tmp", "TABEL_EXCEL_DIR=/nonexistent/x"}
                                             << QString();
    }
    void batchFilesAreWholeOrUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(int, fileSizeKb);
        QFETCH(QStringList, env);
        QFETCH(QString, reason);
        // Every worker on each of February's 28 days, on shift 1 + id % 3.
        for (int d = 1; d <= 28; ++d)
            for (int w : workers)
                output(w, QDate(2031, 2, d), 1 + w % 3, 8);
        RebuildShifts(2, 2031);
        QTemporaryDir dir;
        // Except for /dev/full, the target lies in a temporary directory, named after its kind.
        QString file = target == QLatin1String("/dev/full") ? target : dir.filePath(QStringLiteral("month.") + kind);
        const QByteArray old("the old file");
        if (target != QLatin1String("/dev/full")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
            f.close();
            // Permissions are dropped only after the old content is written.
            if (target == QLatin1String("read-only"))
                f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        // Runs the job with the row's environment and size limit.
        const BatchRun run = runBatch({kind == QLatin1String("pdf") ? "print" : "export", "shift-sheet", "2031-02", "-o", file},
                                      true, env, fileSizeKb);
        // Only the no-temporary-folder row expects success; it exports, so the workbook is read
        // back.
        if (reason.isEmpty()) {
            QCOMPARE(run.code, 0);
            QCOMPARE(xlsxValue(xlsxCells(file), QStringLiteral("A1")).toString(), QStringLiteral("Февраль 2031"));
            return;
        }
        QVERIFY2(run.code == 1, qPrintable(run.out + run.err));
        // The reason ends the error output.
        QVERIFY2(run.err.trimmed().endsWith(reason), qPrintable(run.err));
        QVERIFY2(run.err.startsWith(QStringLiteral("Не удалось записать файл ")), qPrintable(run.err));
        // No raw driver text reaches the user.
        QVERIFY2(!run.err.contains(QStringLiteral("ERROR")), qPrintable(run.err));
        if (target != QLatin1String("/dev/full")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), old);
            // The directory holds only the target, so no scratch file stays behind, hidden ones
            // included.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("month.") + kind});
        }
    }
    // A database's or server's name is a value: one that holds ";" or
    // "DATABASE=" names no other database, it fails to connect.
    void batchNamesAreValues_data()
    {
        // %db in a name stands for the test database and %host for its server, filled in below.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("reason");
        const QString noDatabase = QStringLiteral("На сервере нет базы данных с таким именем.");
        // Text after ";" must not be read as another setting.
        QTest::newRow("a database name with more after ;") << "%db;test" << "%host" << noDatabase;
        QTest::newRow("a database name naming another") << "nosuch;DATABASE=%db" << "%host" << noDatabase;
        // A server value naming a database gives a failed connection, not a connection to that
        // database.
        QTest::newRow("a server naming a database") << "nosuch" << "%host;DATABASE=%db" << "Нет связи с базой данных.";
        // Braces must not shield the rest either.
        QTest::newRow("a braced database name") << "{nosuch};DATABASE=%db" << "%host" << noDatabase;
    }
    void batchNamesAreValues()
    {
        QFETCH(QString, database);
        QFETCH(QString, server);
        QFETCH(QString, reason);
        // The real name of the database the test runs on.
        const QString current = scalar(QStringLiteral("select current_database()")).toString();
        database.replace(QStringLiteral("%db"), current);
        // %db is filled in before %host, so a host holding "%db" is left as it is.
        server.replace(QStringLiteral("%db"), current).replace(QStringLiteral("%host"), TestDb::host());
        // Runs with the given -d and -s.
        const BatchRun run = runBatch({"-d", database, "-s", server, "rebuild-shifts", "2031-03"}, false);
        QCOMPARE(run.code, 1);
        // The error output starts with the connection failure and then the row's reason.
        QVERIFY2(run.err.startsWith(QStringLiteral("Нет подключения к базе данных: ") + reason), qPrintable(run.err));
        // Nothing goes to standard output.
        QVERIFY(run.out.isEmpty());
    }

    // Without libpq the job says so, not that Qt's driver is missing.
    void batchWithoutLibpq()
    {
        // Runs the batch program with libpq hidden from it.
        QProcess p;
        // unshare -m gives the shell its own mount namespace; /dev/null is bind-mounted over each
        // libpq.so.5 that ldconfig lists, then the shell becomes the batch binary from TABEL_BATCH
        // ($0) running check.
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                 QStringLiteral("for f in $(ldconfig -p | sed -n 's/.*libpq[.]so[.]5 .*=> //p'); do mount --bind /dev/null "
                                "\"$f\" || exit 97; done; exec \"$0\" -d x check 2031-03"),
                 qEnvironmentVariable("TABEL_BATCH")});
        // Waits up to a minute.
        p.waitForFinished(60000);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A chroot's root is no mount point: no mount namespace of its own there.
        if (p.exitCode() == 97 || p.exitStatus() != QProcess::NormalExit || err.startsWith(QStringLiteral("unshare:")))
            QSKIP("this machine lets no process hide a library of its own");
        // Without the library the job fails with code 1.
        QCOMPARE(p.exitCode(), 1);
        // The message names libpq and not the Qt driver.
        QVERIFY2(err.contains(QStringLiteral("Не найдена библиотека клиента PostgreSQL libpq")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("QPSQL")), qPrintable(err));
    }

    // Runs each refusal row without a connection-check option and compares only the error's first
    // line.
    void batchRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, firstLine);
        const BatchRun run = runBatch(args, false);
        // 2 for a bad call, 1 for a failed connection.
        QCOMPARE(run.code, code);
        QCOMPARE(run.err.section(QLatin1Char('\n'), 0, 0), firstLine);
        // Refused calls write nothing to standard output.
        QVERIFY(run.out.isEmpty());
    }
};

TABEL_TEST_MAIN(TestTimesheets)
#include "test_timesheets.moc"
