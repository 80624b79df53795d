// ExcelLink: its four operations, their results and messages, and the
// workbook file it writes, read back with openpyxl.
#include "ExcelLink.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// Qt Test suite for ExcelLink. Every slot builds its own link. The recorder is installed once in
// initTestCase and collects each message the link reports, so tests can assert on caption and
// text, and the recorder is cleared before the next check.
class TestExport : public QObject {
    Q_OBJECT
    MessageRecorder *messages = nullptr;
    // Output folder read from TABEL_EXCEL_DIR at start. It is kept here because openFailures
    // points the variable at a plain file, and init must restore the real folder before every
    // slot.
    QString folder;

private slots:
    void initTestCase()
    {
        messages = recordMessages();
        folder = qEnvironmentVariable("TABEL_EXCEL_DIR");
        // The suite cannot run without a folder to write into, so it stops here instead of failing
        // later in roundTripThroughTheFile.
        QVERIFY(!folder.isEmpty());
    }
    void init()
    {
        messages->clear();
        // Restoring the variable before each slot stops a slot that changed it from redirecting
        // the workbooks of the slots that follow.
        qputenv("TABEL_EXCEL_DIR", folder.toUtf8());
    }

    // A link that was never opened still returns 1 from ExcelSetVisible, with no message. A write
    // fails with -1 and one wrong-sheet message naming sheet, column and row. No file name is ever
    // set.
    void neverOpenedLinkWritesNothing()
    {
        ExcelLink link;
        QCOMPARE(link.ExcelSetVisible(true), 1);
        QVERIFY(messages->entries.isEmpty());
        QCOMPARE(link.ExcelWriteCell(1, 1, 1, QStringLiteral("x")), -1);
        QCOMPARE(messages->entries.size(), 1);
        QCOMPARE(messages->entries[0].caption, QStringLiteral("Ошибочный номер листа Microsoft Excel"));
        QCOMPARE(messages->entries[0].text, QStringLiteral("Ошибка при записи: лист 1, столбец 1, строка 1"));
        QVERIFY(link.fileName().isEmpty());
    }

    // One row per write: result is 1 on success and -1 on failure, and an empty caption means no
    // message is expected. The empty-text rows return 1 even on sheet 0, so an empty text is
    // skipped before the sheet is checked. Row 0 fails with a general caption, not the wrong-sheet
    // one.
    void writesAndTheirResults_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("caption");
        QTest::newRow("plain") << 1 << 3 << 2 << "Сейф" << 1 << "";
        QTest::newRow("empty text is skipped") << 1 << 3 << 2 << "" << 1 << "";
        QTest::newRow("sheet 0") << 0 << 1 << 1 << "x" << -1 << "Ошибочный номер листа Microsoft Excel";
        // ExcelOpen with an empty name gives a workbook of one sheet, so sheet 2 is out of range
        // just as sheet 0 is.
        QTest::newRow("sheet the workbook lacks") << 2 << 1 << 1 << "x" << -1 << "Ошибочный номер листа Microsoft Excel";
        QTest::newRow("empty text on a bad sheet") << 0 << 1 << 1 << "" << 1 << "";
        QTest::newRow("row 0") << 1 << 1 << 0 << "x" << -1 << "Ошибка Microsoft Excel";
    }
    void writesAndTheirResults()
    {
        QFETCH(int, sheet);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, caption);
        // Each row runs against both writing methods. Each pass uses a fresh link and cleared
        // messages, so the counts below cover that one write only.
        for (bool formatted : {false, true}) {
            messages->clear();
            ExcelLink link;
            QCOMPARE(link.ExcelOpen(QString()), 1);
            const int got = formatted ? link.ExcelWriteCellFormatted(sheet, column, row, text, true, true, true)
                                      : link.ExcelWriteCell(sheet, column, row, text);
            QCOMPARE(got, result);
            QCOMPARE(messages->entries.size(), caption.isEmpty() ? 0 : 1);
            if (!caption.isEmpty()) {
                QCOMPARE(messages->entries[0].caption, caption);
                QCOMPARE(messages->entries[0].text,
                         QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row));
            }
            // sheets[0] is the single sheet ExcelOpen created, read from the link's in-memory
            // workbook.
            const auto &cells = link.workbook().sheets[0].cells;
            // A cell appears only when non-empty text is written successfully. A skipped empty
            // write or a refused write leaves the sheet empty.
            QCOMPARE(cells.size(), result == 1 && !text.isEmpty() ? 1 : 0);
            // A column width can be recorded only by a write that actually stored text.
            QVERIFY(link.workbook().sheets[0].widths.isEmpty() || !text.isEmpty());
        }
    }

    // A plain write replaces the text but keeps the bold set by an earlier formatted write. A
    // later formatted write with every flag off clears bold, yet the text format set earlier stays
    // on the cell.
    void formattingAndFont()
    {
        ExcelLink link;
        link.ExcelOpen(QString());
        link.ExcelWriteCellFormatted(1, 1, 1, QStringLiteral("Итого"), true, false, true);
        link.ExcelWriteCell(1, 1, 1, QStringLiteral("Итого за месяц")); // keeps the font
        QVERIFY(link.workbook().sheets[0].cells.value({1, 1}).bold);
        link.ExcelWriteCellFormatted(1, 1, 1, QStringLiteral("Всего"), false, false, false);
        const ExcelLink::Cell cell = link.workbook().sheets[0].cells.value({1, 1});
        QVERIFY(!cell.bold);
        QVERIFY(cell.textFormat); // a number format once set stays
        QCOMPARE(cell.text, QStringLiteral("Всего"));
    }

    // The width of column 2 is recomputed only by writes with the middle flag set. The short text
    // sets a narrow width and the long one widens it. The longest text is written without that
    // flag and leaves the width unchanged.
    void autoFitFollowsTheLongestTextSoFar()
    {
        ExcelLink link;
        link.ExcelOpen(QString());
        link.ExcelWriteCellFormatted(1, 2, 1, QStringLiteral("12345"), false, true, false);
        const double narrow = link.workbook().sheets[0].widths.value(2);
        link.ExcelWriteCellFormatted(1, 2, 2, QStringLiteral("Стеллаж полочный СТ-1500"), true, true, false);
        const double wide = link.workbook().sheets[0].widths.value(2);
        QVERIFY(wide > narrow);
        link.ExcelWriteCellFormatted(1, 2, 3, QStringLiteral("Стеллаж полочный СТ-1500 усиленный, окрашенный"), true,
                                     false, false);
        QCOMPARE(link.workbook().sheets[0].widths.value(2), wide);
    }

    // Comma and point both work as the decimal separator, and surrounding spaces and leading zeros
    // are allowed. A 20-digit text still reads as a double. Two separators, a date, letters or a
    // sign with no digits are not numbers.
    void textsThatReadAsNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "12,5" << true << 12.5;
        QTest::newRow("decimal point") << "12.5" << true << 12.5;
        QTest::newRow("negative whole") << "-3" << true << -3.0;
        QTest::newRow("leading zeros, spaces") << " 0042 " << true << 42.0;
        QTest::newRow("fifteen digits") << "123456789012345" << true << 123456789012345.0;
        QTest::newRow("twenty digits") << "12345678901234567890" << true << 12345678901234567890.0;
        QTest::newRow("two separators") << "1,2,3" << false << 0.0;
        QTest::newRow("a date") << "05.03.2026" << false << 0.0;
        QTest::newRow("words") << "ШМ-2" << false << 0.0;
        QTest::newRow("a sign alone") << "-" << false << 0.0;
    }
    void textsThatReadAsNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        double read = 0;
        QCOMPARE(ExcelLink::readsAsNumber(text, &read), number);
        // The value is compared only when the text read as a number. When the result is false, the
        // out value is left unchecked.
        if (number)
            QCOMPARE(read, value);
    }

    // Cells are written out of row order and far to the right. ExcelSetVisible(true) then writes
    // the file, which readXlsx turns into JSON keyed by sheet name and cell reference. Column 30
    // reads back as AD: the 26 letters end at Z, and AA through AD are 27 to 30.
    void roundTripThroughTheFile()
    {
        ExcelLink link;
        QCOMPARE(link.ExcelOpen(QString()), 1);
        // Hiding leaves no trace in the file. Only after the later ExcelSetVisible(true) is there
        // a file name and a file on disk.
        QCOMPARE(link.ExcelSetVisible(false), 1);
        link.ExcelWriteCell(1, 2, 4, QStringLiteral("внизу")); // written first, lies below the rest
        link.ExcelWriteCellFormatted(1, 1, 1, QStringLiteral("Март 2026"), true, true, true);
        link.ExcelWriteCell(1, 2, 1, QStringLiteral("12,5"));
        // Only the first flag is set here, and the cell reads back as the string 0042. A plain
        // write like B1's stores a number, so this flag is what keeps the text as text.
        link.ExcelWriteCellFormatted(1, 3, 1, QStringLiteral("0042"), true, false, false);
        link.ExcelWriteCell(1, 4, 1, QStringLiteral("Сейф «СБ-45» O'Brien"));
        link.ExcelWriteCellFormatted(1, 1, 2, QStringLiteral("8"), false, false, false);
        link.ExcelWriteCell(1, 30, 2, QStringLiteral("справа"));
        QCOMPARE(link.ExcelSetVisible(true), 1);
        QVERIFY(messages->entries.isEmpty());
        QVERIFY(link.fileName().startsWith(folder));
        QVERIFY(QFile::exists(link.fileName()));

        const QJsonObject sheet = readXlsx(link.fileName()).value(QStringLiteral("Лист1")).toObject();
        const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
        // Seven writes give seven cells, because no write here is refused or empty.
        QCOMPARE(cells.size(), 7);
        const auto cell = [&](const char *at) { return cells.value(QLatin1String(at)).toObject(); };
        QCOMPARE(cell("A1").value("value").toString(), QStringLiteral("Март 2026"));
        QVERIFY(cell("A1").value("bold").toBool());
        QCOMPARE(cell("A1").value("format").toString(), QStringLiteral("@"));
        QCOMPARE(cell("B1").value("value").toDouble(), 12.5);
        QVERIFY(cell("B1").value("value").isDouble());
        QCOMPARE(cell("C1").value("value").toString(), QStringLiteral("0042")); // text format keeps it text
        QCOMPARE(cell("D1").value("value").toString(), QStringLiteral("Сейф «СБ-45» O'Brien"));
        QCOMPARE(cell("A2").value("value").toDouble(), 8.0);
        QVERIFY(!cell("A2").value("bold").toBool());
        QCOMPARE(cell("AD2").value("value").toString(), QStringLiteral("справа"));
        QCOMPARE(cell("B4").value("value").toString(), QStringLiteral("внизу"));
        // Column A got its width from the middle flag of the A1 write.
        QVERIFY(sheet.value(QStringLiteral("widths")).toObject().value(QStringLiteral("A")).toDouble() > 9);
    }

    // A non-empty file name is refused with -1 and one message. When the folder path is taken by a
    // file, opening fails on a fresh link but only warns on a link that already has a workbook.
    // The later save into that path reports an error naming it, while ExcelSetVisible still
    // returns 1.
    void openFailures()
    {
        ExcelLink link;
        QCOMPARE(link.ExcelOpen(QStringLiteral("/tmp/book.xlsx")), -1);
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("Ошибка открытия файла Microsoft Excel.")});
        messages->clear();
        QCOMPARE(link.ExcelOpen(QString()), 1);
        // The folder the workbooks go to cannot be used: a file stands in its place.
        QTemporaryDir dir;
        const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
        // The temporary QFile creates an empty file at the path and closes it at the end of the
        // statement, so no folder can be created there.
        QFile(blocked).open(QIODevice::WriteOnly);
        qputenv("TABEL_EXCEL_DIR", blocked.toUtf8());
        QCOMPARE(link.ExcelOpen(QString()), 1); // an earlier workbook lets it go on
        QCOMPARE(messages->entries.size(), 1);
        QVERIFY(messages->entries[0].text.startsWith(QStringLiteral("Невозможно открыть Microsoft Excel.")));
        messages->clear();
        ExcelLink fresh;
        QCOMPARE(fresh.ExcelOpen(QString()), -1);
        QVERIFY(messages->entries[0].text.startsWith(QStringLiteral("Невозможно открыть Microsoft Excel.")));
        messages->clear();
        // The write goes to the workbook opened earlier, which is still in place after the reopen
        // that only warned.
        link.ExcelWriteCell(1, 1, 1, QStringLiteral("x"));
        QCOMPARE(link.ExcelSetVisible(true), 1);
        QCOMPARE(messages->entries.size(), 1);
        QVERIFY(messages->entries[0].text.startsWith(QStringLiteral("Ошибка открытия файла Microsoft Excel.")));
        QVERIFY(messages->entries[0].text.contains(blocked));
    }
};

TABEL_TEST_MAIN(TestExport)
#include "test_export.moc"
