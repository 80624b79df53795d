// The print engine and the group walk without a database: pages laid out
// from an in-memory model read through its roles, bands, groups, repeated
// headers, page breaks, sums, masks and the fitting of texts and numbers.
#include "BandReport.h"
#include "DbError.h"
#include "GroupWalk.h"
#include "RowSource.h"
#include "TestSupport.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {
// A model of rows: its header names the fields, its cells hold raw values.
QStandardItemModel *table(const QStringList &fields, const QList<QVariantList> &rows)
{
    auto *m = new QStandardItemModel(int(rows.size()), int(fields.size()));
    for (int c = 0; c < fields.size(); ++c)
        m->setHeaderData(c, Qt::Horizontal, fields[c], FieldNameRole);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size(); ++c)
            m->setData(m->index(r, c), rows[r].value(c), Qt::EditRole);
    return m;
}

// `count` workers with one line of 1.00 each, for the workers report below.
QStandardItemModel *workers(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i, QStringLiteral("Работник %1").arg(i), "строка", 1.0};
    return table({"id", "name", "what", "sum"}, rows);
}

ReportBand band(double height, QList<ReportCell> cells)
{
    ReportBand b;
    b.height = height;
    b.cells = std::move(cells);
    return b;
}

ReportCell sumOf(double left, double width, const QString &field, bool reset, const QString &mask = QString())
{
    ReportCell c = ReportCell::ofExpression(left, width, [](const ReportContext &ctx) { return ctx.sum(); });
    c.sums = {[field](const ReportContext &ctx) { return ctx.number(field); }};
    c.resetAfterPrint = reset;
    c.mask = mask;
    return c;
}

// Groups by worker: a header with his name, lines of amounts, a footer with
// his total; the report's footer with the grand total.
BandReport workersReport(double detailHeight = 5)
{
    BandReport r;
    ReportGroup all;
    all.headers << band(5, {ReportCell::text(0, 0, QStringLiteral("Итоги"))});
    all.footers << band(5, {ReportCell::text(0, 30, QStringLiteral("Всего:")), sumOf(100, 30, QStringLiteral("sum"), false,
                                                                                    QStringLiteral("#0.00"))});
    ReportGroup worker;
    worker.key = [](const ReportContext &ctx) { return ctx.value(QStringLiteral("id")); };
    worker.headers << band(5, {ReportCell::ofField(0, 80, QStringLiteral("name"))});
    worker.footers << band(5, {ReportCell::text(0, 30, QStringLiteral("Итого:")),
                               sumOf(100, 30, QStringLiteral("sum"), true, QStringLiteral("#0.00"))});
    r.groups = {all, worker};
    r.detail = band(detailHeight, {ReportCell::ofField(10, 60, QStringLiteral("what")),
                                   ReportCell::ofField(100, 30, QStringLiteral("sum"), Qt::AlignRight)});
    r.detail.cells[1].mask = QStringLiteral("#0.00");
    r.pageFooter = band(5, {ReportCell::pageNumber(0, 0)});
    return r;
}

QStringList texts(const QList<ReportPage> &pages)
{
    QStringList out;
    for (const ReportPage &p : pages)
        out << p.texts();
    return out;
}

const ReportItem *item(const ReportPage &page, const QString &text)
{
    const ReportItem *found = page.find(text);
    if (!found)
        qFatal("no \"%s\" on the page", qPrintable(text));
    return found;
}
} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    // ---------------------------------------------------------------- the group walk

    void groupWalk_data()
    {
        QTest::addColumn<QList<QVariantList>>("keys"); // per row, outer level first
        QTest::addColumn<QList<int>>("changed");
        QTest::newRow("no rows") << QList<QVariantList>{} << QList<int>{};
        QTest::newRow("one group") << QList<QVariantList>{{1}, {1}, {1}} << QList<int>{0, -1, -1};
        QTest::newRow("a key change") << QList<QVariantList>{{1}, {1}, {2}} << QList<int>{0, -1, 0};
        QTest::newRow("inner change") << QList<QVariantList>{{1, "a"}, {1, "b"}, {1, "b"}} << QList<int>{0, 1, -1};
        QTest::newRow("outer change restarts the inner level") << QList<QVariantList>{{1, "a"}, {2, "a"}}
                                                               << QList<int>{0, 0};
        QTest::newRow("a level without a key never changes") << QList<QVariantList>{{QVariant(), 1}, {QVariant(), 2}}
                                                             << QList<int>{0, 1};
        QTest::newRow("null after a value is a change") << QList<QVariantList>{{1}, {QVariant()}} << QList<int>{0, 0};
    }
    void groupWalk()
    {
        QFETCH(QList<QVariantList>, keys);
        QFETCH(QList<int>, changed);
        GroupWalk walk(keys.isEmpty() ? 1 : int(keys[0].size()));
        QList<int> got;
        for (const QVariantList &k : keys)
            got << walk.step(k);
        QCOMPARE(got, changed);
        QCOMPARE(walk.started(), !keys.isEmpty());
    }

    // ---------------------------------------------------------------- bands and groups

    void groupsSumsAndMasks()
    {
        std::unique_ptr<QStandardItemModel> m(table({"id", "name", "what", "sum"},
                                                    {{1, "Иванов", "Резка", 10.5}, {1, "Иванов", "Гибка", 2.25},
                                                     {2, "Петров", "Сварка", 7.0}}));
        const QList<ReportPage> pages = workersReport().prepare(m.get());
        QCOMPARE(pages.size(), 1);
        QCOMPARE(texts(pages), (QStringList{"Итоги", "Иванов", "Резка", "10,50", "Гибка", "2,25", "Итого:", "12,75",
                                            "Петров", "Сварка", "7,00", "Итого:", "7,00", "Всего:", "19,75", "1"}));
        // Positions in millimetres from the page's corner, margins of 10 mm.
        QCOMPARE(item(pages[0], QStringLiteral("Резка"))->rect.topLeft(), QPointF(20, 20));
        QCOMPARE(item(pages[0], QStringLiteral("10,50"))->rect, QRectF(110, 20, 30, 5));
        QVERIFY(item(pages[0], QStringLiteral("10,50"))->alignment & Qt::AlignRight);
    }

    void emptyModelPrintsItsFrame()
    {
        std::unique_ptr<QStandardItemModel> m(table({"id", "name", "what", "sum"}, {}));
        BandReport r = workersReport();
        QCOMPARE(texts(r.prepare(m.get())), (QStringList{"Итоги", "1"}));
        r.printWhenEmpty = false;
        QVERIFY(r.prepare(m.get()).isEmpty());
    }

    // The model's roles: a field without a mask prints as the model shows it;
    // a cell may take the model's font and alignment.
    void readsTheModelsRoles()
    {
        std::unique_ptr<QStandardItemModel> m(table({"id", "name", "what", "sum"}, {{1, "Иванов", "Резка", 10.5}}));
        m->setData(m->index(0, 2), QStringLiteral("Резка листа"), Qt::DisplayRole);
        QFont bold(QStringLiteral("Liberation Sans"), 12);
        bold.setBold(true);
        m->setData(m->index(0, 2), bold, Qt::FontRole);
        m->setData(m->index(0, 2), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        BandReport r = workersReport();
        r.detail.cells[0].modelStyle = true;
        const QList<ReportPage> pages = r.prepare(m.get());
        const ReportItem *what = item(pages[0], QStringLiteral("Резка листа"));
        QVERIFY(what->font.bold());
        QCOMPARE(what->font.pointSize(), 12);
        QVERIFY(what->alignment & Qt::AlignRight);
    }

    // ---------------------------------------------------------------- pages

    // A key change at a page's end: the footer of the group that ends and the
    // header of the next one never stand apart from their rows; a group that
    // goes on over the break is named again, marked "(продолжение)".
    void pageBreaks_data()
    {
        QTest::addColumn<int>("ivanovRows");
        QTest::addColumn<QStringList>("secondPageOpensWith");
        // 5 mm a line, 272 mm between the margins and the page footer: 54 lines
        // a page, two of them the headers.
        QTest::newRow("rows go on over the break") << 60 << QStringList{"Иванов (продолжение)", "строка 53"};
        QTest::newRow("the footer alone goes over") << 52 << QStringList{"Иванов (продолжение)", "Итого:"};
        QTest::newRow("a new group's header keeps to its first row") << 51 << QStringList{"Петров", "строка 1"};
    }
    void pageBreaks()
    {
        QFETCH(int, ivanovRows);
        QFETCH(QStringList, secondPageOpensWith);
        QList<QVariantList> rows;
        for (int i = 1; i <= ivanovRows; ++i)
            rows << QVariantList{1, "Иванов", QStringLiteral("строка %1").arg(i), 1.0};
        rows << QVariantList{2, "Петров", QStringLiteral("строка 1"), 2.0};
        std::unique_ptr<QStandardItemModel> m(table({"id", "name", "what", "sum"}, rows));
        const QList<ReportPage> pages = workersReport().prepare(m.get());
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[1].texts().mid(0, 2), secondPageOpensWith);
        QCOMPARE(pages[0].texts().last(), QStringLiteral("1"));
        QCOMPARE(pages[1].texts().last(), QStringLiteral("2"));
        // The worker's total is his rows' sum, wherever it printed.
        const QStringList all = texts(pages);
        QCOMPARE(all.at(all.indexOf(QStringLiteral("Итого:")) + 1), QString::number(ivanovRows) + QStringLiteral(",00"));
    }

    void headersRepeatOnEveryPage()
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= 120; ++i)
            rows << QVariantList{1, "Иванов", QStringLiteral("строка %1").arg(i), 1.0};
        std::unique_ptr<QStandardItemModel> m(table({"id", "name", "what", "sum"}, rows));
        BandReport r = workersReport();
        r.groups[0].repeatOnEveryPage = true;
        const QList<ReportPage> pages = r.prepare(m.get());
        QCOMPARE(pages.size(), 3);
        for (const ReportPage &p : pages)
            QCOMPARE(p.texts().first(), QStringLiteral("Итоги"));
        QCOMPARE(pages[2].texts().at(1), QStringLiteral("Иванов (продолжение)"));
    }

    // Rows arrive one by one and each page is handed over as soon as it is
    // full, before the later rows are read.
    void pagesLeaveAsTheyAreLaidOut()
    {
        std::unique_ptr<QStandardItemModel> m(workers(200));
        class Counting : public ModelRows {
        public:
            using ModelRows::ModelRows;
            bool next() override
            {
                ++read;
                return ModelRows::next();
            }
            int read = 0;
        } source(m.get());
        QList<int> readAtPage;
        workersReport().layOut(source, [&](ReportPage &&) { readAtPage << source.read; });
        QVERIFY(readAtPage.size() > 5);
        QVERIFY(readAtPage.first() < 30); // the first page leaves after a few rows, not after all 200
    }

    // The PDF is drawn while the layout runs ahead beside it: every page
    // arrives, in order; rows failing on the way (the server lost) reach the
    // caller and leave the file as it was; the next report is written as usual.
    void pdfWhileTheLayoutRunsAhead()
    {
        std::unique_ptr<QStandardItemModel> m(workers(300));
        class Failing : public ModelRows {
        public:
            Failing(const QAbstractItemModel *model, int failAt) : ModelRows(model), failAt_(failAt) {}
            bool next() override
            {
                if (++read_ == failAt_)
                    throw DbError(QStringLiteral("server closed the connection unexpectedly"), QStringLiteral("08006"));
                return ModelRows::next();
            }

        private:
            int failAt_;
            int read_ = 0;
        };
        const BandReport report = workersReport();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("отчет.pdf"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("прежний отчет");
        }
        Failing failing(m.get(), 250);
        QVERIFY_THROWS_EXCEPTION(DbError, report.writePdf(failing, file));
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(kept.readAll()), QStringLiteral("прежний отчет"));

        const int laidOut = int(report.prepare(m.get()).size());
        QCOMPARE(laidOut, 17); // 18 workers of 15 mm to a page
        ModelRows all(m.get());
        int pages = 0;
        QVERIFY(report.writePdf(all, file, QString(), nullptr, &pages));
        QCOMPARE(pages, 17);
        const QStringList printed = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), 17);
        QVERIFY(printed.first().contains(QStringLiteral("Работник 1\n")));
        QVERIFY(printed.last().contains(QStringLiteral("Работник 300")));
        QVERIFY(printed.last().contains(QStringLiteral("Всего:")));
    }

    // ---------------------------------------------------------------- fitting

    void fitting_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("neighbourAt"); // mm where the next cell starts
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("sameFont");
        QTest::newRow("a number grows into free room") << QVariant(6324648.64) << "#0.00" << 60.0 << "6\u00A0324\u00A0648,64" << true;
        QTest::newRow("a number without room gets a smaller font") << QVariant(6324648.64) << "#0.00" << 16.0
                                                                   << "6\u00A0324\u00A0648,64" << false;
        QTest::newRow("a text is shortened, in a slightly smaller font")
            << QVariant(QStringLiteral("Готовая продукция высшего сорта")) << "" << 16.0 << "Готовая продукция высшего сорта…"
            << false;
        QTest::newRow("a text a little too long takes a slightly smaller font, whole")
            << QVariant(QStringLiteral("Готовая продукция")) << "" << 28.0 << "Готовая продукция" << false;
        QTest::newRow("what fits stays") << QVariant(12.5) << "#0.00" << 16.0 << "12,50" << true;
    }
    void fitting()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(double, neighbourAt);
        QFETCH(QString, printed);
        QFETCH(bool, sameFont);
        std::unique_ptr<QStandardItemModel> m(table({"v", "n"}, {{value, "x"}}));
        BandReport r;
        ReportCell cell = ReportCell::ofField(5, 10, QStringLiteral("v"), Qt::AlignHCenter);
        cell.mask = mask;
        cell.font = QFont(QStringLiteral("Liberation Sans"), 10);
        r.detail = band(5, {cell, ReportCell::ofField(neighbourAt, 20, QStringLiteral("n"))});
        const QList<ReportPage> pages = r.prepare(m.get());
        const ReportItem *got = pages[0].items.value(0).kind == ReportItem::Text ? &pages[0].items[0] : nullptr;
        QVERIFY(got);
        if (printed.endsWith(QStringLiteral("…"))) { // shortened: the text's start and "…"
            QVERIFY2(got->text.endsWith(QStringLiteral("…")) && got->text.size() > 3 &&
                         printed.startsWith(got->text.chopped(1)),
                     qPrintable(got->text));
        } else {
            QCOMPARE(got->text, printed);
        }
        QCOMPARE(got->font.pointSizeF() == 10.0, sameFont);
        QVERIFY(BandReport::textWidth(got->font, got->text) <= got->rect.width() + 1e-6);
        // Never over its neighbour, never past the page's left margin.
        QVERIFY(got->rect.right() <= 10 + neighbourAt + 1e-6);
        QVERIFY(got->rect.left() >= 10 - 1e-6);
    }

    // A short amount centred in the next cell leaves room beside it: a wide
    // total takes that room in its own font, and the two never overlap.
    void aNumberTakesTheRoomANeighboursTextLeaves()
    {
        std::unique_ptr<QStandardItemModel> m(table({"v", "n", "t"}, {{6324648.64, 7, QStringLiteral("шт.")}}));
        BandReport r;
        ReportCell total = ReportCell::ofField(25, 12, QStringLiteral("v"), Qt::AlignHCenter);
        total.mask = QStringLiteral("#0.00");
        total.font = QFont(QStringLiteral("Liberation Sans"), 10);
        r.detail = band(5, {ReportCell::ofField(0, 25, QStringLiteral("n"), Qt::AlignHCenter), total,
                            ReportCell::ofField(37, 20, QStringLiteral("t"))});
        const QList<ReportPage> pages = r.prepare(m.get());
        const ReportItem *amount = item(pages[0], QStringLiteral("6\u00A0324\u00A0648,64"));
        QVERIFY(amount);
        QCOMPARE(amount->font.pointSizeF(), 10.0);
        QVERIFY(!amount->rect.intersects(item(pages[0], QStringLiteral("7"))->rect));
    }

    // Cells a layout places over each other are set apart: one ends where the next begins.
    void cellsNeverOverlap()
    {
        std::unique_ptr<QStandardItemModel> m(table({"a", "b"}, {{QStringLiteral("Заготовки"), 10}}));
        BandReport r;
        r.detail = band(5, {ReportCell::ofField(100, 27, QStringLiteral("a")),
                            ReportCell::ofField(125, 7, QStringLiteral("b"), Qt::AlignHCenter)});
        const QList<ReportPage> pages = r.prepare(m.get());
        const QRectF a = item(pages[0], QStringLiteral("Заготовки"))->rect;
        const QRectF b = item(pages[0], QStringLiteral("10"))->rect;
        QCOMPARE(a.right(), 10 + 125.0);
        QVERIFY(!a.intersects(b));
    }

    // Totals roll up what their parts print, rounded as printed.
    void totalsRollUpWhatTheyTotal()
    {
        std::unique_ptr<QStandardItemModel> m(table({"id", "sum"}, {{1, 10.10}, {2, 10.10}, {3, 10.10}}));
        BandReport r;
        ReportGroup all;
        ReportCell total = ReportCell::ofExpression(50, 30, [](const ReportContext &ctx) { return ctx.sum(); });
        total.rollUp = {QStringLiteral("net")};
        total.mask = QStringLiteral("#0.00");
        all.footers << band(5, {total});
        ReportGroup each;
        each.key = [](const ReportContext &ctx) { return ctx.value(QStringLiteral("id")); };
        ReportCell net = ReportCell::ofExpression(50, 30, [](const ReportContext &ctx) { return ctx.sum() / 1.2; });
        net.sums = {[](const ReportContext &ctx) { return ctx.number(QStringLiteral("sum")); }};
        net.resetAfterPrint = true;
        net.mask = QStringLiteral("#0.00");
        net.id = QStringLiteral("net");
        each.footers << band(5, {net});
        r.groups = {all, each};
        r.detail = band(0, {});
        // 10.10 / 1.2 prints 8,42 three times: the total is 25,26, not 30.30 / 1.2.
        QCOMPARE(texts(r.prepare(m.get())), (QStringList{"8,42", "8,42", "8,42", "25,26"}));
    }
};

TABEL_TEST_MAIN(TestEngine)
#include "test_engine.moc"
