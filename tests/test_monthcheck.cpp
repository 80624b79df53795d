// The month check and the month's close: a fixture with one finding of each
// kind, the batch commands and their exit codes, the close against the three
// commands one by one, a fault at each of its steps, and the screens.
#include "DbError.h"
#include "MonthCheck.h"
#include "MonthCheckForm.h"
#include "OutputRows.h"
#include "Handler.h"
#include "ScreenFixture.h"
#include "ShiftSheet.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "Unit19.h"
#include "Unit25.h"
#include "Unit6.h"
#include "WorksRows.h"

#include "DatePicker.h"
#include "TimeSheetRows.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {
// A day of the month that every test here works in.
QDate march(int day)
{
    return QDate(2031, 3, day);
}

// The month's time sheet and works prices, to tell whether anything changed.
QList<QVariantList> monthState()
{
    // ForEachDay expands the pattern into the month's day columns. Sorting by every key column
    // makes the comparison independent of storage order, and prices are cast to float8 so they
    // compare as doubles. Tests compare snapshots taken before and after a step to prove it
    // changed nothing, or that two routes end in the same month.
    QList<QVariantList> state = rows(QStringLiteral("select w_id, smena, i_type, i_night, id_nom, %1 from accounts_dep.h_tabel "
                                                    "where month = 3 and year = 2031 order by 1, 2, 3, 4, 5, 6")
                                         .arg(ForEachDay(QStringLiteral("d%1"))));
    state << rows(QStringLiteral("select id, price::float8 from accounts_dep.fatigue order by id"));
    return state;
}
} // namespace

// Each slot opens a fresh database and adds six workers and one product with one operation. It
// then builds the month it needs with raw SQL, so rows that the program's own saves would refuse
// can exist.
class TestMonthCheck : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // cardless loses its card in init. kuznetsov2's name differs from kuznetsov's only in letter
    // case and a doubled space, yet the two are reported as namesakes.
    int ivanov = 0, petrov = 0, sidorov = 0, cardless = 0, kuznetsov = 0, kuznetsov2 = 0;
    int group = 0, product = 0, oper = 0;
    // A person id that faultyMonth gives a card directly but never adds as a worker.
    const int unlisted = 99999;

    // Inserts an output row by SQL, bypassing SaveOutputRow's checks. Hours may be a null QVariant
    // to leave time empty, and the same day is bound to both the date and the entry date. Returns
    // the new row's id.
    int output(int worker, const QDate &day, int shift, const QVariant &hours, const QString &ok = QStringLiteral("ok"),
               double price = 20, int quantity = 10)
    {
        return idOf(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                                   "time, vvod, ok) values (:w, :i, :o, :c, :q, 0, :d, :s, 0, :t, :d, :ok) returning id"),
                    {{"w", worker}, {"i", product}, {"o", oper}, {"c", price}, {"q", quantity}, {"d", day}, {"s", shift},
                     {"t", hours}, {"ok", ok}});
    }
    // Inserts a works row in shift 1, with month and year taken from the day. The kind is stored
    // as given.
    int works(int worker, int kind, const QDate &day, int hours, double price)
    {
        return idOf(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, "
                                   "price, i_holiday, i_night) values (:g, :k, :w, :d, :m, :y, 1, :h, :p, 0, 0) returning id"),
                    {{"g", group}, {"k", kind}, {"w", worker}, {"d", day}, {"m", day.month()}, {"y", day.year()},
                     {"h", hours}, {"p", price}});
    }

    // A clean March: every row accepted, the sheets rebuilt, prices averaged.
    void cleanMonth()
    {
        // The rows come first and the three month commands run after them, so the sheets and the
        // average price agree with the rows and the check has nothing to report.
        output(ivanov, march(3), 1, 8);
        works(ivanov, kAveragePieceWorks, march(10), 4, 150);
        works(petrov, kMaintenanceWorks, march(5), 2, 100);
        RebuildShifts(3, 2031);
        RebuildWorks(3, 2031);
        ComputeAveragePrices(3, 2031);
    }

    // March with one finding of each kind.
    void faultyMonth()
    {
        // 20 pieces at 20 in 8 hours (the second row has none): the average gives 50.
        output(ivanov, march(3), 1, 8);
        // A null value of type Int writes SQL NULL into the hours column.
        output(ivanov, march(4), 2, QVariant(QMetaType(QMetaType::Int))); // no hours
        works(ivanov, kAveragePieceWorks, march(10), 4, 150);
        output(petrov, march(5), 1, 8, QStringLiteral("no"));           // not accepted
        works(petrov, kMaintenanceWorks, march(5), 2, 0);               // price 0
        output(sidorov, march(6), 1, 20);
        // Twenty output hours and six works hours on one day make the 26 that the long-day finding
        // reports.
        works(sidorov, kMaintenanceWorks, march(6), 6, 100);            // 26 hours that day
        output(cardless, march(7), 1, 8);
        output(kuznetsov, march(7), 1, 8);
        output(kuznetsov2, march(8), 1, 8);
        // Written by the enterprise system, where nothing checks the worker.
        exec(QStringLiteral("alter table accounts_dep.smena drop constraint smena_w_id_fkey"));
        exec(QStringLiteral("insert into cmn_contractor.person (id, s_caption, s_code) values (:w, 'Чужой Ч.Ч.', :w::text)"),
             {{"w", unlisted}});
        output(unlisted, march(9), 1, 8);
        RebuildShifts(3, 2031);
        RebuildWorks(3, 2031);
        // Cells edited outside the program, and a second line for one key.
        exec(QStringLiteral("update accounts_dep.h_tabel set d3 = 9 where w_id = :w and smena = 1"), {{"w", ivanov}});
        exec(QStringLiteral("update accounts_dep.h_tabel set d5 = 3 where w_id = :w and smena = 0"), {{"w", petrov}});
        // The unique index would refuse a second shift-1 line for petrov. Dropping it lets the
        // duplicate-line finding exist.
        exec(QStringLiteral("drop index accounts_dep.h_tabel_shift_key"));
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year) values (:w, 1, 3, 2031)"),
             {{"w", petrov}});
    }

    // Reduces each finding to its code, worker, ISO day and shift, joined by bars. A finding with
    // no day gives an empty day field, as the namesake lines show.
    QStringList findingKeys(const QList<Finding> &findings)
    {
        QStringList keys;
        for (const Finding &f : findings)
            keys << QStringList{KindInfo(f.kind).code, f.worker, f.day.toString(Qt::ISODate), QString::number(f.shift)}.join(
                        QLatin1Char('|'));
        return keys;
    }

    // The findings in the order CheckMonth returns them, one per kind except the two namesakes.
    // Findings about a worker rather than a day (namesake, duplicate line, paper) have no day, and
    // shift 0 marks the works lines of the time sheet.
    const QStringList expectedKeys{
        "shift-cell|Иванов И.И. (№ 1)|2031-03-03|1",
        "works-cell|Петров П.П. (№ 2)|2031-03-05|0",
        "no-card|Безкарточный Б.Б. (№ 4)|2031-03-07|0",
        "not-listed|Чужой Ч.Ч. (№ 99999)|2031-03-09|0",
        "namesake|кузнецов  к.к. (№ 6)||0",
        "namesake|Кузнецов К.К. (№ 5)||0",
        "average-price|Иванов И.И. (№ 1)|2031-03-10|0",
        "zero-price|Петров П.П. (№ 2)|2031-03-05|0",
        "long-day|Сидоров С.С. (№ 3)|2031-03-06|0",
        "no-hours|Иванов И.И. (№ 1)|2031-03-04|2",
        "not-accepted|Петров П.П. (№ 2)|2031-03-05|1",
        "duplicate-line|Петров П.П. (№ 2)||1",
        "paper|Чужой Ч.Ч. (№ 99999)||0",
    };

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->reset();
        ivanov = addWorker(QStringLiteral("Иванов И.И."));
        petrov = addWorker(QStringLiteral("Петров П.П."));
        sidorov = addWorker(QStringLiteral("Сидоров С.С."));
        cardless = addWorker(QStringLiteral("Безкарточный Б.Б."));
        // Deleting the card makes this worker the no-card finding. The workers added after it keep
        // the numbers 5 and 6 seen in the expected keys.
        exec(QStringLiteral("delete from cmn_contractor.person where id = :w"), {{"w", cardless}});
        kuznetsov = addWorker(QStringLiteral("Кузнецов К.К."));
        kuznetsov2 = addWorker(QStringLiteral("кузнецов  к.к."));
        group = addGroup(QStringLiteral("Группа А"));
        product = addProduct(QStringLiteral("ШМ-1"), group);
        oper = addOperation(product, QStringLiteral("Сварка"));
    }
    void cleanup()
    {
        // If a fault test fails before clearing its hook, the hook would otherwise rewrite
        // statements in every slot that follows.
        setStatementHook(nullptr);
        ScreenFixture::close();
    }

    // One run of the check on faultyMonth must return exactly the expected keys in order, with
    // texts that give both figures. A second run must leave the month unchanged.
    void checkFindsOneOfEachKind()
    {
        faultyMonth();
        const QList<Finding> found = CheckMonth(3, 2031);
        QCOMPARE(findingKeys(found), expectedKeys);
        QCOMPARE(found[0].text, QStringLiteral("Смена 1, 3 число: в табеле 9 ч, по строкам выработки 8 ч."));
        QCOMPARE(found[1].text,
                 QStringLiteral("Хоз. работы, дн., группа «Группа А», 5 число: в табеле 3 ч, по строкам работ 2 ч."));
        QCOMPARE(found[6].text, QStringLiteral("Ср. сдельная, дн., группа «Группа А»: цена 150,00, а по выработке месяца "
                                               "выходит 50,00 (нужен «Расчитать ср.сд.»)."));
        // found[8] is the long-day finding, and both of its rows are listed; found[0]'s rows end
        // with the 8 hours its output row gives.
        QCOMPARE(found[8].text, QStringLiteral("За день записано 26 ч, а в сутках 24."));
        QCOMPARE(found[8].rows.count(QStringLiteral("№")), 2);
        QVERIFY(found[0].rows.endsWith(QStringLiteral(": 8 ч")));
        // Two cells differ: ivanov's shift cell and petrov's works cell. The duplicate line adds
        // none.
        QCOMPARE(SheetDifferences(3, 2031), 2);
        // The check only reads.
        const auto before = monthState();
        CheckMonth(3, 2031);
        QCOMPARE(monthState(), before);
    }

    // A month built by cleanMonth gives no findings and no differing cells.
    void cleanMonthHasNoFindings()
    {
        cleanMonth();
        QCOMPARE(findingKeys(CheckMonth(3, 2031)), QStringList());
        QCOMPARE(SheetDifferences(3, 2031), 0);
    }

    // A time-sheet line is compared whole with its rows and taken apart only
    // when it differs: a key without a line, a line without rows, a second
    // line of a key (its filled cells compared, its empty ones covered by the
    // first); and rows without a worker, or both without hours and not accepted.
    void cellsAndRowsOfEveryShape()
    {
        output(ivanov, march(3), 1, 8);
        output(sidorov, march(6), 1, 20);
        output(kuznetsov, march(8), 1, 8);
        output(kuznetsov2, march(10), 1, QVariant(QMetaType(QMetaType::Int)), QStringLiteral("no"));
        RebuildShifts(3, 2031);
        // Ivanov keeps a row of 8 hours but loses his line, so an empty cell stands against 8.
        exec(QStringLiteral("delete from accounts_dep.h_tabel where w_id = :w"), {{"w", ivanov}});
        // A shift-2 line for petrov with 5 hours on day 7, where he has no rows.
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d7) values (:w, 2, 3, 2031, 5)"),
             {{"w", petrov}});
        exec(QStringLiteral("drop index accounts_dep.h_tabel_shift_key"));
        // Sidorov's second line repeats the 20 on day 6, which the first line already covers. It
        // also adds 4 on day 9, where there are no rows, so only day 9 is found.
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d6, d9) values (:w, 1, 3, 2031, 20, 4)"),
             {{"w", sidorov}});
        // Kuznetsov's second line is empty, so it adds no finding.
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year) values (:w, 1, 3, 2031)"),
             {{"w", kuznetsov}});
        // Rows with no worker at all, one of each kind. They are reported together as one
        // not-listed finding.
        const int nobodysOutput = idOf(QStringLiteral("insert into accounts_dep.smena (data, smena, time, ok) "
                                                      "values ('2031-03-11', 1, 4, 'ok') returning id"));
        const int nobodysWorks = idOf(QStringLiteral("insert into accounts_dep.fatigue (id_o, d_date, i_mnth, i_year, cnt, price) "
                                                     "values (7777, '2031-03-12', 3, 2031, 2, 100) returning id"));
        QStringList found;
        // Only the four kinds this test sets up are kept. The other findings the fixture raises
        // are left out of the comparison.
        for (const Finding &f : CheckMonth(3, 2031))
            if (QList<FindingKind>{FindingKind::ShiftCell, FindingKind::NotListed, FindingKind::NoHours,
                                   FindingKind::NotAccepted}
                    .contains(f.kind))
                found << findingKeys({f}).join(QString()) + QLatin1Char('|') + f.text + QLatin1Char('|') + f.rows;
        QCOMPARE(found, QStringList({
                            "shift-cell|Иванов И.И. (№ 1)|2031-03-03|1|Смена 1, 3 число: в табеле пусто, по строкам "
                            "выработки 8 ч.|№" + QString::number(idOf(QStringLiteral("select min(id) from accounts_dep.smena"))) +
                                ": 8 ч",
                            "shift-cell|Петров П.П. (№ 2)|2031-03-07|2|Смена 2, 7 число: в табеле 5 ч, по строкам выработки "
                            "строк нет.|",
                            "shift-cell|Сидоров С.С. (№ 3)|2031-03-09|1|Смена 1, 9 число: в табеле 4 ч, по строкам выработки "
                            "строк нет.|",
                            "not-listed|(без работника)|2031-03-11|0|Строки без работника: строк выработки 1, строк работ 1.|"
                            "выработка №" + QString::number(nobodysOutput) + ", работы №" + QString::number(nobodysWorks),
                            "no-hours|кузнецов  к.к. (№ 6)|2031-03-10|1|Смена 1: строк выработки без часов: 1.|№" +
                                QString::number(idOf(QStringLiteral("select id from accounts_dep.smena where time is null"))),
                            "not-accepted|кузнецов  к.к. (№ 6)|2031-03-10|1|Смена 1: не принято строк: 1.|№" +
                                QString::number(idOf(QStringLiteral("select id from accounts_dep.smena where time is null"))),
                        }));
        // Three cells differ: ivanov's day 3, petrov's day 7 and sidorov's day 9.
        QCOMPARE(SheetDifferences(3, 2031), 3);
    }

    // Each way a paper leaves rows out is a finding that names the paper, the
    // figures on it and by the rows, the rows left out and why.
    void checkReconcilesEveryPaper_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("found"); // text, then rows; %1 the faulty row's id
        // Orlov's output row is 10 pieces at 18, so the row amount is 180,00. A works row of 2
        // hours at 150 gives 300,00.
        QTest::newRow("a product without a group")
            << "no-group"
            << QStringList{"«Общий табель ЗП»: работника нет; по строкам 180,00 р., без р/к 150,00 р.",
                           "выработка №%1: изделие «Болт» без номенклатурной группы"};
        QTest::newRow("works without a group")
            << "works-no-group"
            << QStringList{"«Общий табель ЗП»: работника нет; по строкам 300,00 р., без р/к 250,00 р.",
                           "работы №%1: работы без номенклатурной группы",
                           "«Табель по ном. гр. хоз. работы»: работника нет; по строкам 2 ч, 300,00 р.",
                           "работы №%1: работы без номенклатурной группы"};
        QTest::newRow("an operation without a kind")
            << "no-kind"
            << QStringList{"«Отчет по рабочим»: работника нет; по строкам 180,00 р., без р/к 150,00 р.",
                           "выработка №%1: операция без вида",
                           "«Детальный отчет по рабочим»: работника нет; по строкам 8 ч, 180,00 р., без р/к 150,00 р.",
                           "выработка №%1: операция без вида"};
        QTest::newRow("a time sheet not rebuilt")
            << "stale"
            << QStringList{"«Табель сделка»: работника нет; по строкам 8 ч, 180,00 р.",
                           "нет строки табеля за месяц: перестройте табель",
                           "«Общий табель»: работника нет; по строкам 8 ч, 180,00 р.",
                           "нет строки табеля за месяц: перестройте табель"};
    }
    void checkReconcilesEveryPaper()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, found);
        // cleanMonth runs first, so orlov's row is the only thing the papers can disagree on. As
        // the seventh worker added, he is № 7.
        cleanMonth();
        const int orlov = addWorker(QStringLiteral("Орлов О.О."));
        int row = 0;
        if (fault == QLatin1String("no-group")) {
            const int bolt = idOf(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values ('Болт') returning id"));
            // The member product changes, so output() writes the row on the product that has no
            // group.
            product = bolt;
            oper = addOperation(bolt, QStringLiteral("Сварка"));
            row = output(orlov, march(12), 1, 8, QStringLiteral("ok"), 18);
        } else if (fault == QLatin1String("works-no-group")) {
            row = idOf(QStringLiteral("insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, "
                                      "cnt, price, i_holiday, i_night) values (null, 7777, :w, :d, 3, 2031, 1, 2, 150, 0, 0) "
                                      "returning id"),
                       {{"w", orlov}, {"d", march(12)}});
        } else if (fault == QLatin1String("no-kind")) {
            // An operation with no kind. The two worker reports then lack the row, as the expected
            // findings say.
            oper = idOf(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id) values (null, 0, :p) returning id"),
                        {{"p", product}});
            row = output(orlov, march(12), 1, 8, QStringLiteral("ok"), 18);
        } else {
            output(orlov, march(12), 1, 8, QStringLiteral("ok"), 18);
        }
        // In the stale case the sheets are not rebuilt, so orlov's row has no time-sheet line and
        // the two sheet-based papers lack him.
        if (fault != QLatin1String("stale")) {
            RebuildShifts(3, 2031);
            RebuildWorks(3, 2031);
        }
        QStringList got;
        for (const Finding &f : CheckMonth(3, 2031))
            if (f.kind == FindingKind::PaperDiffers) {
                QCOMPARE(f.worker, QStringLiteral("Орлов О.О. (№ 7)"));
                got << f.text << f.rows;
            }
        // replaceInStrings edits found in place. In the stale case row stays 0, and the texts
        // contain no %1.
        QCOMPARE(got, found.replaceInStrings(QStringLiteral("%1"), QString::number(row)));
    }

    // Papers print the card's name: two workers whose cards share a name are
    // namesakes, though the workers list tells them apart.
    void namesakesByTheNamePapersPrint()
    {
        cleanMonth();
        // A worker with a different name in the workers list, then given petrov's card caption, so
        // the papers print both the same way.
        const int other = addWorker(QStringLiteral("Петров Павел"));
        exec(QStringLiteral("update cmn_contractor.person set s_caption = 'Петров П.П.' where id = :w"), {{"w", other}});
        output(other, march(12), 1, 8);
        RebuildShifts(3, 2031);
        QCOMPARE(findingKeys(CheckMonth(3, 2031)),
                 (QStringList{"namesake|Петров П.П. (№ 2)||0", "namesake|Петров П.П. (№ 7)||0"}));
    }

    void batchCheckExitCodes()
    {
        faultyMonth(); // March is faulty; April has nothing, so nothing wrong
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("check.xlsx"));
        // Findings make the check exit with 3. The output is one line per finding plus a summary
        // line, and -o also writes the findings to a workbook.
        BatchRun run = runBatch({QStringLiteral("check"), QStringLiteral("2031-03"), QStringLiteral("-o"), file});
        QCOMPARE(run.code, 3);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), expectedKeys.size() + 1);
        QVERIFY(lines.first().startsWith(QStringLiteral("shift-cell\t2031-03-03\t1\tИванов И.И. (№ 1)\tСмена 1, 3 число")));
        QVERIFY(lines.last().startsWith(QStringLiteral("Проверка за Март 2031: найдено")));
        const QJsonObject cells = xlsxCells(file);
        QCOMPARE(xlsxValue(cells, QStringLiteral("A1")).toString(), QStringLiteral("Проверка месяца: Март 2031"));
        QCOMPARE(xlsxValue(cells, QStringLiteral("B3")).toString(), QStringLiteral("Иванов И.И. (№ 1)"));
        QCOMPARE(xlsxValue(cells, QStringLiteral("A14")).toString(), QStringLiteral("Двойные строки табеля"));
        // The sheet is set to print landscape, fitted to one page wide, with the rows above A3
        // frozen.
        const QJsonObject page = readXlsx(file).begin()->toObject().value(QStringLiteral("page")).toObject();
        QCOMPARE(page.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
        QCOMPARE(page.value(QStringLiteral("fitWidth")).toInt(), 1);
        QCOMPARE(page.value(QStringLiteral("freeze")).toString(), QStringLiteral("A3"));

        // A tab or a line break in a worker's name keeps each finding on a line of six fields.
        exec(QStringLiteral("update accounts_dep.person set fio = 'Петров\tП.\nП.' where id = :w"), {{"w", petrov}});
        exec(QStringLiteral("update cmn_contractor.person set s_caption = 'Петров\tП.\nП.' where id = :w"), {{"w", petrov}});
        run = runBatch({QStringLiteral("check"), QStringLiteral("2031-03")});
        const QStringList split = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(split.size(), expectedKeys.size() + 1);
        for (const QString &line : split.mid(0, expectedKeys.size()))
            QVERIFY2(line.count(QLatin1Char('\t')) == 5, qPrintable(line));
        QVERIFY(run.out.contains(QStringLiteral("\tПетров П. П. (№ 2)\t")));

        // A month with no rows exits with 0 and prints one line saying there are no differences.
        run = runBatch({QStringLiteral("check"), QStringLiteral("2031-04")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.trimmed(), QStringLiteral("Проверка за Апрель 2031: расхождений нет."));

        // An unreachable server gives exit code 1, and month 13 gives exit code 2.
        run = runBatch({QStringLiteral("-s"), QStringLiteral("/nonexistent"), QStringLiteral("check"), QStringLiteral("2031-04")},
                       false);
        QCOMPARE(run.code, 1);
        run = runBatch({QStringLiteral("check"), QStringLiteral("2031-13")});
        QCOMPARE(run.code, 2);
    }

    // The three month commands are run by hand on one database, and CloseMonth on a fresh one
    // built the same way. Both must leave identical month states.
    void monthEndIsTheThreeCommands()
    {
        faultyMonth();
        // The three commands one by one, on this copy...
        RebuildShifts(3, 2031);
        RebuildWorks(3, 2031);
        ComputeAveragePrices(3, 2031);
        const auto byHand = monthState();
        // ...and the close on a copy in the same state.
        cleanup();
        init();
        faultyMonth();
        const MonthEndReport report = CloseMonth(3, 2031);
        QCOMPARE(monthState(), byHand);
        QCOMPARE(report.shiftLines, 8);
        QCOMPARE(report.worksLines, 3);
        QCOMPARE(report.pricedRows, 1);
        // Output hours are 8+8+20+8+8+8+8 = 68, since the row without hours adds nothing. Works
        // hours are 4+2+6 = 12.
        QCOMPARE(report.totals.hours, 80); // 68 output hours and 12 works hours
        // The close's findings lack the shift cell, works cell, duplicate line and average price,
        // because the rebuild and the price step inside the close fixed them.
        QCOMPARE(findingKeys(report.findings),
                 (QStringList{"no-card|Безкарточный Б.Б. (№ 4)|2031-03-07|0", "not-listed|Чужой Ч.Ч. (№ 99999)|2031-03-09|0",
                              "namesake|кузнецов  к.к. (№ 6)||0", "namesake|Кузнецов К.К. (№ 5)||0",
                              "zero-price|Петров П.П. (№ 2)|2031-03-05|0", "long-day|Сидоров С.С. (№ 3)|2031-03-06|0",
                              "no-hours|Иванов И.И. (№ 1)|2031-03-04|2", "not-accepted|Петров П.П. (№ 2)|2031-03-05|1",
                              "paper|Чужой Ч.Ч. (№ 99999)||0"}));
        // Closed, the month refuses another close until it is reopened with a reason.
        BatchRun run = runBatch({QStringLiteral("month-end"), QStringLiteral("2031-03")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Месяц Март 2031 закрыт")), qPrintable(run.err));
        run = runBatch({QStringLiteral("reopen"), QStringLiteral("2031-03"), QStringLiteral("--reason"),
                        QStringLiteral("Пересчёт после правки")});
        QCOMPARE(run.code, 0);
        run = runBatch({QStringLiteral("month-end"), QStringLiteral("2031-03")});
        QCOMPARE(run.code, 3); // closed, and the check found something
        QVERIFY(run.out.contains(QStringLiteral("Табель по сменам перестроен: строк 8.")));
        QVERIFY(run.out.contains(QStringLiteral("Месяц Март 2031 закрыт.")));
        QCOMPARE(monthState(), byHand);
    }

    // A quantity of 99 999 999 at 20,00 is 1 999 999 980,00: more than any
    // paper's money column holds. Entered, it is refused; written by the
    // enterprise system, the check lists it and the close refuses, naming it.
    void outsizedRowIsFoundAndStopsTheClose()
    {
        cleanMonth();
        // 99 999 999 × 20 = 1 999 999 980, which is over the limit of 99 999 999,99.
        const OutputRow entered = outputRow(ivanov, product, oper, march(12), 8, 20, 99999999);
        // Amounts are printed with a non-breaking space between thousands and a comma before the
        // fraction.
        const QString amount = QStringLiteral("сумма 1\u00A0999\u00A0999\u00A0980,00 р. больше допустимой 99\u00A0999\u00A0999,99 р.");
        try {
            SaveOutputRow(0, entered);
            QFAIL("saved");
        } catch (const Refusal &e) {
            QCOMPARE(e.text(), QStringLiteral("Сумма 1\u00A0999\u00A0999\u00A0980,00 р. больше допустимой 99\u00A0999\u00A0999,99 р.: такую строку "
                                              "не вместят табели и отчеты. Ничего не сохранено."));
        }
        WorksRow works;
        works.key = {ivanov, kMaintenanceWorks, 0, group};
        works.day = march(12);
        works.hours = 8;
        // 8 hours × 12 500 000,5 = 100 000 004, so a works row just over the limit is refused as
        // well.
        works.price = 12500000.5; // 100 000 004,00
        QVERIFY_THROWS_EXCEPTION(Refusal, SaveWorksRow(0, works));
        // Neither refused save left a row, so the day has no output rows.
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.smena where data = :d"), {{"d", march(12)}}).toInt(), 0);

        // The same row written by SQL bypasses the refusal, so only the check and the close can
        // catch it.
        const int id = output(ivanov, march(12), 1, 8, QStringLiteral("ok"), 20, 99999999);
        QList<Finding> found = CheckMonth(3, 2031);
        // Erase-remove keeps only the outsized findings. Findings of other kinds are not asserted
        // here.
        found.erase(std::remove_if(found.begin(), found.end(), [](const Finding &f) { return f.kind != FindingKind::Outsized; }),
                    found.end());
        QCOMPARE(findingKeys(found), QStringList{"outsized|Иванов И.И. (№ 1)|2031-03-12|1"});
        QCOMPARE(found[0].text, QStringLiteral("Сумма 1\u00A0999\u00A0999\u00A0980,00 р. больше допустимой 99\u00A0999\u00A0999,99 р.: бумаги такую "
                                               "строку не вместят, исправьте её."));
        QCOMPARE(found[0].rows, QStringLiteral("выработка №%1").arg(id));

        // CloseMonth refuses before changing anything: the state matches afterwards, and month-end
        // from the batch exits with 1 and names the row.
        const auto before = monthState();
        try {
            CloseMonth(3, 2031);
            QFAIL("closed");
        } catch (const Refusal &e) {
            QCOMPARE(e.text(), QStringLiteral("Месяц Март 2031 не закрыт: в строках значения, которые не вместят бумаги "
                                              "месяца.\n12.03.2031, Иванов И.И. (№ 1), выработка №%1: %2\nИсправьте эти "
                                              "строки и закройте месяц снова. Ничего не изменено.")
                                   .arg(id)
                                   .arg(amount));
        }
        QCOMPARE(monthState(), before);
        const BatchRun run = runBatch({QStringLiteral("month-end"), QStringLiteral("2031-03")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("выработка №%1: %2").arg(id).arg(amount)), qPrintable(run.err));
    }

    // Rows written by the enterprise system at the limits: which the check
    // lists as more than a paper holds, and as what (the first word of its text).
    void outsizedAtTheLimits_data()
    {
        // Each row inserts one output row by SQL, and found is the first word of the outsized
        // finding's text, empty when there is none. 99 999 999,99 is the largest quantity that
        // passes, 50 000 × 2 000 = 100 000 000 overflows the amount, and a NaN price counts as an
        // amount beyond the limit. 744 = 31 × 24 hours is the most a row may hold.
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("defects");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("found");
        QTest::newRow("small") << 9999.0 << 0 << 999.0 << 8 << "";
        // Negative defects within range raise no finding.
        QTest::newRow("many defects") << 9999.0 << -30000 << 999.0 << 8 << "";
        QTest::newRow("quantity at the limit") << 99999999.99 << 0 << 1.0 << 8 << "";
        QTest::newRow("quantity beyond") << 100000000.0 << 0 << 0.0 << 8 << "Количество";
        QTest::newRow("amount beyond") << 50000.0 << 0 << 2000.0 << 8 << "Сумма";
        QTest::newRow("price no number") << 1.0 << 0 << qQNaN() << 8 << "Сумма";
        QTest::newRow("hours below 0") << 1.0 << 0 << 1.0 << -1 << "Часов";
        QTest::newRow("hours beyond a month") << 1.0 << 0 << 1.0 << 745 << "Часов";
        QTest::newRow("a month's hours") << 1.0 << 0 << 1.0 << 744 << "";
    }
    void outsizedAtTheLimits()
    {
        QFETCH(double, quantity);
        QFETCH(int, defects);
        QFETCH(double, price);
        QFETCH(int, hours);
        QFETCH(QString, found);
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok) "
                            "values (:w, :i, :o, :c, :q, :b, '2031-03-12', 1, :t, 'ok')"),
             {{"w", ivanov}, {"i", product}, {"o", oper}, {"c", price}, {"q", quantity}, {"b", defects}, {"t", hours}});
        QStringList outsized;
        for (const Finding &f : CheckMonth(3, 2031))
            if (f.kind == FindingKind::Outsized)
                outsized << f.text.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(outsized, found.isEmpty() ? QStringList() : QStringList{found});
    }

    // The close commits the rebuilt and signed month first; when the check
    // after it fails (the reports it reconciles read the kinds), month-end
    // says so with a code of its own.
    void checkFailingAfterTheCloseIsSaid()
    {
        faultyMonth();
        // Renaming the kinds table makes the reports that the check reconciles fail after the
        // close has committed its rebuild.
        exec(QStringLiteral("alter table accounts_dep.vid_oper rename to vid_oper_gone"));
        const BatchRun run = runBatch({QStringLiteral("month-end"), QStringLiteral("2031-03")});
        // The rename is undone before any assertion can end the slot, because a failing QCOMPARE
        // returns at once.
        exec(QStringLiteral("alter table accounts_dep.vid_oper_gone rename to vid_oper"));
        // Exit code 4 marks a month that was rebuilt but not checked. The rebuild stays, so the
        // sheet no longer differs.
        QCOMPARE(run.code, 4);
        QVERIFY2(run.err.startsWith(QStringLiteral("Месяц перестроен; проверка не выполнена: ")), qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("Табель по сменам перестроен: строк 8.")));
        QCOMPARE(SheetDifferences(3, 2031), 0); // the rebuild stands
    }

    void faultAtAStepLeavesTheMonth_data()
    {
        QTest::addColumn<QString>("marker");
        // Each marker is the start of a statement CloseMonth issues at one of its steps. The hook
        // turns that statement into one that raises an error.
        QTest::newRow("shift delete") << "delete from accounts_dep.h_tabel where smena>0";
        QTest::newRow("shift insert") << "insert into accounts_dep.h_tabel(smena";
        QTest::newRow("works delete") << "delete from accounts_dep.h_tabel where smena=0";
        QTest::newRow("works insert") << "insert into accounts_dep.h_tabel(i_type";
        QTest::newRow("average price") << "UPDATE accounts_dep.fatigue f SET price";
    }
    void faultAtAStepLeavesTheMonth()
    {
        QFETCH(QString, marker);
        faultyMonth();
        const auto before = monthState();
        // The hook edits each statement's text before it runs. marker is captured by value because
        // the stored hook outlives this scope.
        setStatementHook([marker](QString &text) {
            if (text.contains(marker))
                text = QStringLiteral("do $$ begin raise exception 'refused by the test'; end $$");
        });
        QVERIFY_THROWS_EXCEPTION(DbError, CloseMonth(3, 2031));
        setStatementHook(nullptr);
        // After a fault at any step the month is exactly as before, so nothing from the earlier
        // steps remains.
        QCOMPARE(monthState(), before);
    }

    void screenGroupsFindingsAndClosesTheMonth()
    {
        faultyMonth();
        Finding shiftCell;
        for (int shift = 1; shift <= 4; ++shift) // as the login sets them
            DataModule6->ShiftList(shift)->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
        // The register's date picks the month the check screen opens on.
        Form1->DateT->setDate(march(20));
        withModal([] { Form1->MonthCheckItem->trigger(); },
                  [&](QWidget *screen) {
                      QCOMPARE(screen, static_cast<QWidget *>(MonthCheckForm));
                      QCOMPARE(MonthCheckForm->ComboBox1->currentText(), QStringLiteral("Март"));
                      QTreeWidget *tree = MonthCheckForm->Tree1;
                      // Twelve groups hold the thirteen findings, because the two namesakes share
                      // one group.
                      QCOMPARE(tree->topLevelItemCount(), 12);
                      QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Ячейки табеля по сменам (1)"));
                      QCOMPARE(tree->topLevelItem(4)->text(0), QStringLiteral("Однофамильцы (2)"));
                      // The works cell opens the works list on its day.
                      withModal([&] { emit tree->itemActivated(tree->topLevelItem(1)->child(0), 0); },
                                [&](QWidget *list) {
                                    QCOMPARE(list, static_cast<QWidget *>(Form25));
                                    QCOMPARE(Form25->DTPcker1->date(), march(5));
                                    Form25->close();
                                });
                      // The shift cell closes the check and shows the register on its day and
                      // shift, on the row behind it.
                      shiftCell = MonthCheckForm->Findings.value(tree->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toInt());
                      emit tree->itemActivated(tree->topLevelItem(0)->child(0), 0);
                  });
        // The register now shows day 3 in shift 1, and its current record is the first row the
        // finding names.
        QCOMPARE(Form1->DateT->date(), march(3));
        QVERIFY(Form1->RadioButton1->isChecked());
        QVERIFY2(shiftCell.rows.startsWith(QStringLiteral("№%1:").arg(Form1->DataSource(1)->intValue(QStringLiteral("id")))),
                 qPrintable(shiftCell.rows));
        // Back in the check, the finding left is the current one again.
        withModal([] { Form1->MonthCheckItem->trigger(); },
                  [&](QWidget *) {
                      QTreeWidgetItem *current = MonthCheckForm->Tree1->currentItem();
                      QVERIFY(current);
                      QCOMPARE(current->text(4), shiftCell.rows);
                      QVERIFY(MonthCheckForm->Tree1->wordWrap());
                      MonthCheckForm->close();
                  });

        withModal([] { Form1->MonthEndItem->trigger(); },
                  [&](QWidget *) {
                      QCOMPARE(MonthCheckForm->focusWidget(), static_cast<QWidget *>(MonthCheckForm->Button3));
                      // The queued false answers the close's confirmation, so the first click runs
                      // nothing and the log stays hidden.
                      messages->answers = {false};
                      MonthCheckForm->Button3->click();
                      QCOMPARE(SheetDifferences(3, 2031), 2); // declined: nothing ran
                      QVERIFY(!MonthCheckForm->Memo1->isVisible());
                      // The second click asks again and this time the close runs. Its log appears,
                      // and the tree is refilled with the findings left after the close, starting
                      // with the no-card group.
                      MonthCheckForm->Button3->click();
                      QVERIFY(messages->texts().last().startsWith(QStringLiteral("Закрыть месяц Март 2031?")));
                      QVERIFY(MonthCheckForm->Memo1->isVisible());
                      QVERIFY(MonthCheckForm->Memo1->toPlainText().contains(QStringLiteral("Табель по сменам перестроен: строк 8.")));
                      QCOMPARE(MonthCheckForm->Tree1->topLevelItem(0)->text(0), QStringLiteral("Нет карточки предприятия (1)"));
                      MonthCheckForm->close();
                  });
        // After the close, both differing cells are gone.
        QCOMPARE(SheetDifferences(3, 2031), 0);
    }

    void sheetShowsTheQuietLine()
    {
        faultyMonth();
        Form1->DateT->setDate(march(20));
        withModal([] { Form1->N13->trigger(); },
                  [&](QWidget *) {
                      // The time sheet's status line counts the differing cells and links to the
                      // month check.
                      QVERIFY(Form19->Status->Differences->isVisible());
                      QCOMPARE(Form19->Status->Differences->text(),
                               QStringLiteral("Табель расходится с выработкой: 2 ячейки — <a href=\"check\">Проверка месяца</a>"));
                      // After this rebuild one cell still differs: ivanov's shift cell is fixed
                      // while petrov's works cell remains.
                      Form19->Button1->click(); // the rebuild mends the shift cell
                      QCOMPARE(Form19->Status->Differences->text(),
                               QStringLiteral("Табель расходится с выработкой: 1 ячейка — <a href=\"check\">Проверка месяца</a>"));
                      Form19->close();
                  });
    }

    void cellsCount_data()
    {
        // The word for cells follows Russian plural rules: 1 and 21 take one form, 3 and 104
        // another, and 5, 11 and 12 a third, with the teens counting like five.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1 ячейка";
        QTest::newRow("3") << 3 << "3 ячейки";
        QTest::newRow("5") << 5 << "5 ячеек";
        QTest::newRow("11") << 11 << "11 ячеек";
        QTest::newRow("12") << 12 << "12 ячеек";
        QTest::newRow("21") << 21 << "21 ячейка";
        QTest::newRow("104") << 104 << "104 ячейки";
    }
    void cellsCount()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(CellsCount(n), text);
    }
};

TABEL_TEST_MAIN(TestMonthCheck)
#include "test_monthcheck.moc"
