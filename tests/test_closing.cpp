// A closed month: what its close signs, every command refused, a change by
// psql in the check and in the month's history with its author, reopening
// with a reason, a close racing a save, the screens, and the optional script
// that makes the server refuse too.
#include "DataGrid.h"
#include "DatePicker.h"
#include "Dataset.h"
#include "Handler.h"
#include "Journal.h"
#include "Locks.h"
#include "MonthCheck.h"
#include "MonthCheckForm.h"
#include "MonthClose.h"
#include "OutputRows.h"
#include "ReferenceRows.h"
#include "ScreenFixture.h"
#include "TestSupport.h"
#include "TimeSheetRows.h"
#include "Unit1.h"
#include "Unit6.h"
#include "MonthSheetForm.h"
#include "Unit19.h"
#include "WorksRows.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// Every test date falls in March 2031, the month the tests close; April dates stand for the month
// after it.
QDate march(int day)
{
    return QDate(2031, 3, day);
}

// What a refused command must have left alone.
QList<QVariantList> monthState()
{
    // Snapshots the time-sheet rows with their day columns, the output rows and the works rows,
    // each in a fixed order, so two snapshots compare equal only when nothing in them changed; the
    // %1 takes the column list ForEachDay builds from the d%1 pattern.
    QList<QVariantList> state = rows(QStringLiteral("select w_id, smena, i_type, id_nom, %1 from accounts_dep.h_tabel "
                                                    "order by 1, 2, 3, 4")
                                         .arg(ForEachDay(QStringLiteral("d%1"))));
    state << rows(QStringLiteral("select id, w_id, kol_vo::int, time, ok from accounts_dep.smena order by id"));
    state << rows(QStringLiteral("select id, id_p, cnt, price::float8 from accounts_dep.fatigue order by id"));
    return state;
}

// Every refusal of a closed month starts with kClosed and ends with kHowToReopen; the text
// between, checked in expectClosed, names the user who closed it and the workstation.
const QString kClosed = QStringLiteral("Месяц Март 2031 закрыт ");
const QString kHowToReopen = QStringLiteral("«Табель» → «Открыть месяц…» в полном режиме или tabel-batch reopen 2031-03 "
                                            "--reason ПРИЧИНА.");
} // namespace

class TestClosing : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // Ids of the two workers, the group, the product and the operation that init creates afresh
    // for each test.
    int ivanov = 0, petrov = 0, group = 0, product = 0, oper = 0;

    // 10 pieces at 20,00: 200,00 р., 166,67 without the coefficient.
    int output(int worker, const QDate &day, int hours)
    {
        // An id of 0 asks SaveOutputRow for a new row; the returned id is what later commands
        // change or delete.
        return SaveOutputRow(0, outputRow(worker, product, oper, day, hours, 20, 10));
    }
    // Saves a maintenance works row for the worker under the test's group; 2 hours at 100 is what
    // closeSignsEachWorkersFigures expects to be signed as 200,00.
    int works(int worker, const QDate &day, int hours, double price)
    {
        WorksRow row;
        row.key = {worker, kMaintenanceWorks, 0, group};
        row.day = day;
        row.hours = hours;
        row.price = price;
        return SaveWorksRow(0, row);
    }
    // The command must throw a Refusal carrying the closed-month opening, the closer and
    // workstation, and the reopening hint; the snapshot taken before must also match the one
    // after, so a refusal that came after a partial write still fails the test.
    void expectClosed(const std::function<void()> &command)
    {
        const auto before = monthState();
        try {
            command();
            QFAIL("the closed month took the change");
        } catch (const Refusal &e) {
            QVERIFY2(e.text().startsWith(kClosed) && e.text().endsWith(kHowToReopen), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("(sys, рабочее место ")), qPrintable(e.text()));
        }
        QCOMPARE(monthState(), before);
    }

private slots:
    // The fixture starts once per test run and hands back the recorder that collects every message
    // box shown.
    void initTestCase() { messages = ScreenFixture::start(); }
    // Each test starts from a freshly opened tabel_bare database in full mode, with its own
    // workers, group, product and operation.
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->reset();
        SetSession(QStringLiteral("полный"), QStringLiteral("full"));
        ivanov = addWorker(QStringLiteral("Иванов И.И."));
        petrov = addWorker(QStringLiteral("Петров П.П."));
        group = addGroup(QStringLiteral("Группа А"));
        product = addProduct(QStringLiteral("ШМ-1"), group);
        oper = addOperation(product, QStringLiteral("Сварка"));
    }
    void cleanup() { ScreenFixture::close(); }

    // The close records its author, place and mode, and each worker's
    // figures as the payroll and the time sheet print them.
    void closeSignsEachWorkersFigures()
    {
        // Output earns the first worker 200,00 for 8 hours; works earn the second 200,00 (2 hours
        // at 100) for 2 hours, which is why both lines of figures show the same money.
        output(ivanov, march(3), 8);
        works(petrov, march(5), 2, 100);
        CloseMonth(3, 2031);
        // One close row, not yet reopened, made by the database user sys in full mode from this
        // workstation.
        QCOMPARE(rows(QStringLiteral("select month, year, closed_by, mode, workstation = :w, reopened_at is null "
                                     "from accounts_dep.month_close"),
                      {{"w", Workstation()}}),
                 (QList<QVariantList>{{3, 2031, QStringLiteral("sys"), QStringLiteral("полный"), true, true}}));
        // Money is read as text so the exact two-decimal values are compared, not floats.
        QCOMPARE(rows(QStringLiteral("select w_id, hours, money::text, money_net::text from accounts_dep.month_close_figures "
                                     "order by w_id")),
                 (QList<QVariantList>{{ivanov, 8, QStringLiteral("200.00"), QStringLiteral("166.67")},
                                      {petrov, 2, QStringLiteral("200.00"), QStringLiteral("166.67")}}));
        // Only March is closed; IsMonthClosed answers per month and year.
        QVERIFY(IsMonthClosed(3, 2031));
        QVERIFY(!IsMonthClosed(4, 2031));
        // The next month stays open.
        output(ivanov, QDate(2031, 4, 1), 8);
    }

    void closedMonthRefusesEveryCommand_data()
    {
        QTest::addColumn<QString>("command");
        // Each name here must match a key of the commands map in the test body.
        for (const char *c : {"save", "change", "move into the month", "delete", "accept", "brigade split", "works save",
                              "works change", "works delete", "shift rebuild", "works rebuild", "average price",
                              "product delete", "time-sheet cell"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void closedMonthRefusesEveryCommand()
    {
        QFETCH(QString, command);
        // Rows are made before the close: an output row and a works row in March to change or
        // delete, and an April row that "move into the month" tries to redate into March.
        const int row = output(ivanov, march(3), 8);
        const int worksRow = works(petrov, march(5), 2, 100);
        const int april = output(ivanov, QDate(2031, 4, 2), 4);
        CloseMonth(3, 2031);
        // changed differs from the saved output row only in hours (6 instead of 8); worksChanged
        // differs from the works row only in hours (3 instead of 2).
        OutputRow changed = outputRow(ivanov, product, oper, march(3), 6, 20, 10);
        WorksRow worksChanged;
        worksChanged.key = {petrov, kMaintenanceWorks, 0, group};
        worksChanged.day = march(5);
        worksChanged.hours = 3;
        worksChanged.price = 100;
        const QMap<QString, std::function<void()>> commands{
            {"save", [&] { output(petrov, march(4), 8); }},
            {"change", [&] { SaveOutputRow(row, changed); }},
            {"move into the month", [&] { SaveOutputRow(april, outputRow(ivanov, product, oper, march(9), 4, 20, 10)); }},
            {"delete", [&] { DeleteOutputRow(row); }},
            {"accept", [&] { MarkOutputRow(row, QStringLiteral("no")); }},
            {"brigade split", [&] { SaveBrigadeSplit(changed, {SplitWorker{0, petrov, 100, 2}}); }},
            {"works save", [&] { works(ivanov, march(6), 2, 100); }},
            {"works change", [&] { SaveWorksRow(worksRow, worksChanged); }},
            {"works delete", [&] { DeleteWorksRow(worksRow); }},
            {"shift rebuild", [] { RebuildShifts(3, 2031); }},
            {"works rebuild", [] { RebuildWorks(3, 2031); }},
            {"average price", [] { ComputeAveragePrices(3, 2031); }},
            {"product delete", [&] { DeleteProduct(product, {true, true, true}); }},
            {"time-sheet cell", [&] { SetShiftDayHours(ivanov, 1, march(3)); }},
        };
        // Only the chosen command runs; expectClosed checks its refusal and that the month's rows
        // stayed as they were.
        expectClosed(commands.value(command));
    }

    void closedMonthRefusesTheBatchAndAnotherClose()
    {
        output(ivanov, march(3), 8);
        CloseMonth(3, 2031);
        // Each batch command that writes to March must exit with code 1 and an error naming the
        // command before the closed-month text.
        for (const QStringList &args : {QStringList{"rebuild-shifts", "2031-03"}, QStringList{"average-price", "2031-03"},
                                        QStringList{"month-end", "2031-03"}}) {
            const BatchRun run = runBatch(args);
            QCOMPARE(run.code, 1);
            QVERIFY2(run.err.startsWith(QStringLiteral("Команда «%1» не выполнена. ").arg(args[0]) + kClosed), qPrintable(run.err));
        }
        // Reading stays open: the check runs (and finds the rows not yet accepted).
        const BatchRun check = runBatch({"check", "2031-03"});
        // Exit code 3, not 1, shows the check ran through to its findings instead of being
        // refused.
        QCOMPARE(check.code, 3);
        QVERIFY(check.out.contains(QStringLiteral("Не принято: 1")));
    }

    // psql changes a row of the closed month: the check names the worker
    // whose figures moved, both figures and the journal's entry with its
    // author; the month's history lists it too.
    void aChangeAfterTheCloseShowsWithItsAuthor()
    {
        // Both workers have one output row, but only the first one's row is changed later, so the
        // check must report exactly one finding.
        const int row = output(ivanov, march(3), 8);
        output(petrov, march(3), 8);
        CloseMonth(3, 2031);
        // OtherCopy runs the SQL through psql as a separate client; finished() is true because
        // this test installs no closed-months script, so the server takes the update.
        OtherCopy psql(QStringLiteral("update accounts_dep.smena set kol_vo = 12 where id = %1;\n").arg(row));
        QVERIFY(psql.finished());

        QList<Finding> after;
        for (const Finding &f : CheckMonth(3, 2031))
            if (f.kind == FindingKind::AfterClose)
                after << f;
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].worker, QStringLiteral("Иванов И.И. (№ 1)"));
        // 12 pieces at 20,00 make 240,00, and the net moves from 166,67 to 200,00 in the same
        // proportion, while the hours stay at 8.
        QVERIFY2(after[0].text.endsWith(QStringLiteral(" подписано: 8 ч, 200,00, без р/к 166,67; теперь: 8 ч, 240,00, без р/к "
                                                       "200,00.")),
                 qPrintable(after[0].text));
        const QString entry = QStringLiteral("строка выработки № %1 за 03.03.2031 изменена: kol_vo 10 → 12").arg(row);
        // The finding's rows carry the journal entry with the database user sys and psql as the
        // application, and end with the changed column's old and new values.
        QVERIFY2(after[0].rows.contains(QStringLiteral(", sys, psql")) && after[0].rows.endsWith(entry), qPrintable(after[0].rows));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.xlsx"));
        const BatchRun run = runBatch({"history", "2031-03", "-o", file});
        QCOMPARE(run.code, 0);
        // The history batch prints one line per entry and then a count line, so the last entry is
        // the next-to-last line; that line too names sys and psql.
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 2 && lines[lines.size() - 2].endsWith(QStringLiteral("\t") + entry), qPrintable(run.out));
        QVERIFY(lines[lines.size() - 2].contains(QStringLiteral(", sys, psql")));
        const QJsonObject cells = xlsxCells(file);
        QCOMPARE(xlsxValue(cells, QStringLiteral("A1")).toString(), QStringLiteral("Журнал изменений: Март 2031"));
        QCOMPARE(xlsxValue(cells, QStringLiteral("E2")).toString(), QStringLiteral("Что изменено"));
        // Row 1 holds the title and row 2 the headers, so entry i (from 0) sits in row i + 3; the
        // last entry has index lines.size() - 2, giving lines.size() + 1, e.g. 4 lines put it in
        // row 5.
        const int last = lines.size() - 1 + 2; // the lines less the count, from row 3
        QCOMPARE(xlsxValue(cells, QStringLiteral("C%1").arg(last)).toString(), QStringLiteral("psql"));
        QCOMPARE(xlsxValue(cells, QStringLiteral("E%1").arg(last)).toString(), entry);
    }

    // The journal writes who changed which row, whatever the program, and
    // the program names itself with its mode and workstation.
    void theJournalKeepsEveryChangeWithItsAuthor()
    {
        // Saving then deleting one output row writes four journal entries: the save inserts the
        // output row and its time-sheet row, the delete removes the output row and updates the
        // time-sheet row.
        const int row = output(ivanov, march(3), 8);
        DeleteOutputRow(row);
        // The application name the journal must record: the program's name, its mode and the
        // workstation.
        const QString app = QCoreApplication::applicationName() + QStringLiteral(" (full) on ") + Workstation();
        // row_id is compared only for smena entries; time-sheet entries pass the last column
        // whatever their row id.
        QCOMPARE(rows(QStringLiteral("select tbl, op, db_user, application, tbl <> 'smena' or row_id = :r "
                                     "from accounts_dep.change_journal order by id"),
                      {{"r", row}}),
                 (QList<QVariantList>{{"smena", "insert", "sys", app, true},
                                      {"h_tabel", "insert", "sys", app, true},
                                      {"smena", "delete", "sys", app, true},
                                      {"h_tabel", "update", "sys", app, true}}));
        // One newline means two lines of history for the row: its insert and its delete.
        QCOMPARE(RowHistoryText(QStringLiteral("smena"), row).count(QLatin1Char('\n')), 1);
        QVERIFY(RowHistoryText(QStringLiteral("smena"), row).endsWith(QStringLiteral("удалена")));
        // An id with no journal entries gives a fixed message instead of an empty text.
        QCOMPARE(RowHistoryText(QStringLiteral("fatigue"), 424242), QStringLiteral("В журнале нет изменений этой строки."));
        // A rebuild's thousands of lines are one entry a statement, with their number.
        output(ivanov, march(3), 8);
        output(petrov, march(4), 8);
        // The rebuild replaces the month's two time-sheet rows; each statement is one journal
        // entry, so the last two entries are the delete and the insert, each with its count of 2.
        RebuildShifts(3, 2031);
        const QList<JournalEntry> entries = MonthJournal(3, 2031);
        QCOMPARE(JournalChangeText(entries[entries.size() - 2]), QStringLiteral("табель за Март 2031: строк удалено 2"));
        QCOMPARE(JournalChangeText(entries.last()), QStringLiteral("табель за Март 2031: строк добавлено 2"));
    }

    void reopenTakesAReasonAndLetsTheRebuildRun()
    {
        output(ivanov, march(3), 8);
        CloseMonth(3, 2031);
        // A reason made only of blanks is refused, and the month stays closed.
        QVERIFY_THROWS_EXCEPTION(Refusal, ReopenMonth(3, 2031, QStringLiteral("  ")));
        QVERIFY(IsMonthClosed(3, 2031));
        ReopenMonth(3, 2031, QStringLiteral("Исправление выработки"));
        // The reopening is written onto the same close row with its user and reason, so the table
        // still holds a single row.
        QCOMPARE(rows(QStringLiteral("select reopened_by, reopen_reason from accounts_dep.month_close")),
                 (QList<QVariantList>{{QStringLiteral("sys"), QStringLiteral("Исправление выработки")}}));
        // Once reopened, the rebuild runs instead of being refused, and a new output row for the
        // second worker is taken.
        QCOMPARE(RebuildShifts(3, 2031), 1);
        output(petrov, march(4), 8);
        try {
            ReopenMonth(3, 2031, QStringLiteral("ещё раз"));
            QFAIL("reopened twice");
        } catch (const Refusal &e) {
            // A second reopening fails because the month is already open.
            QCOMPARE(e.text(), QStringLiteral("Месяц Март 2031 не закрыт."));
        }
        // Closed again, it signs anew; the last close is the one the check compares with.
        CloseMonth(3, 2031);
        // Only closes not reopened are counted, so the two figures rows belong to the second
        // close: the first worker and the second, whose row was saved after the reopening.
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.month_close_figures f join accounts_dep.month_close c "
                                       "on c.id = f.close_id where c.reopened_at is null"))
                     .toInt(),
                 2);
        // Without --reason the batch exits with code 2 and asks for one on the first error line;
        // with a reason it prints the opened month and the reason.
        const BatchRun run = runBatch({"reopen", "2031-03"});
        QCOMPARE(run.code, 2);
        QCOMPARE(run.err.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Укажите причину: --reason ПРИЧИНА."));
        QCOMPARE(runBatch({"reopen", "2031-03", "--reason", "Сверка с бухгалтерией"}).out,
                 QStringLiteral("Месяц Март 2031 открыт: Сверка с бухгалтерией\n"));
    }

    // Another copy is saving when the close starts: the close waits for it,
    // signs its row, and the save after the close is refused.
    void aCloseWaitsForTheSaveInFlight()
    {
        output(ivanov, march(3), 8);
        // The other copy takes the program's shift-day lock for the first worker on 4 March,
        // inserts a 6-hour row, prints "saving" and keeps its transaction open for one second
        // before committing.
        const QString script =
            QStringLiteral("begin;\n%1;\ninsert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                           "color, time, vvod, ok) values (%2, %3, %4, 20, 10, 0, '2031-03-04', 1, 0, 6, '2031-03-04', "
                           "'ok');\n\\echo saving\nselect pg_sleep(1);\ncommit;\n")
                .arg(ShiftDayLockSql(ivanov, 1, march(4)))
                .arg(ivanov)
                .arg(product)
                .arg(oper);
        OtherCopy other(script);
        // Waiting for "saving" makes sure the lock is held before the close starts.
        QVERIFY(other.waitFor(QStringLiteral("saving")));
        CloseMonth(3, 2031);
        QVERIFY(other.finished());
        // The close waited for that commit: the first worker's 8 hours on the 3rd plus the 6 hours
        // on the 4th sign 14.
        QCOMPARE(scalar(QStringLiteral("select hours from accounts_dep.month_close_figures where w_id = :w"), {{"w", ivanov}})
                     .toInt(),
                 14);
        // A save after the close is refused like any other command.
        expectClosed([&] { output(ivanov, march(5), 8); });
    }

    // With the optional script, the server refuses psql's change of a closed
    // month in the client's words; a reopening lifts it.
    void theOptionalScriptMakesTheServerRefuse()
    {
        // The script is read from data/closed-months.sql under the directory named by TABEL_SOURCE
        // and run by psql's \i.
        const QString script = qEnvironmentVariable("TABEL_SOURCE") + QStringLiteral("/data/closed-months.sql");
        OtherCopy install(QStringLiteral("\\i %1\n").arg(script));
        QVERIFY(install.finished());
        const int row = output(ivanov, march(3), 8);
        CloseMonth(3, 2031);
        const QString change = QStringLiteral("update accounts_dep.smena set kol_vo = 12 where id = %1;\n").arg(row);
        OtherCopy refused(change);
        // This time psql's update fails, its error carries the same opening and reopening hint as
        // the client's refusal, and the quantity stays at 10.
        QVERIFY(!refused.finished());
        QVERIFY2(refused.errors().contains(kClosed), qPrintable(refused.errors()));
        QVERIFY(refused.errors().contains(kHowToReopen));
        QCOMPARE(scalar(QStringLiteral("select kol_vo::int from accounts_dep.smena where id = :r"), {{"r", row}}).toInt(), 10);
        // Another month, and the same month reopened, take changes.
        output(ivanov, QDate(2031, 4, 1), 8);
        // After the reopening, the very update refused above goes through.
        ReopenMonth(3, 2031, QStringLiteral("Правка количества"));
        OtherCopy taken(change);
        QVERIFY(taken.finished());
    }

    // A database journal.sql has not been run on yet works as before, with no
    // month closed; a close says what it needs, and changes nothing.
    void aDatabaseWithoutClosesStillWorks()
    {
        // With both close tables dropped, IsMonthClosed answers false and saves keep working.
        exec(QStringLiteral("drop table accounts_dep.month_close_figures; drop table accounts_dep.month_close"));
        output(ivanov, march(3), 8);
        QVERIFY(!IsMonthClosed(3, 2031));
        output(ivanov, march(4), 8);
        // The snapshot taken before the refused close must match the one after it, so the close
        // wrote nothing.
        const auto before = monthState();
        try {
            CloseMonth(3, 2031);
            QFAIL("closed");
        } catch (const Refusal &e) {
            QCOMPARE(e.text(), QStringLiteral("Месяц Март 2031 не закрыт: в базе нет таблиц закрытия месяцев и журнала "
                                              "изменений. Администратору нужно один раз выполнить journal.sql (из "
                                              "документации программы). Ничего не изменено."));
        }
        QCOMPARE(monthState(), before);
    }

    // The sheets and the register say quietly that the month is closed;
    // "Открыть месяц…" asks for the reason first.
    void screensMarkAndReopenTheMonth()
    {
        output(ivanov, march(3), 8);
        // Each of the four shift lists gets its OK parameter set before the screen reads them.
        for (int shift = 1; shift <= 4; ++shift)
            DataModule6->ShiftList(shift)->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
        // Showing a March day loads the month on the main screen; the closed mark stays hidden
        // while March is open.
        Form1->DateT->setDate(march(3));
        Form1->DateTChange();
        QVERIFY(!Form1->ClosedMark->isVisible());
        CloseMonth(3, 2031);
        // Button8Click refreshes the screen after the close and the mark appears; isVisibleTo asks
        // whether it would show with Form1 shown, whatever the window's own state.
        Form1->Button8Click();
        QVERIFY(Form1->ClosedMark->isVisibleTo(Form1));
        QCOMPARE(Form1->ClosedMark->text(), QStringLiteral("Месяц закрыт"));
        // N13 opens the month sheet modally; its status shows the closed mark too, and closing the
        // sheet lets withModal return.
        withModal([] { Form1->N13->trigger(); },
                  [&](QWidget *sheet) {
                      QVERIFY(Form19->Status->Closed->isVisibleTo(sheet));
                      sheet->close();
                  });
        // The register shows a row's history from its context menu, or on Ctrl+H.
        Form1->RadioButtonClick(1);
        // After RadioButtonClick(1), DBGrid2 must find the 8-hour row; the grid carries exactly
        // one action, the history one, bound to Ctrl+H.
        QVERIFY(Form1->DBGrid2->dataset()->locate(QStringLiteral("time"), 8));
        QCOMPARE(Form1->DBGrid2->actions().size(), 1);
        QAction *history = Form1->DBGrid2->actions().first();
        QCOMPARE(history->text(), QStringLiteral("История изменений"));
        QCOMPARE(history->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        // Triggering it shows the selected row's history in a message captioned with the action's
        // name, ending with the row's addition on 3 March.
        history->trigger();
        QVERIFY2(messages->entries.last().caption == QStringLiteral("История изменений"), qPrintable(messages->entries.last().text));
        QVERIFY2(messages->entries.last().text.endsWith(QStringLiteral("за 03.03.2031 добавлена")),
                 qPrintable(messages->entries.last().text));
        // The reopening dialog opens with focus on the reason field, and an empty reason is
        // refused with the required-field message.
        withModal([] { Form1->MonthReopenItem->trigger(); },
                  [&](QWidget *) {
                      QCOMPARE(MonthCheckForm->focusWidget(), static_cast<QWidget *>(MonthCheckForm->Edit2));
                      MonthCheckForm->Button4->click();
                      QCOMPARE(messages->texts().last(),
                               QStringLiteral("Все поля должны быть заполнены!\nНе заполнено: «Причина открытия месяца»."));
                      MonthCheckForm->Edit2->setText(QStringLiteral("Исправление выработки"));
                      // The queued "no" declines the confirmation, so the month stays closed; the
                      // next click asks again and this time the month opens, as the memo and the
                      // final check show.
                      messages->answers = {false};
                      MonthCheckForm->Button4->click();
                      QVERIFY(IsMonthClosed(3, 2031));
                      MonthCheckForm->Button4->click();
                      QVERIFY(messages->texts().last().startsWith(QStringLiteral("Открыть месяц Март 2031?")));
                      QCOMPARE(MonthCheckForm->Memo1->toPlainText(),
                               QStringLiteral("Месяц Март 2031 открыт. Причина: Исправление выработки"));
                      MonthCheckForm->close();
                  });
        QVERIFY(!IsMonthClosed(3, 2031));
    }
};

TABEL_TEST_MAIN(TestClosing)
#include "test_closing.moc"
