// The shared data module on the real schema: every shared statement runs on
// the demo data and returns the fields the screens read; the helpers; and
// what the schema promises (defaults, the worker register kept in step,
// refusals explained).
#include "Command.h"
#include "Dataset.h"
#include "DbError.h"
#include "TestSupport.h"
#include "ReferenceRows.h"
#include "Unit6.h"
#include "Months.h"
#include "TimeSheetRows.h"

#include <QDate>
#include <QProcess>

// Each test gets a fresh database, made in init and dropped in cleanup, so rows one test inserts
// never reach another. The shared data module and the message recorder are made once for the whole
// run.
class TestData : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;

    // A failed QVERIFY2 returns only from this helper, so the calling test goes on and may report
    // further missing fields before it ends.
    static void expectFields(Dataset *ds, const QStringList &fields)
    {
        for (const QString &f : fields)
            QVERIFY2(ds->fieldIndex(f) >= 0, qPrintable(ds->objectName() + ": no field " + f));
    }
    // Picks the date with the most first-shift rows, so the shift and time-sheet tests below work
    // on as much demo data as possible. Among equally busy days the database chooses, so the date
    // is not fixed.
    QDate busyDay()
    {
        return scalar(QStringLiteral("select data from accounts_dep.smena where smena = 1 group by data "
                                     "order by count(*) desc limit 1"))
            .toDate();
    }

private slots:
    void initTestCase()
    {
        // Parented to the test object, so the module is deleted with it; every test after this
        // reads the same DataModule6.
        DataModule6 = new TDataModule6(this);
        messages = recordMessages();
    }
    void init()
    {
        // Pairs with cleanup: create before each test, dropCurrent after it. The recorded messages
        // are cleared too, so a test sees only its own.
        TestDb::create();
        messages->clear();
    }
    void cleanup() { TestDb::dropCurrent(); }

    void sharedListsReturnTheirFields()
    {
        // Each shared list with the fields the screens read from it. Requiring more than five rows
        // keeps an empty or nearly empty demo load from passing the field checks.
        const QList<QPair<Dataset *, QStringList>> lists{
            {DataModule6->Workers, {"id", "fio", "s_staffpos_hl"}},
            {DataModule6->Izdel, {"marka", "id", "nom", "massa", "id_class_item"}},
            {DataModule6->Oper, {"id", "marka", "vid", "naimen", "i_id", "oper_vid", "nmn", "norma", "cena", "s_caption"}},
            {DataModule6->Vid_oper, {"vid", "id"}},
        };
        for (const auto &l : lists) {
            l.first->open();
            QVERIFY2(l.first->recordCount() > 5, qPrintable(l.first->objectName()));
            expectFields(l.first, l.second);
            l.first->close();
        }
        // The price list shows only operations with norms, each with its lowest price.
        DataModule6->Oper->open();
        // Counts operations that have at least one norm and whose product belongs to a classifier
        // group. Oper must return exactly that many rows, so other operations are left out and
        // none appears twice.
        const int withNorms = scalar(QStringLiteral(
            "select count(distinct o.id) from accounts_dep.oper o join accounts_dep.norm n on n.o_id = o.id "
            "join accounts_dep.izdel i on i.id = o.i_id where i.id_class_item is not null")).toInt();
        QCOMPARE(DataModule6->Oper->recordCount(), withNorms);
        // Only the current row is checked: its cena must equal the lowest norm price of that
        // operation.
        const int id = DataModule6->Oper->intValue(QStringLiteral("id"));
        QCOMPARE(DataModule6->Oper->number(QStringLiteral("cena")),
                 scalar(QStringLiteral("select min(price) from accounts_dep.norm where o_id = :id"), {{"id", id}}).toDouble());
        DataModule6->Oper->close();
    }

    void shiftListsSelectOneDayAndShift()
    {
        // The day is the busiest one for shift 1. Other shifts may have no rows that day, and then
        // only the count comparison below does any checking.
        const QDate day = busyDay();
        for (int shift = 1; shift <= 4; ++shift) {
            Dataset *ds = DataModule6->ShiftList(shift);
            ds->setParam(QStringLiteral("DATA"), day);
            ds->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
            ds->open();
            expectFields(ds, {"id", "data", "smena", "i_id", "o_id", "w_id", "cena", "fio", "marka", "vid", "nmn",
                              "naimen", "brak", "kol_vo", "summa", "prize", "color", "time", "ok", "vvod", "id_doc",
                              "id_doc_item", "f_gds_qty_use", "id_gds_use", "id_cons_use"});
            // The dataset must return every row of this day and shift, and no others.
            const int expected = scalar(QStringLiteral("select count(*) from accounts_dep.smena where data = :d and smena = :s"),
                                        {{"d", day}, {"s", shift}})
                                     .toInt();
            QCOMPARE(ds->recordCount(), expected);
            for (ds->first(); !ds->eof(); ds->next()) {
                QCOMPARE(ds->value(QStringLiteral("data")).toDate(), day);
                QCOMPARE(ds->intValue(QStringLiteral("smena")), shift);
            }
            ds->close();
        }
    }

    void shiftTimeSheetQueriesReturnMonthRows()
    {
        const QDate day = busyDay();
        for (Dataset *ds : {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3}) {
            // Each of the three time-sheet queries is bound to the busy day's month and year.
            ds->setParams(MonthBinds(day.month(), day.year()));
            ds->open();
            QVERIFY(ds->recordCount() > 0);
            expectFields(ds, {"fio", "summ", "average_price", "cena_all", "w_id", "month", "year", "smena", "id", "i_type",
                              "i_night", "d1", "d31"});
            // summ must equal the sum of d1 through d31 on the current row.
            int sum = 0;
            for (int d = 1; d <= 31; ++d)
                sum += ds->intValue(QStringLiteral("d%1").arg(d));
            QCOMPARE(ds->intValue(QStringLiteral("summ")), sum);
            ds->close();
        }
    }

    // Names match regardless of case, Cyrillic included, and of blanks around them. A different
    // digit is not a duplicate.
    void typedNamesCompareWithoutCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("same") << "Сейф СБ-45" << true;
        QTest::newRow("other case, Cyrillic") << "СЕЙФ сб-45" << true;
        QTest::newRow("blanks around") << "  сейф сб-45 " << true;
        QTest::newRow("different") << "Сейф СБ-46" << false;
    }
    void typedNamesCompareWithoutCase()
    {
        QFETCH(QString, typed);
        QFETCH(bool, duplicate);
        QCOMPARE(ProductMarkTaken(typed), duplicate);
    }

    // DbDecimal turns the first comma or point into DbDelim. An empty DbDelim becomes a point once
    // a separator is met, but stays empty for a whole number. For example "1,2,3" with a point
    // gives "1.2,3".
    void dbDecimal_data()
    {
        QTest::addColumn<QString>("delim");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("delimAfter");
        QTest::newRow("comma kept for comma") << "," << "12,5" << "12,5" << ",";
        QTest::newRow("comma to point") << "." << "12,5" << "12.5" << ".";
        QTest::newRow("whole number unchanged") << "." << "12" << "12" << ".";
        QTest::newRow("point to comma") << "," << "12.5" << "12,5" << ",";
        QTest::newRow("empty delimiter becomes point") << "" << "12,5" << "12.5" << ".";
        QTest::newRow("empty delimiter, whole number") << "" << "12" << "12" << "";
        QTest::newRow("only the first separator") << "." << "1,2,3" << "1.2,3" << ".";
    }
    void dbDecimal()
    {
        QFETCH(QString, delim);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, delimAfter);
        // DbDelim is state the module keeps between calls, and an earlier row may have changed it,
        // so each row sets it first.
        DataModule6->DbDelim = delim;
        QCOMPARE(DataModule6->DbDecimal(text), result);
        QCOMPARE(DataModule6->DbDelim, delimAfter);
    }

    // A day's cell holds the sum of that day's hours for the worker and shift: rows of 3 and 5 on
    // the 14th give 8. Each call recalculates only its own day.
    void shiftDayHoursFollowTheOutputRows()
    {
        const int worker = scalar(QStringLiteral("select min(id) from accounts_dep.person")).toInt();
        // The first call is expected to create the month's line, so the worker must have no
        // shift-2 line for March 2031 beforehand.
        const QDate day(2031, 3, 14);
        const auto cell = [&](int d) {
            return scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id = :w and smena = 2 and month = 3 "
                                         "and year = 2031").arg(d),
                          {{"w", worker}});
        };
        // Hours also serve as the offset, so rows of 3, 5 and 8 hours each take a different
        // operation with id above 7779.
        const auto addRow = [&](const QDate &on, int hours) {
            exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                                "time, vvod, ok) select :w, o.i_id, o.id, 10, 5, 0, :d, 2, 0, :t, :d, 'no' from "
                                "accounts_dep.oper o where o.id > 7779 order by o.id limit 1 offset :n"),
                 {{"w", worker}, {"d", on}, {"t", hours}, {"n", hours}});
        };
        addRow(day, 3);
        SetShiftDayHours(worker, 2, day); // the month's row is created
        QCOMPARE(cell(14).toInt(), 3);
        addRow(day, 5);
        addRow(day.addDays(1), 8);
        // Both days are recalculated separately: the 14th from its two rows, the 15th from its
        // one.
        SetShiftDayHours(worker, 2, day);
        SetShiftDayHours(worker, 2, day.addDays(1));
        QCOMPARE(cell(14).toInt(), 8);
        QCOMPARE(cell(15).toInt(), 8);
        // Once the day's rows are gone, recalculating leaves the cell null, not 0, and the 15th
        // keeps its 8.
        exec(QStringLiteral("delete from accounts_dep.smena where w_id = :w and data = :d"), {{"w", worker}, {"d", day}});
        SetShiftDayHours(worker, 2, day);
        QVERIFY(cell(14).isNull());
        QCOMPARE(cell(15).toInt(), 8);
        // One line for the whole year shows that the three calls reused the month's line instead
        // of adding a line per day.
        QCOMPARE(scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel where w_id = :w and smena = 2 and "
                                       "year = 2031"), {{"w", worker}}).toInt(), 1);
    }

    // Inserts, updates and deletes on accounts_dep.person are mirrored in cmn_contractor.person
    // under the same id, with s_caption taken from fio and s_code holding the id as text.
    void workerRegisterStaysInStep()
    {
        exec(QStringLiteral("insert into accounts_dep.person (fio, s_staffpos_hl) values (:f, 'Маляр')"),
             {{"f", QStringLiteral("Новый Н.Н.")}});
        // The largest id is taken to be the row just inserted.
        const int id = scalar(QStringLiteral("select max(id) from accounts_dep.person")).toInt();
        QCOMPARE(rows(QStringLiteral("select s_caption, s_code from cmn_contractor.person where id = :id"), {{"id", id}}),
                 (QList<QVariantList>{{QStringLiteral("Новый Н.Н."), QString::number(id)}}));
        exec(QStringLiteral("update accounts_dep.person set fio = 'Иной И.И.' where id = :id"), {{"id", id}});
        QCOMPARE(scalar(QStringLiteral("select s_caption from cmn_contractor.person where id = :id"), {{"id", id}}).toString(),
                 QStringLiteral("Иной И.И."));
        exec(QStringLiteral("delete from accounts_dep.person where id = :id"), {{"id", id}});
        QCOMPARE(scalar(QStringLiteral("select count(*) from cmn_contractor.person where id = :id"), {{"id", id}}).toInt(), 0);
    }

    void defaultsTheStatementsRelyOn()
    {
        // A time-sheet line inserted without smena, i_type or i_night gets 0 for each of them.
        exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, month, year, d1) values (1, 1, 2030, 4)"));
        QCOMPARE(rows(QStringLiteral("select smena, i_type, i_night from accounts_dep.h_tabel where year = 2030")),
                 (QList<QVariantList>{{0, 0, 0}}));
        // An item inserted without a level gets id_level 2.
        exec(QStringLiteral("insert into cmn_classifier.item (s_caption, b_excluded) values ('Новая группа', 0)"));
        QCOMPARE(rows(QStringLiteral("select id_level, b_excluded from cmn_classifier.item where s_caption = 'Новая группа'")),
                 (QList<QVariantList>{{2, 0}}));
        QCOMPARE(scalar(QStringLiteral("select delim from accounts_dep.ver")).toString(), QStringLiteral("."));
        // Products are written to the goods table and read through izdel under the same id.
        exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, s_description, id_msm_bs, massa, id_class_item) "
                            "select 'ТЕСТ-1', '', 6, 1.5, id from cmn_classifier.item where s_caption = 'Новая группа'"));
        QCOMPARE(rows(QStringLiteral("select marka, nom, massa from accounts_dep.izdel where marka = 'ТЕСТ-1'")),
                 (QList<QVariantList>{{QStringLiteral("ТЕСТ-1"), QStringLiteral("Новая группа"), 1.5}}));
        // The izdel view must also show the products with ids 7777 and 7778.
        QVERIFY(scalar(QStringLiteral("select count(*) from accounts_dep.izdel where id in (7777, 7778)")).toInt() == 2);
    }

    void moneyViewsPerGroupWorkerAndDay()
    {
        const auto total = [](const QString &sql) { return scalar(sql).toDouble(); };
        // Both sides are rounded to two places, so a difference in the order the floating-point
        // values are added cannot fail the comparison.
        QCOMPARE(total(QStringLiteral("select round(sum(f_sum)::numeric, 2) from accounts_dep.v_nom_f")),
                 total(QStringLiteral("select round(sum(cnt * price)::numeric, 2) from accounts_dep.fatigue")));
        // Rejected pieces are not paid: kol_vo 5, brak 1 and cena 10 count as 40.
        QCOMPARE(total(QStringLiteral("select round(sum(f_sum)::numeric, 2) from accounts_dep.v_nom_s")),
                 total(QStringLiteral("select round(sum((kol_vo - brak) * cena)::numeric, 2) from accounts_dep.smena")));
        // v_nom_s must have these columns and at least one row.
        QCOMPARE(rows(QStringLiteral("select id_nom, id_p, d_date, f_sum from accounts_dep.v_nom_s limit 1")).size(), 1);
    }

    // indexes.sql puts the month first in the time sheet's keys of a database
    // made before; the same lines stay unique.
    void timeSheetKeysLeadWithTheMonth()
    {
        // Rebuilds both keys in their earlier column order, worker first, so the script has a
        // layout to change.
        exec(QStringLiteral("drop index accounts_dep.h_tabel_shift_key; drop index accounts_dep.h_tabel_works_key; "
                            "create unique index h_tabel_shift_key on accounts_dep.h_tabel (w_id, smena, month, year) "
                            "where smena > 0; create unique index h_tabel_works_key on accounts_dep.h_tabel "
                            "(w_id, i_type, i_night, id_nom, month, year) where smena = 0"));
        // ON_ERROR_STOP makes any failing statement end psql with a nonzero exit code, which is
        // checked below. -X skips the user's startup file so local settings cannot change the run.
        // The script is found under TABEL_SOURCE.
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("qmtvrok"));
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", TestDb::host(), "-U", "sys", "-d",
                                            scalar(QStringLiteral("select current_database()")).toString(), "-f",
                                            qEnvironmentVariable("TABEL_SOURCE") + QStringLiteral("/data/indexes.sql")});
        // Waits at most 60 seconds. A hang, or a psql that never started, fails here.
        QVERIFY(psql.waitForFinished(60000));
        QCOMPARE(psql.exitCode(), 0);
        // Everything up to "USING btree " is stripped, so only the column order and the
        // partial-index condition are compared.
        QCOMPARE(rows(QStringLiteral("select indexname, regexp_replace(indexdef, '.*USING btree ', '') from pg_indexes "
                                     "where indexname in ('h_tabel_shift_key', 'h_tabel_works_key') order by 1")),
                 (QList<QVariantList>{{"h_tabel_shift_key", "(year, month, w_id, smena) WHERE (smena > 0)"},
                                      {"h_tabel_works_key", "(year, month, w_id, i_type, i_night, id_nom) WHERE (smena = 0)"}}));
        // Writing the same shift line twice must be refused by h_tabel_shift_key, which shows the
        // reordered key still keeps these lines unique.
        const QString line = QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year) values (1, 2, 3, 2031)");
        exec(line);
        try {
            exec(line);
            QFAIL("a worker's shift line of a month was written twice");
        } catch (const DbError &e) {
            QCOMPARE(e.constraint(), QStringLiteral("h_tabel_shift_key"));
        }
    }

    void refusedDeleteIsExplained()
    {
        // Any worker who has output rows. Deleting him must fail with PostgreSQL's foreign-key
        // violation code 23503, and the error's user text must open with the explanation shown to
        // the user.
        const int worker = scalar(QStringLiteral("select w_id from accounts_dep.smena limit 1")).toInt();
        try {
            exec(QStringLiteral("delete from accounts_dep.person where id = :id"), {{"id", worker}});
            QFAIL("a worker with output rows was deleted");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("23503"));
            QVERIFY(e.userText().startsWith(QStringLiteral("У работника есть записи выработки, удалить его нельзя.")));
        }
    }
};

TABEL_TEST_MAIN(TestData)
#include "test_data.moc"
