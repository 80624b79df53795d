// The platform layer: statement parameters, the static-cursor dataset, the
// transaction guard, number formats and the application's error handling.
#include "Command.h"
#include "GridComfort.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "Handler.h"
#include "Format.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "Unit6.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>

// Tests run on a fresh tabel_bare database each time, with DataModule6 built directly rather than
// through screens, and vid_oper reduced to five kinds. The lower-case сборка lets case-blind
// filtering, finding and sorting be told apart from exact matching.
class TestPlatform : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;

    // A dataset over accounts_dep.vid_oper tied to the "vid" column and parented to the test
    // object. It has no writer, so it stays read-only, as aDatasetWithoutAWriterIsNotEditable
    // checks.
    Dataset *kinds()
    {
        auto *ds = new Dataset(&DataModule6->ADO_DB, QStringLiteral("kinds"), this);
        ds->setTable(QStringLiteral("accounts_dep.vid_oper"), QStringLiteral("vid"));
        return ds;
    }

private slots:
    void initTestCase()
    {
        DataModule6 = new TDataModule6(this);
        messages = recordMessages();
    }
    void init()
    {
        TestDb::create(QStringLiteral("tabel_bare"));
        messages->clear();
        // Clears norm and oper as well as vid_oper, then inserts five kinds, so every count below
        // starts from 5.
        exec(QStringLiteral("delete from accounts_dep.norm; delete from accounts_dep.oper; delete from accounts_dep.vid_oper"));
        exec(QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('Резка'), ('Гибка'), ('Сварка'), "
                            "('сборка'), ('Покраска')"));
    }
    void cleanup() { TestDb::dropCurrent(); }

    // Each row gives the statement, the text expected with $n placeholders, and the parameter
    // names in order of appearance. "::" casts, names inside single or double quotes, and doubled
    // quotes are passed over. Names are lower-cased, and a repeated name keeps its first number
    // while still being listed each time.
    void namedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "select * from t where d=:data and ok!=:ok" << "select * from t where d=$1 and ok!=$2"
                               << QStringList{"data", "ok"};
        QTest::newRow("casts are not parameters")
            << "select kol_vo::numeric, s_code::t_id from t where a=:A" << "select kol_vo::numeric, s_code::t_id from t where a=$1"
            << QStringList{"a"};
        QTest::newRow("quoted text is left alone")
            << "select ':x', \"a:b\" from t where c = :c_1" << "select ':x', \"a:b\" from t where c = $1" << QStringList{"c_1"};
        QTest::newRow("doubled quote inside text") << "select 'it''s :y' where z=:z" << "select 'it''s :y' where z=$1"
                                                   << QStringList{"z"};
        QTest::newRow("repeated name: one parameter") << "select :d_date1 < :D_DATE1 and :x > 0" << "select $1 < $1 and $2 > 0"
                                                      << QStringList{"d_date1", "d_date1", "x"};
        QTest::newRow("time literal") << "select to_date(:d, 'HH24:MI:SS')" << "select to_date($1, 'HH24:MI:SS')"
                                      << QStringList{"d"};
    }
    void namedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, numbered);
        QFETCH(QStringList, names);
        // Parsing and numbering are separate steps; numbered gives the text the server receives.
        const ParsedSql parsed = parseNamedParams(sql);
        QStringList order;
        QCOMPARE(parsed.numbered(&order), numbered);
        QCOMPARE(parsed.names, names);
    }

    // MASK finds :Mask whatever its case. Of the five kinds only Резка begins with an upper-case
    // Р, hence a count of 1. An unknown name throws at once rather than being ignored.
    void parametersIgnoreCaseAndRejectUnknownNames()
    {
        Dataset ds(&DataModule6->ADO_DB, QStringLiteral("q"));
        ds.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where vid like :Mask"));
        ds.setParam(QStringLiteral("MASK"), QStringLiteral("Р%"));
        ds.open();
        QCOMPARE(ds.intValue(QStringLiteral("CNT")), 1);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ds.setParam(QStringLiteral("nope"), 1));
    }

    // A parameter never given a value keeps the statement from running, rather
    // than going to the server as NULL; one set to NULL runs.
    void unsetParameterRefusesToRun()
    {
        // open throws before anything is read, and the dataset stays inactive. Once b is set to an
        // invalid QVariant the statement runs, vid = NULL matches nothing, and only Резка is
        // counted.
        Dataset ds(&DataModule6->ADO_DB, QStringLiteral("q"));
        ds.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where vid = :a or vid = :b"));
        ds.setParam(QStringLiteral("a"), QStringLiteral("Резка"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ds.open());
        QVERIFY(!ds.active());
        ds.setParam(QStringLiteral("b"), QVariant());
        ds.open();
        QCOMPARE(ds.intValue(QStringLiteral("cnt")), 1);
    }

    // Values reach the server as parameters of their own type, and come back as such.
    void valuesKeepTheirTypes()
    {
        // Each result shows its value was bound with its type. 41 + 1 = 42, and 2^40 doubled stays
        // a 64-bit 2^41. 31 December 2031 plus one day rolls to 1 January 2032, and 0.5 / 4 =
        // 0.125. 1.005 comes back through numeric(6,2) as 1.01, and a NULL cast to int returns as
        // a null int QVariant.
        const QList<QVariantList> got = rows(QStringLiteral("select :i + 1 as i, :l * 2 as l, :d + 1 as d, :f / 4 as f, "
                                                           ":t || '!' as t, :n::numeric(6,2) as n, :b as b, :nothing::int as z"),
                                             {{"i", 41}, {"l", qlonglong(1) << 40}, {"d", QDate(2031, 12, 31)}, {"f", 0.5},
                                              {"t", QStringLiteral("Ёж")}, {"n", 1.005}, {"b", true}, {"nothing", QVariant()}});
        QCOMPARE(got, (QList<QVariantList>{{42, qlonglong(1) << 41, QDate(2032, 1, 1), 0.125, QStringLiteral("Ёж!"), 1.01,
                                             true, QVariant(QMetaType::fromType<int>())}}));
    }

    void typedTextIsBoundAsItIs()
    {
        // A quote, a backslash, guillemets and a semicolon go into the table as plain characters,
        // so the equality lookup with the same bound text finds exactly one row.
        const QString name = QStringLiteral("O'Brien \\ «Ёж» ; drop table x");
        Command::run(&DataModule6->ADO_DB, QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:v)"),
                     {{QStringLiteral("v"), name}});
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid = :v"),
                        {{QStringLiteral("v"), name}})
                     .toInt(),
                 1);
    }

    // Record numbers count from 1. Reopening at 3 stays at 3 whether four or five rows remain, but
    // 5 is past the end of four rows and falls back to 1.
    void recordNumberSurvivesReopen_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("deleteRows");
        QTest::addColumn<int>("expected");
        QTest::newRow("same count") << 3 << 0 << 3;
        QTest::newRow("list still long enough") << 3 << 1 << 3;
        QTest::newRow("list now shorter") << 5 << 1 << 1;
    }
    void recordNumberSurvivesReopen()
    {
        QFETCH(int, at);
        QFETCH(int, deleteRows);
        QFETCH(int, expected);
        Dataset *ds = kinds();
        ds->open();
        QCOMPARE(ds->recordCount(), 5);
        ds->setRecNo(at);
        if (deleteRows)
            exec(QStringLiteral("delete from accounts_dep.vid_oper where vid = 'Гибка'"));
        // reopen takes the position to return to; here it is the current one.
        ds->reopen(ds->recNo());
        QCOMPARE(ds->recNo(), expected);
    }

    // The statement is swapped for one naming a missing table, so the reopen fails with DbError.
    // The five rows read before, with record 2 as current, stay as they were.
    void failedReopenKeepsTheRows()
    {
        Dataset *ds = kinds();
        ds->open();
        ds->setRecNo(2);
        const QString second = ds->text(QStringLiteral("vid"));
        ds->setSql(QStringLiteral("select * from accounts_dep.no_such_table"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds->reopen(2));
        QCOMPARE(ds->recordCount(), 5);
        QCOMPARE(ds->text(QStringLiteral("vid")), second);
    }

    // Filtering matches the start of vid whatever the case of either side, so С and с both keep
    // Сварка and сборка. A text found only inside a name keeps nothing.
    void beginsWithFilterIgnoresCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("upper") << "С" << QStringList{"Сварка", "сборка"};
        QTest::newRow("lower") << "с" << QStringList{"Сварка", "сборка"};
        QTest::newRow("longer") << "СВА" << QStringList{"Сварка"};
        QTest::newRow("inside the name does not match") << "арка" << QStringList{};
    }
    void beginsWithFilterIgnoresCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        Dataset *ds = kinds();
        ds->open();
        ds->setFilter(Dataset::beginsWith(QStringLiteral("vid"), typed));
        ds->setFiltered(true);
        QStringList seen;
        for (ds->first(); !ds->eof(); ds->next())
            seen << ds->text(QStringLiteral("vid"));
        // The filtered rows' order is not under test, so both lists are sorted.
        seen.sort();
        expected.sort();
        QCOMPARE(seen, expected);
        // Switching the filter off brings every row back.
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), 5);
    }

    // A filter switched on or off keeps the current record while it is shown,
    // as a client cursor does; one it hides gives way to the first shown.
    void filterKeepsTheCurrentRecordWhileShown_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filtered"); // the current record with the filter on
        QTest::addColumn<QString>("unfiltered"); // and after it is switched off
        QTest::newRow("still shown") << "сборка" << "С" << "сборка" << "сборка";
        QTest::newRow("hidden") << "Гибка" << "С" << "Сварка" << "Сварка";
        QTest::newRow("nothing shown") << "Сварка" << "Я" << "" << "Гибка";
    }
    void filterKeepsTheCurrentRecordWhileShown()
    {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QString, filtered);
        QFETCH(QString, unfiltered);
        Dataset *ds = kinds();
        ds->open();
        // locate makes the given kind current before the filter is set.
        QVERIFY(ds->locate(QStringLiteral("vid"), current));
        ds->setFilter(Dataset::beginsWith(QStringLiteral("vid"), typed));
        ds->setFiltered(true);
        QCOMPARE(ds->text(QStringLiteral("vid")), filtered);
        ds->setFiltered(false);
        QCOMPARE(ds->text(QStringLiteral("vid")), unfiltered);
    }

    // Field names in locate are case-blind, as ID finds the id column. A key that matches no row
    // returns false, and the current record stays on Сварка.
    void locateMovesToTheRow()
    {
        Dataset *ds = kinds();
        ds->open();
        const int id = scalar(QStringLiteral("select id from accounts_dep.vid_oper where vid = 'Сварка'")).toInt();
        QVERIFY(ds->locate(QStringLiteral("ID"), id));
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Сварка"));
        QVERIFY(!ds->locate(QStringLiteral("id"), -5));
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Сварка"));
    }

    // The dataset hands each change to its writer, with the row's key, and
    // keeps what the writer answers as the stored row.
    void editingWritesThroughItsWriter()
    {
        QStringList calls;
        RowWriter writer;
        // insert answers with a generated id and a changed name, and the dataset stores that
        // answer rather than what was posted.
        writer.insert = [&](const QVariantMap &changed) {
            calls << QStringLiteral("insert ") + changed.value(QStringLiteral("vid")).toString();
            return QVariantMap{{QStringLiteral("id"), 99}, {QStringLiteral("vid"), QStringLiteral("Гравировка (записано)")}};
        };
        // update answers with an empty map, and the row keeps the posted value, as the later check
        // shows.
        writer.update = [&](const QVariant &key, const QVariantMap &changed) {
            calls << QStringLiteral("update %1 ").arg(key.toInt()) + changed.value(QStringLiteral("vid")).toString();
            return QVariantMap();
        };
        writer.remove = [&](const QVariant &key) { calls << QStringLiteral("remove %1").arg(key.toInt()); };
        Dataset *ds = kinds();
        ds->setWriter(writer);
        ds->open();
        ds->append();
        // A new row has no record number until it is posted.
        QCOMPARE(ds->recNo(), -1);
        ds->setValue(QStringLiteral("vid"), QStringLiteral("Гравировка"));
        ds->post();
        QCOMPARE(ds->intValue(QStringLiteral("id")), 99); // the generated key came back
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Гравировка (записано)"));
        QCOMPARE(ds->recordCount(), 6);

        QVERIFY(ds->locate(QStringLiteral("vid"), QStringLiteral("Резка")));
        const int cut = ds->intValue(QStringLiteral("id"));
        ds->edit();
        ds->setValue(QStringLiteral("vid"), QStringLiteral("Резка лазерная"));
        ds->post();
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Резка лазерная"));
        QVERIFY(ds->locate(QStringLiteral("vid"), QStringLiteral("Гибка")));
        const int bend = ds->intValue(QStringLiteral("id"));
        ds->remove();
        QCOMPARE(ds->recordCount(), 5);
        // The log shows one insert, one update and one remove, in that order. The update and the
        // remove carry the row's id as key.
        QCOMPARE(calls, (QStringList{QStringLiteral("insert Гравировка"), QStringLiteral("update %1 Резка лазерная").arg(cut),
                                     QStringLiteral("remove %1").arg(bend)}));
    }

    // A row is read into values only when asked for: removing a row (which
    // moves those after it), editing, appending and sorting leave every row
    // with its own values.
    void rowsKeepTheirValuesThroughChanges_data()
    {
        // Expected names are in display order. Sorting by id descending puts Покраска first,
        // filtering on с leaves Сварка and сборка, and an edit adds "!" to the name.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing changed") << QStringList{} << QStringList{"Резка", "Гибка", "Сварка", "сборка", "Покраска"};
        QTest::newRow("a middle row removed") << QStringList{"remove Гибка"}
                                              << QStringList{"Резка", "Сварка", "сборка", "Покраска"};
        QTest::newRow("edited, then a row before it removed")
            << QStringList{"edit сборка", "remove Гибка"} << QStringList{"Резка", "Сварка", "сборка!", "Покраска"};
        QTest::newRow("appended, then the first removed")
            << QStringList{"append Гравировка", "remove Резка"}
            << QStringList{"Гибка", "Сварка", "сборка", "Покраска", "Гравировка"};
        QTest::newRow("sorted, then removed") << QStringList{"sort", "remove Сварка"}
                                              << QStringList{"Покраска", "сборка", "Гибка", "Резка"};
        QTest::newRow("filtered, then removed") << QStringList{"filter", "remove Сварка"}
                                                << QStringList{"сборка"};
    }
    void rowsKeepTheirValuesThroughChanges()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        RowWriter writer;
        writer.insert = [](const QVariantMap &changed) {
            return QVariantMap{{QStringLiteral("id"), 99}, {QStringLiteral("vid"), changed.value(QStringLiteral("vid"))}};
        };
        writer.update = [](const QVariant &, const QVariantMap &) { return QVariantMap(); };
        writer.remove = [](const QVariant &) {};
        auto *ds = new Dataset(&DataModule6->ADO_DB, QStringLiteral("kinds"), this);
        ds->setSql(QStringLiteral("select id, vid from accounts_dep.vid_oper order by id"));
        ds->setWriter(writer);
        ds->open();
        const QString vid = QStringLiteral("vid");
        // Each step is an action word and, for most, a kind name. remove and edit first locate
        // their row, and edit relies on setValue alone to start editing. post follows every step,
        // including those that leave nothing pending.
        for (const QString &step : steps) {
            const QString what = step.section(QLatin1Char(' '), 0, 0);
            const QString name = step.section(QLatin1Char(' '), 1);
            if (what == QLatin1String("remove") || what == QLatin1String("edit"))
                QVERIFY(ds->locate(vid, name));
            if (what == QLatin1String("remove"))
                ds->remove();
            else if (what == QLatin1String("edit"))
                ds->setValue(vid, name + QLatin1Char('!'));
            else if (what == QLatin1String("append")) {
                ds->append();
                ds->setValue(vid, name);
            } else if (what == QLatin1String("sort"))
                ds->sortBy(QStringLiteral("id"), Qt::DescendingOrder);
            else if (what == QLatin1String("filter")) {
                ds->setFilter(Dataset::beginsWith(vid, QStringLiteral("с")));
                ds->setFiltered(true);
            }
            ds->post();
        }
        QStringList shown;
        // valueAt reads by display position, so this checks the values each shown row holds after
        // the steps.
        for (int r = 0; r < ds->recordCount(); ++r)
            shown << ds->valueAt(r, ds->fieldIndex(vid)).toString();
        QCOMPARE(shown, expected);
        // Each row's key still goes with its name.
        for (int r = 0; r < ds->recordCount(); ++r) {
            const QVariant id = ds->valueAt(r, ds->fieldIndex(QStringLiteral("id")));
            // The appended row's key 99 comes from the writer and was never stored, so that row is
            // skipped. The writer's update stores nothing either, so an edited row's stored name
            // gets its "!" back before comparing. For other rows, chopped(1) of e.g. "Резка" gives
            // "Резк", which matches no edit step.
            if (id.toInt() != 99)
                QCOMPARE(scalar(QStringLiteral("select vid from accounts_dep.vid_oper where id = :id"), {{"id", id}}).toString() +
                             (steps.contains(QStringLiteral("edit ") + expected.value(r).chopped(1)) ? QStringLiteral("!")
                                                                                                     : QString()),
                         expected.value(r));
        }
    }

    // With no writer set, append and remove throw logic_error.
    void aDatasetWithoutAWriterIsNotEditable()
    {
        Dataset *ds = kinds();
        ds->open();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ds->append());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ds->remove());
    }

    // The failing insert throws DbError inside the outer transaction, which is left uncommitted.
    // The inner transaction's commit does not keep its row, so both earlier inserts vanish and the
    // count stays 5. A transaction committed normally then brings it to 6.
    void transactionIsAllOrNothing()
    {
        auto insert = [](const QString &name) {
            Command::run(&DataModule6->ADO_DB, QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:v)"),
                         {{QStringLiteral("v"), name}});
        };
        try {
            Transaction tx(&DataModule6->ADO_DB);
            insert(QStringLiteral("первая"));
            {
                Transaction inner(&DataModule6->ADO_DB);
                insert(QStringLiteral("вторая"));
                inner.commit();
            }
            Command::run(&DataModule6->ADO_DB, QStringLiteral("insert into accounts_dep.no_such_table values (1)"));
            tx.commit();
            // Reached only if the bad insert did not throw.
            QFAIL("the failing statement did not throw");
        } catch (const DbError &) {
        }
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper")).toInt(), 5);
        {
            Transaction tx(&DataModule6->ADO_DB);
            insert(QStringLiteral("третья"));
            tx.commit();
        }
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper")).toInt(), 6);
    }

    // The styler is called per cell with the row and column, and paints only the vid cell of row
    // 0. Record numbers count from 1 and grid rows from 0, so record 4 is row 3 and row 1 is
    // record 2, in both directions.
    void gridFollowsTheCursorAndColoursCells()
    {
        Dataset *ds = kinds();
        ds->open();
        DataGrid grid(nullptr, QStringLiteral("grid"));
        grid.setColumns({{QStringLiteral("vid"), QStringLiteral("Вид"), 100}, {QStringLiteral("id"), QStringLiteral("Код"), 50}});
        grid.setStyler([](int row, const GridColumn &col, CellStyle &style) {
            if (col.field == QLatin1String("vid") && row == 0)
                style.foreground = Qt::red;
        });
        grid.setDataset(ds);
        QCOMPARE(grid.model()->rowCount(), 5);
        QCOMPARE(grid.model()->data(grid.model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        ds->setRecNo(4);
        QCOMPARE(grid.currentIndex().row(), 3);
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(ds->recNo(), 2);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(), true);
        // Numbers to the right, texts to the left, unless a column says otherwise.
        QCOMPARE(grid.model()->data(grid.model()->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(grid.model()->data(grid.model()->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
    }

    // Money is never cut: an amount column widens to its widest amount, and
    // keeps its own width when that is enough.
    void amountColumnsFitTheirAmounts()
    {
        Dataset ds(&DataModule6->ADO_DB, QStringLiteral("amounts"));
        ds.setSql(QStringLiteral("select * from (values ('Иванов И.И.', 211259.45::numeric, 8), ('Петров П.П.', 6310.4, 10)) "
                                 "v(fio, summa, hours)"));
        ds.open();
        DataGrid grid(nullptr, QStringLiteral("grid"));
        // The amount column is declared 40 wide with mask #0.00; the name and hours columns keep
        // their given 120 and 30.
        grid.setColumns({{QStringLiteral("fio"), QStringLiteral("ФИО"), 120},
                         {QStringLiteral("summa"), QStringLiteral("Итого (р.)"), 40, {}, true, QColor(), QStringLiteral("#0.00")},
                         {QStringLiteral("hours"), QStringLiteral("Часы"), 30}});
        grid.setDataset(&ds);
        // Amounts show with a non-breaking space between thousands and a comma before the
        // decimals.
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("211\u00A0259,45"));
        QFont bold = grid.font();
        bold.setBold(true);
        // The width is measured against the amount in bold, so even bold text fits.
        QVERIFY(grid.columnWidth(1) > QFontMetrics(bold).horizontalAdvance(QStringLiteral("211\u00A0259,45")));
        QCOMPARE(grid.columnWidth(0), 120);
        QCOMPARE(grid.columnWidth(2), 30);
        // Read again with a larger amount, it widens again.
        ds.setSql(QStringLiteral("select 'Сидоров С.С.' as fio, 12345678.9::numeric as summa, 8 as hours"));
        // Reopening with new SQL works the width out again from the new rows.
        ds.reopen();
        QVERIFY(grid.columnWidth(1) > QFontMetrics(bold).horizontalAdvance(QStringLiteral("12\u00A0345\u00A0678,90")));
    }

    // The widest amount is found by its shape: the sign, digits a rounding
    // adds, and decimals a mask lets go are each a shape of their own.
    void amountColumnsFitEveryShape_data()
    {
        // Each row lists the amounts, the column's mask and the text that should come out widest.
        // 9999.999 rounds up to 10 000,00, one digit more than 9999.99. With #0.00## up to four
        // decimals show, so 1,2345 outruns 10,00.
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("widest");
        QTest::newRow("a sign") << "99999.99, -99999.99, 5" << "#0.00" << "-99\u00A0999,99";
        QTest::newRow("rounded up a digit") << "9999.99, 9999.999" << "#0.00" << "10\u00A0000,00";
        QTest::newRow("negative rounding to zero") << "-0.001, -1" << "#0.00" << "-1,00";
        QTest::newRow("decimals that go") << "9.99, 1.2345, 10" << "#0.00##" << "1,2345";
        QTest::newRow("whole numbers") << "7, 12345" << "#0.00" << "12\u00A0345,00";
    }
    void amountColumnsFitEveryShape()
    {
        QFETCH(QString, amounts);
        QFETCH(QString, mask);
        QFETCH(QString, widest);
        QStringList rows;
        // Each amount becomes a float8 row of a VALUES list with one column named summa.
        for (const QString &a : amounts.split(QStringLiteral(", ")))
            rows << QStringLiteral("(%1::float8)").arg(a);
        Dataset ds(&DataModule6->ADO_DB, QStringLiteral("amounts"));
        ds.setSql(QStringLiteral("select * from (values %1) v(summa)").arg(rows.join(QStringLiteral(", "))));
        ds.open();
        DataGrid grid(nullptr, QStringLiteral("grid"));
        // The width starts at 10, far below any amount, so the checks see the column widened.
        grid.setColumns({{QStringLiteral("summa"), QStringLiteral("С"), 10, {}, true, QColor(), mask}});
        grid.setDataset(&ds);
        QStringList shown;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            shown << grid.model()->index(r, 0).data().toString();
        // The widest text must be among the shown texts, proving the mask formats it that way. On
        // failure all shown texts are printed.
        QVERIFY2(shown.contains(widest), qPrintable(shown.join(QStringLiteral(" | "))));
        QFont bold = grid.font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // Every shown amount, not only the widest, must fit in bold.
        for (const QString &text : shown)
            QVERIFY2(grid.columnWidth(0) > metrics.horizontalAdvance(text), qPrintable(text));
    }

    // Clicking the first header once sorts by vid ascending, and clicking again sorts descending.
    // The order ignores case, putting сборка before Сварка, and Сварка stays the current record
    // throughout.
    void gridSortsFindsAndCopies()
    {
        Dataset *ds = kinds();
        ds->open();
        DataGrid grid(nullptr, QStringLiteral("grid"));
        grid.setColumns({{QStringLiteral("vid"), QStringLiteral("Вид"), 100}, {QStringLiteral("id"), QStringLiteral("Код"), 50}});
        grid.setDataset(ds);
        grid.show();
        auto names = [&] {
            QStringList out;
            for (int r = 0; r < grid.model()->rowCount(); ++r)
                out << grid.model()->index(r, 0).data().toString();
            return out;
        };
        QVERIFY(ds->locate(QStringLiteral("vid"), QStringLiteral("Сварка"))); // it stays current whatever the order
        QHeaderView *header = grid.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, 5));
        QCOMPARE(names(), (QStringList{"Гибка", "Покраска", "Резка", "сборка", "Сварка"}));
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Сварка"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, 5));
        QCOMPARE(names(), (QStringList{"Сварка", "сборка", "Резка", "Покраска", "Гибка"}));
        ds->reopen(); // the order holds for the rows read anew
        QCOMPARE(names().first(), QStringLiteral("Сварка"));

        // Find: the next name starting with the text, round to the top; F3 again.
        QVERIFY(grid.Comfort->FindNext(QStringLiteral("с")));
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("сборка"));
        // From сборка the search wraps back to the top and finds Сварка again, the first row in
        // descending order.
        QVERIFY(grid.Comfort->FindNext(QStringLiteral("с")));
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Сварка"));
        QVERIFY(!grid.Comfort->FindNext(QStringLiteral("Шлифовка")));
        // whenModal answers the Ctrl+F dialog, named FindDialog, with пок. The search then lands
        // on Покраска without any message.
        whenModal([](QWidget *ask) {
            QCOMPARE(ask->objectName(), QStringLiteral("FindDialog"));
            auto *dialog = static_cast<QInputDialog *>(ask);
            dialog->setTextValue(QStringLiteral("пок"));
            dialog->accept();
        });
        QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Покраска"));
        QVERIFY(messages->entries.isEmpty());
        // Finding nothing says so, and the row stays.
        whenModal([](QWidget *ask) {
            static_cast<QInputDialog *>(ask)->setTextValue(QStringLiteral(" шлиф "));
            static_cast<QInputDialog *>(ask)->accept();
        });
        // The typed text is trimmed: the message quotes «шлиф» without the spaces.
        QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Не найдено: «шлиф».")});
        QCOMPARE(messages->entries[0].caption, QStringLiteral("Поиск"));
        QCOMPARE(ds->text(QStringLiteral("vid")), QStringLiteral("Покраска"));

        // Ctrl+A, Ctrl+C: the titles and every row, tab-separated.
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Six lines: the titles and five rows, starting with Сварка in descending order.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("Вид\tКод"));
        QVERIFY(lines[1].startsWith(QStringLiteral("Сварка\t")));
        // One row chosen: that row alone.
        ds->setRecNo(5);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(QApplication::clipboard()->text().endsWith(QStringLiteral("\nГибка\t") +
                                                           QString::number(scalar("select id from accounts_dep.vid_oper where vid = 'Гибка'").toInt()) +
                                                           QLatin1Char('\n')), qPrintable(QApplication::clipboard()->text()));
    }

    // Qt's own texts are Russian: its standard buttons, for one.
    void qtSpeaksRussian()
    {
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        // The mnemonic ampersand is stripped before comparing.
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    }

    // The vertical header marks the current row with ▶, a row changed by setValue with I, and the
    // appended row with *. Record 2 is section 1, and the appended row is looked up at section
    // recordCount. Only insert is set, and nothing is ever posted.
    void rowIndicatorShowsTheRowBeingEdited()
    {
        Dataset *ds = kinds();
        RowWriter unused; // the row is never stored: only its state shows
        unused.insert = [](const QVariantMap &) { return QVariantMap(); };
        ds->setWriter(unused);
        ds->open();
        DatasetModel model;
        model.setDataset(ds);
        model.setColumns({{QStringLiteral("vid"), QStringLiteral("Вид"), 100}});
        ds->setRecNo(2);
        QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("▶"));
        QCOMPARE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString());
        ds->setValue(QStringLiteral("vid"), QStringLiteral("Сварка"));
        QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("I"));
        // cancel drops the pending change before append, and again at the end so no new row is
        // left pending.
        ds->cancel();
        ds->append();
        QCOMPARE(model.headerData(ds->recordCount(), Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("*"));
        ds->cancel();
    }

    // handle wraps the click handler so that an error thrown in it becomes one recorded message. A
    // statement_timeout of 50 ms on the same connection cancels pg_sleep(1). The message carries
    // the caption Табель, a Russian text, and the server's text as details.
    void handlerErrorsAreShownWhereTheHandlerRuns()
    {
        QPushButton button;
        handle(&button, &QPushButton::clicked, &button,
               [] { Command::run(&DataModule6->ADO_DB, QStringLiteral("select pg_sleep(1)")); });
        Command::run(&DataModule6->ADO_DB, QStringLiteral("set statement_timeout = 50"));
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(messages->entries.size(), 1);
        QCOMPARE(messages->entries[0].caption, QStringLiteral("Табель"));
        // Russian and whole; the server's own words only under "Подробнее".
        QCOMPARE(messages->entries[0].text, QStringLiteral("Команда прервана сервером: истекло время ожидания или её "
                                                           "отменили. Ничего не сохранено."));
        QCOMPARE(messages->entries[0].details, QStringLiteral("canceling statement due to statement timeout"));
    }
};

TABEL_TEST_MAIN(TestPlatform)
#include "test_platform.moc"
