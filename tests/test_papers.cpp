// Every paper of a month tells the same figure: the same worker, group and
// period show the same kopecks, with and without the coefficient, in the
// reports, the payroll sheet, its workbook and the month's totals; every
// time-sheet line prints, and namesakes are told apart by their numbers.
#include "Dataset.h"
#include "ExcelLink.h"
#include "Layouts.h"
#include "MonthCheck.h"
#include "RowSource.h"
#include "ScreenFixture.h"
#include "Sheets.h"
#include "ShiftSheet.h"
#include "TestSupport.h"
#include "Unit15.h"
#include "Unit6.h"
#include "WorksRows.h"
#include "TimeSheetRows.h"

#include <QJsonObject>
#include <QTemporaryDir>

namespace {
// The month runs from kFrom inclusive to kTo exclusive, matching the "data >= :f and data < :t"
// filters below, so kTo is the first day of April rather than the last day of March.
const QDate kFrom(2031, 3, 1);
const QDate kTo(2031, 4, 1);

// A printed or exported amount in kopecks: "57570,68", "5 574 447,40", "120".
qint64 kopecks(QString text)
{
    // Spaces and no-break spaces (U+00A0) are thousands separators, and the comma is the decimal
    // mark, so "5 574 447,40" becomes "5574447.40" and then 557444740 kopecks.
    text.remove(QLatin1Char(' ')).remove(QChar(0xA0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A text that does not parse aborts the whole test run, not just the current check.
    if (!ok)
        qFatal("not an amount: %s", qPrintable(text));
    // The product is rounded rather than truncated because 57570.68 * 100 in double is a hair
    // below 5757068, and truncating would give 5757067.
    return qRound64(value * 100);
}

bool at(const ReportItem &item, double left)
{
    // Ten is subtracted from the item's left edge before comparing, and a tolerance of 0.01
    // absorbs floating error in the layout's coordinates.
    return qAbs(item.rect.left() - 10 - left) < 0.01;
}

// With and without the coefficient, in kopecks.
using Money = QPair<qint64, qint64>;

// A report's pages, worker by worker: each worker block starts with his name
// and number at the left edge and runs to the next one. Points into `pages`.
QMap<QString, QList<const ReportItem *>> blocks(const QList<ReportPage> &pages, const QSet<QString> &workers)
{
    QMap<QString, QList<const ReportItem *>> out;
    QString current;
    for (const ReportPage &page : pages)
        for (const ReportItem &item : page.items) {
            // Only text items can carry names or amounts.
            if (item.kind != ReportItem::Text)
                continue;
            // The continuation suffix is stripped so a worker's heading repeated on a later page
            // matches his label and his block carries on, instead of being lost.
            const QString text = QString(item.text).remove(QStringLiteral(" (продолжение)"));
            if (at(item, 0) && workers.contains(text)) {
                current = text;
                continue;
            }
            // Items before the first worker heading, such as the report title, belong to no block
            // and are dropped.
            if (!current.isEmpty())
                out[current] << &item;
        }
    return out;
}

// The first amounts at `left` after the label `label` at `labelLeft`, in order.
QList<Money> afterLabels(const QList<const ReportItem *> &items, const QString &label, double labelLeft, double grossLeft,
                         double netLeft)
{
    QList<Money> out;
    for (int i = 0; i < items.size(); ++i) {
        // Only labels in the given column count, so the same word elsewhere on the page starts no
        // entry.
        if (items[i]->text != label || !at(*items[i], labelLeft))
            continue;
        Money m{-1, -1};
        // The scan stops as soon as both amounts are found, so each label takes the nearest pair
        // after it rather than amounts from a later label.
        for (int j = i + 1; j < items.size() && (m.first < 0 || m.second < 0); ++j) {
            if (!items[j]->text.contains(QLatin1Char(',')))
                continue; // a caption repeated atop a page
            if (m.first < 0 && at(*items[j], grossLeft))
                m.first = kopecks(items[j]->text);
            else if (m.second < 0 && at(*items[j], netLeft))
                m.second = kopecks(items[j]->text);
        }
        // A label with no amount after it still yields an entry, with -1 in the missing half, so
        // the mismatch shows up in the comparison rather than shifting later totals.
        out << m;
    }
    return out;
}

QList<ReportPage> report(const QString &name)
{
    // FindReport's result is dereferenced without a check, so the name must be a known report.
    TReportLayout layout(nullptr, name, *FindReport(name));
    layout.SetPeriod(kFrom, kTo, 0);
    return layout.Prepare();
}
} // namespace

class TestPapers : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;

    // Each call inserts one shift line with no defects, the entry day equal to the work day and
    // the row marked 'ok'. The hours go into the time column, which the time-sheet test sums.
    void output(int worker, int product, int oper, const QDate &day, double price, double quantity, int shift = 1,
                int hours = 8)
    {
        exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                            "time, vvod, ok) values (:w, :i, :o, :c, :q, 0, :d, :s, 0, :t, :d, 'ok')"),
             {{"w", worker}, {"i", product}, {"o", oper}, {"c", price}, {"q", quantity}, {"d", day}, {"s", shift},
              {"t", hours}});
    }

    // A group with one product and its operation, for a fixture's rows.
    struct Priced {
        int group, product, oper;
    };
    static Priced pricedProduct()
    {
        // Every fixture opens empty, so the same group and product names can be reused in each
        // test.
        const int group = addGroup(QStringLiteral("Верстаки"));
        const int product = addProduct(QStringLiteral("ВМ-1"), group);
        return {group, product, addOperation(product, QStringLiteral("Резка"))};
    }

    // The workers as papers name them, by id.
    static QMap<int, QString> labels()
    {
        QMap<int, QString> out;
        // The label is built the same way the papers print a worker ("name (№ id)"), so texts on a
        // page can be looked up directly in this map's values.
        for (const QVariantList &r : rows(QStringLiteral("select id, fio || ' (№ ' || id || ')' from accounts_dep.person")))
            out.insert(r[0].toInt(), r[1].toString());
        return out;
    }

private slots:
    void initTestCase() { messages = ScreenFixture::start(); }
    // Reopening the bare fixture before each test gives every test fresh tables, with ids starting
    // again from 1. The later tests rely on this when they expect "№ 1" and an id of 3.
    void init()
    {
        ScreenFixture::open(QStringLiteral("tabel_bare"));
        messages->clear();
    }
    void cleanup() { ScreenFixture::close(); }

    // 300 workers with sub-kopeck prices and works in three groups, and one
    // whose month is 69 084,81 exactly: 57 570,675 without the coefficient,
    // which rounds up to 57 570,68. Every paper shows each worker's and each
    // group's figure as a hand-written statement works it out.
    void everyPaperTellsTheSameFigure()
    {
        // groupNames must list the same captions in the same order as groups, because printed
        // group headings are matched against these strings.
        const QList<int> groups{addGroup(QStringLiteral("Верстаки")), addGroup(QStringLiteral("Сейфы")),
                                addGroup(QStringLiteral("Шкафы"))};
        const QStringList groupNames{QStringLiteral("Верстаки"), QStringLiteral("Сейфы"), QStringLiteral("Шкафы")};
        QList<int> products, opers;
        for (int g = 0; g < 3; ++g) {
            products << addProduct(QStringLiteral("Изделие %1").arg(g + 1), groups[g]);
            opers << addOperation(products[g], QStringLiteral("Резка"));
        }
        exec(QStringLiteral("insert into accounts_dep.person (fio) select 'Работник ' || lpad(n::text, 3, '0') "
                            "from generate_series(1, 300) n"));
        // Each worker gets up to three groups times two days, skipping the pair where (id + j) % 4
        // is 0. Prices carry three decimals. For id 1 and j 0 the price is 1.17 + 2 * 0.413 =
        // 1.996, the quantity is 1 + 7 % 13 = 8, and the line is worth 15.968, which rounds to
        // 15.97.
        exec(QStringLiteral(R"(insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok)
select p.id, (array[:p1, :p2, :p3])[j + 1], (array[:o1, :o2, :o3])[j + 1],
  round(1.17 + ((p.id * (j + 2)) % 23) * 0.413, 3), 1 + (p.id * 7 + j * 3) % 13, 0, d, 1 + j, 0, 2, d, 'ok'
from accounts_dep.person p, generate_series(0, 2) j, (values (date '2031-03-03'), (date '2031-03-17')) days(d)
where (p.id + j) % 4 <> 0)"),
             {{"p1", products[0]}, {"p2", products[1]}, {"p3", products[2]}, {"o1", opers[0]}, {"o2", opers[1]},
              {"o3", opers[2]}});
        // These lines add money outside the shift table, at prices finer than a kopeck. For id 15
        // the first select picks the third group ((15 / 3) % 3 + 1 = 3), with a count of 1 + 15 %
        // 7 = 2 and 2 * 150.3333 = 300.6666, which rounds to 300.67.
        exec(QStringLiteral(R"(insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)
select (array[:g1, :g2, :g3])[(p.id / 3) % 3 + 1], 7777, p.id, date '2031-03-10', 3, 2031, 1, 1 + p.id % 7, 150.3333, 0, p.id % 2
from accounts_dep.person p where p.id % 3 = 0
union all
select (array[:g1, :g2, :g3])[p.id % 3 + 1], 7778, p.id, date '2031-03-11', 3, 2031, 1, 1 + p.id % 5, 180.125, 0, 1
from accounts_dep.person p where p.id % 5 = 0)"),
             {{"g1", groups[0]}, {"g2", groups[1]}, {"g3", groups[2]}});
        const int exact = addWorker(QStringLiteral("Кассиров К.К."));
        // This single line on day 21 gives the worker exactly one group, Сейфы, which the check at
        // the end relies on.
        output(exact, products[1], opers[1], kFrom.addDays(20), 69084.81, 1);

        // Each worker's money in each group, as the rule says, written out here.
        QMap<QPair<int, QString>, Money> expected;
        QMap<int, Money> perWorker;
        Money all{0, 0};
        // Each line is rounded to kopecks before summing, and the figure without the coefficient
        // is the group sum divided by 1.2 and rounded once per worker and group. A worker's figure
        // and the grand figure therefore add up those rounded group values, and every paper must
        // reproduce that sum rather than dividing its own total.
        for (const QVariantList &r : rows(QStringLiteral(R"(with amounts as (
  select s.w_id as w, g.id_class_item as grp, round((s.kol_vo - s.brak) * s.cena::numeric, 2) as a
  from accounts_dep.smena s join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id where s.data >= :f and s.data < :t
  union all
  select f.id_p, f.id_nom, round(f.cnt * f.price, 2) from accounts_dep.fatigue f where f.d_date >= :f and f.d_date < :t)
select a.w, i.s_caption, (sum(a.a) * 100)::bigint, (round(sum(a.a) / 1.2, 2) * 100)::bigint
from amounts a join cmn_classifier.item i on i.id = a.grp group by a.w, i.s_caption)"),
                                                {{"f", kFrom}, {"t", kTo}})) {
            const Money m{r[2].toLongLong(), r[3].toLongLong()};
            expected.insert({r[0].toInt(), r[1].toString()}, m);
            perWorker[r[0].toInt()].first += m.first;
            perWorker[r[0].toInt()].second += m.second;
            all.first += m.first;
            all.second += m.second;
        }
        // This guards against the generated inserts silently producing almost nothing, which would
        // make every later comparison trivially pass.
        QVERIFY(perWorker.size() > 290);
        QCOMPARE(expected.value({exact, QStringLiteral("Сейфы")}), (Money{6908481, 5757068}));
        const QMap<int, QString> names = labels();
        const QSet<QString> workers(names.begin(), names.end());
        QList<QString> mismatches;
        // Mismatches are collected instead of failing at once, so one run reports up to ten
        // differences across all papers. The single assertion comes after the month totals.
        auto check = [&](const QString &paper, const QString &what, const Money &got, const Money &want) {
            if (got != want && mismatches.size() < 10)
                mismatches << QStringLiteral("%1, %2: %3 / %4, should be %5 / %6")
                                  .arg(paper, what)
                                  .arg(got.first)
                                  .arg(got.second)
                                  .arg(want.first)
                                  .arg(want.second);
        };

        // The payroll sheet: one line per worker and group.
        const MonthSheet &payroll = *FindSheet(QStringLiteral("payroll"));
        Dataset lines(&DataModule6->ADO_DB, QStringLiteral("lines"));
        lines.setSql(payroll.sql);
        SetMonth(&lines, 3, 2031);
        lines.open();
        // The sheet has one line per worker and group pair, so its row count must equal the number
        // of pairs the statement produced.
        QCOMPARE(lines.recordCount(), expected.size());
        for (lines.first(); !lines.eof(); lines.next())
            check(QStringLiteral("Общий табель ЗП"), lines.text(QStringLiteral("worker")),
                  {qRound64(lines.number(QStringLiteral("sum_all")) * 100), qRound64(lines.number(QStringLiteral("sum_all_12")) * 100)},
                  expected.value({lines.intValue(QStringLiteral("w_id")), lines.text(QStringLiteral("s_nom"))}));
        // ... and its workbook's grand total.
        ExcelLink excel;
        excel.ExcelOpen(QString());
        DatasetRows rowsOfSheet(&lines);
        // The workbook is filled from the same open dataset, so the lines are still open here and
        // are closed only afterwards.
        FillSheetWorkbook(excel, payroll, rowsOfSheet, lines.recordCount(), QStringLiteral("Март 2031"));
        const auto &cells = excel.workbook().sheets[0].cells;
        int last = 0;
        // The callback tracks the highest row used, which is where the grand total row is expected
        // to be.
        cells.forEach([&last](int row, int, const ExcelLink::Cell &) {
            last = qMax(last, row);
            return true;
        });
        // Column 1 of the last row must hold the total label before columns 3 and 4 are read as
        // the two amounts.
        QCOMPARE(cells.value({last, 1}).text, QStringLiteral("ИТОГО:"));
        check(QStringLiteral("Общий табель ЗП, Excel"), QStringLiteral("ИТОГО"),
              {kopecks(cells.value({last, 3}).text), kopecks(cells.value({last, 4}).text)}, all);
        lines.close();

        // The report by workers: each group's "Итого:" and the worker's own.
        const QList<ReportPage> workersPages = report(QStringLiteral("workers"));
        // byWorkers points into workersPages, which is kept in a named variable so the pages
        // outlive every use of these pointers, including the final check.
        const auto byWorkers = blocks(workersPages, workers);
        // The counts being equal means every worker with money has a block and no other block was
        // picked up.
        QCOMPARE(byWorkers.size(), perWorker.size());
        for (auto w = perWorker.begin(); w != perWorker.end(); ++w) {
            const QList<const ReportItem *> items = byWorkers.value(names.value(w.key()));
            // The group totals come in print order and are paired with the group headings found at
            // the left edge. That is why the two counts must agree before they are zipped
            // together.
            QList<Money> groupTotals = afterLabels(items, QStringLiteral("Итого:"), 123, 138, 163);
            QStringList groupsPrinted;
            for (const ReportItem *item : items)
                if (at(*item, 0) && groupNames.contains(item->text))
                    groupsPrinted << item->text;
            QCOMPARE(groupTotals.size(), groupsPrinted.size());
            for (int g = 0; g < groupsPrinted.size(); ++g)
                check(QStringLiteral("Отчет по рабочим"), names.value(w.key()) + QLatin1Char('/') + groupsPrinted[g],
                      groupTotals[g], expected.value({w.key(), groupsPrinted[g]}));
            Money own{-1, -1};
            for (const ReportItem *item : items) {
                // The loop overwrites on each match, so the last amounts in each column win. That
                // is the worker's own total, printed after his group totals.
                if (at(*item, 138))
                    own.first = kopecks(item->text);
                // The column caption in the net column is skipped because parsing it as an amount
                // would abort the run.
                if (at(*item, 163) && item->text != QStringLiteral("Сумма без Р/К"))
                    own.second = kopecks(item->text);
            }
            check(QStringLiteral("Отчет по рабочим"), names.value(w.key()), own, w.value());
        }

        // The detailed report: the worker's "Итого:".
        const QList<ReportPage> detailedPages = report(QStringLiteral("workers-detail"));
        const auto detailed = blocks(detailedPages, workers);
        QCOMPARE(detailed.size(), perWorker.size());
        for (auto w = perWorker.begin(); w != perWorker.end(); ++w) {
            // The detailed report uses different columns, and each worker must have exactly one
            // total label in it.
            const QList<Money> totals =
                afterLabels(detailed.value(names.value(w.key())), QStringLiteral("Итого:"), 85, 132, 164);
            QCOMPARE(totals.size(), 1);
            check(QStringLiteral("Детальный отчет по рабочим"), names.value(w.key()), totals[0], w.value());
        }

        // The month's totals, as the close reports them.
        const MonthTotals totals = MonthTotalsOf(3, 2031);
        check(QStringLiteral("Закрытие месяца"), QStringLiteral("итого"),
              {qRound64(totals.money * 100), qRound64(totals.moneyWithout * 100)}, all);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));

        // The exact half, as printed.
        const QList<const ReportItem *> kassirov = byWorkers.value(names.value(exact));
        // The exact worker must print 69 084,81 and 57 570,68 exactly, with the half kopeck
        // rounded up.
        QCOMPARE(afterLabels(kassirov, QStringLiteral("Итого:"), 123, 138, 163), (QList<Money>{{6908481, 5757068}}));
    }

    // A worker whose card carries another code (id 3, code 9003), one found
    // by his code only, and one without a card: every line of the time sheet
    // prints, under the card's name, else the list's, with the worker's number,
    // and the sheet's hours are the table's.
    void everyTimeSheetLinePrints()
    {
        const auto [group, product, oper] = pricedProduct();
        const int antonov = addWorker(QStringLiteral("Антонов А.А."));
        const int borisov = addWorker(QStringLiteral("Борисов Б.Б."));
        const int coded = addWorker(QStringLiteral("Кодов К.К."));
        const int noCard = addWorker(QStringLiteral("Безкарточный Б.Б."));
        // This test relies on a fresh fixture, where the third worker added gets id 3, so the code
        // 9003 differs from his id.
        QCOMPARE(coded, 3);
        exec(QStringLiteral("update cmn_contractor.person set s_code = '9003' where id = :id"), {{"id", coded}});
        // The worker's own card loses its code, and a second card with his id as its code is
        // added. He can then be found only through that code, and the card's caption is the name
        // expected in print.
        exec(QStringLiteral("update cmn_contractor.person set s_code = null where id = :id"), {{"id", borisov}});
        exec(QStringLiteral("insert into cmn_contractor.person (id, s_caption, s_code) values (900001, 'Борисов Б.Б. (карточка)', "
                            ":code)"),
             {{"code", QString::number(borisov)}});
        // With the card deleted, this worker can be printed only under the name from the worker
        // list.
        exec(QStringLiteral("delete from cmn_contractor.person where id = :id"), {{"id", noCard}});
        output(antonov, product, oper, kFrom.addDays(1), 10, 1, 1, 8);
        output(borisov, product, oper, kFrom.addDays(1), 10, 1, 2, 7);
        output(coded, product, oper, kFrom.addDays(2), 10, 1, 1, 6);
        output(noCard, product, oper, kFrom.addDays(3), 10, 1, 1, 5);
        // The hours land on days 2, 3 and 4 of March, so columns d2 to d4 must add up to 8 + 7 + 6
        // + 5 = 26.
        RebuildShifts(3, 2031);
        QCOMPARE(scalar(QStringLiteral("select sum(d2) + sum(d3) + sum(d4) from accounts_dep.h_tabel")).toInt(), 26);

        // The expected order is alphabetical by printed name, which places the card-less worker
        // between the first worker and the one found by code.
        const QStringList printed{"Антонов А.А. (№ 1)", "Безкарточный Б.Б. (№ 4)", "Борисов Б.Б. (карточка) (№ 2)",
                                  "Кодов К.К. (№ 3)"};
        Form15->SetMonth(3, 2031);
        const QList<ReportPage> pages = Form15->Prepare();
        QStringList names;
        for (const QString &text : pages[0].texts())
            if (text.contains(QStringLiteral("(№ ")))
                names << text;
        QCOMPARE(names, printed);
        // The two texts after the coded worker's name must both be 6, his only shift's hours.
        QCOMPARE(pages[0].texts().mid(pages[0].texts().indexOf(printed[3]), 3), (QStringList{printed[3], "6", "6"}));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("month.xlsx"));
        // The batch export must write the same four lines to rows 3 to 6 in the printed order, and
        // the AG cells of those rows must hold the same 26 hours in total.
        const BatchRun run = runBatch({"export", "shift-sheet", "2031-03", "-o", file});
        QCOMPARE(run.code, 0);
        const QJsonObject cells = xlsxCells(file);
        int hours = 0;
        for (int row = 3; row <= 6; ++row) {
            QCOMPARE(xlsxValue(cells, QStringLiteral("A%1").arg(row)).toString(), printed[row - 3]);
            hours += xlsxValue(cells, QStringLiteral("AG%1").arg(row)).toInt();
        }
        QCOMPARE(hours, 26);

        // The shift tabs list the same lines.
        Dataset *first = DataModule6->H_Tabel_1;
        first->close();
        first->setParams(MonthBinds(3, 2031));
        first->open();
        QStringList tab;
        for (first->first(); !first->eof(); first->next())
            tab << first->text(QStringLiteral("worker"));
        first->close();
        QCOMPARE(tab, (QStringList{printed[0], printed[1], printed[3]}));
    }

    // Two workers of one name: every paper prints each with his number, and
    // all of them put the first number first.
    void namesakesAreToldApartInOneOrder()
    {
        const auto [group, product, oper] = pricedProduct();
        const int first = addWorker(QStringLiteral("Иванов И.И."));
        const int second = addWorker(QStringLiteral("Иванов И.И."));
        // The second one's rows come first, so an order by the name alone would list him first.
        for (int w : {second, first}) {
            output(w, product, oper, kFrom.addDays(w), 10 * w, 1);
            WorksRow works;
            works.key = {w, 7777, 0, group};
            works.day = kFrom.addDays(5);
            works.hours = 1;
            works.price = 100;
            SaveWorksRow(0, works);
        }
        RebuildShifts(3, 2031);
        const QStringList both{"Иванов И.И. (№ 1)", "Иванов И.И. (№ 2)"};
        // A sheet can have several lines per worker, so only the first appearance of each label is
        // kept, and the order of first appearances is compared.
        for (const MonthSheet &sheet : MonthSheets()) {
            Dataset q(&DataModule6->ADO_DB, QStringLiteral("q"));
            q.setSql(sheet.sql);
            SetMonth(&q, 3, 2031);
            q.open();
            QStringList got;
            for (q.first(); !q.eof(); q.next())
                if (!got.contains(q.text(QStringLiteral("worker"))))
                    got << q.text(QStringLiteral("worker"));
            if (sheet.variant == 15 || sheet.variant == 7778)
                QVERIFY(got.isEmpty()); // no average piece-rate works
            else
                QVERIFY2(got == both, qPrintable(sheet.name + QStringLiteral(" ") + got.join(QStringLiteral(", "))));
        }
        // Both reports must print each namesake exactly once under his own number, with the first
        // id first.
        for (const QString &name : {QStringLiteral("workers"), QStringLiteral("workers-detail")}) {
            QStringList got;
            for (const ReportPage &page : report(name))
                for (const QString &text : page.texts())
                    if (text.startsWith(QStringLiteral("Иванов")))
                        got << text;
            QCOMPARE(got, both);
        }
    }
};

TABEL_TEST_MAIN(TestPapers)
#include "test_papers.moc"
