// What the program computes without a database: price factors, rounding,
// number and date texts, field limits, the Russian sentence of a server error.
#include "Connection.h"
#include "DbError.h"
#include "Form.h"
#include "Format.h"
#include "Input.h"
#include "Pricing.h"
#include "ShiftRegister.h"
#include "ShiftSheet.h"
#include "TestSupport.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Months.h"

#include <QSqlError>

// Data-driven Qt Test cases for helpers that need no database. Each _data slot builds a table of
// rows, and its partner slot fetches the columns by name. A column's name and type in addColumn
// must therefore match the QFETCH that reads it.
class TestUnits : public QObject {
    Q_OBJECT
private slots:
    // A window's frame lies inside the screen's free area (1366 x 768 less a 32 px panel).
    void framesFitTheScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("inside") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
        // The frame's bottom at 200 + 700 = 900 passes the free area's 736, so the frame moves up
        // to 736 − 700 = 36 and keeps its size.
        QTest::newRow("below the edge") << QRect(300, 200, 600, 700) << QRect(300, 36, 600, 700);
        // At 820 high the frame cannot fit at all, so the expected result keeps the top at 0 and
        // cuts the height to 736.
        QTest::newRow("taller than the screen") << QRect(0, 0, 900, 820) << QRect(0, 0, 900, 736);
        // The right edge 1000 + 500 = 1500 exceeds 1366, so x becomes 1366 − 500 = 866, and the
        // negative top is raised to 0.
        QTest::newRow("past the right and above the top") << QRect(1000, -20, 500, 300) << QRect(866, 0, 500, 300);
    }
    void framesFitTheScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(FitFrame(frame, QRect(0, 0, 1366, 736)), fitted);
    }

    // The position a standby must have replayed: the primary's insert
    // position, or the page's start when nothing is written on it yet.
    void replayTarget_data()
    {
        QTest::addColumn<QByteArray>("insert");
        QTest::addColumn<QByteArray>("target");
        // The offset 0x848 within its page is past any header, so the position comes back
        // unchanged.
        QTest::newRow("within a page") << QByteArray("16/B374D848") << QByteArray("16/B374D848");
        // 0x7002018 lies 0x18 bytes past the page boundary 0x7002000, so the expected target drops
        // back to that boundary.
        QTest::newRow("after a page's header") << QByteArray("0/7002018") << QByteArray("0/7002000");
        // Here 0x28 bytes follow 0x7000000, where a segment starts, and the target again is that
        // boundary.
        QTest::newRow("after a segment's long header") << QByteArray("0/7000028") << QByteArray("0/7000000");
        // Text that is not a position is returned as given rather than rejected.
        QTest::newRow("not a position") << QByteArray("x") << QByteArray("x");
    }
    void replayTarget()
    {
        QFETCH(QByteArray, insert);
        QFETCH(QByteArray, target);
        QCOMPARE(ReplayTarget(insert), target);
    }

    // The rows come from a shared helper, which must add the columns dayOff, shift, price and
    // paintPrice that the slot below fetches.
    void operationPrice_data() { addPriceFactorRows(); }
    void operationPrice()
    {
        QFETCH(bool, dayOff);
        QFETCH(int, shift);
        QFETCH(double, price);
        QFETCH(double, paintPrice);
        // Two base prices, 10 and 50, are checked in each row under the same day-off flag and
        // shift, against the columns price and paintPrice.
        QCOMPARE(OperationPrice(10.0, dayOff, shift), price);
        QCOMPARE(OperationPrice(50.0, dayOff, shift), paintPrice);
    }

    void roundTo_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        // 0.125 and 0.375 are exact in binary, so these rows test the tie rule itself: a half goes
        // to the even last digit, giving 0.12 and 0.38.
        QTest::newRow("tie to even down") << 0.125 << 2 << 0.12;
        QTest::newRow("tie to even up") << 0.375 << 2 << 0.38;
        QTest::newRow("plain") << 43.7512 << 2 << 43.75;
        // Rounding five places to four, the expected 12.3456 keeps the fourth digit rather than
        // raising it.
        QTest::newRow("four places") << 12.34565 << 4 << 12.3456;
    }
    void roundTo()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        QCOMPARE(RoundTo(value, decimals), rounded);
    }

    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        // Texts use a comma as the decimal separator. An empty mask selects FloatToStr, which
        // writes no trailing zeros and no thousands grouping.
        QTest::newRow("general") << 12.3456 << "" << "12,3456";
        QTest::newRow("no group separator") << 1234567.5 << "" << "1234567,5";
        QTest::newRow("whole") << 175.0 << "" << "175";
        // Under #0.00# the first two decimals are always written and the third only when needed.
        // So 12.5 pads to 12,50, while 12.3456 rounds to three places, 12,346.
        QTest::newRow("#0.00# pads") << 12.5 << "#0.00#" << "12,50";
        QTest::newRow("#0.00# rounds") << 12.3456 << "#0.00#" << "12,346";
        QTest::newRow("#0.00") << 3.0 << "#0.00" << "3,00";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QCOMPARE(mask.isEmpty() ? FloatToStr(value) : formatMask(value, mask), text);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // Surrounding blanks are trimmed, and both a comma and a point are accepted as the decimal
        // separator.
        QTest::newRow("comma, blanks") << " 12,5 " << true << 12.5;
        QTest::newRow("point") << "12.5" << true << 12.5;
        QTest::newRow("two commas") << "12,5,1" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Values that are not finite are refused just like malformed text, whether spelled out or
        // reached by overflow as in 1e999.
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-Infinity") << "-Infinity" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
    }
    void parsing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double v = 0;
        QCOMPARE(parseNumber(typed, &v), ok);
        // The value is compared only on success, since a refused text promises nothing about what
        // was left in v.
        if (ok)
            QCOMPARE(v, value);
    }

    void texts()
    {
        // Dates are written as day.month.year, with a two-digit day and month.
        QCOMPARE(DateToStr(QDate(2026, 3, 1)), QStringLiteral("01.03.2026"));
        QCOMPARE(ProductKindText(0), QStringLiteral("Готовая продукция"));
        QCOMPARE(ProductKindText(1), QStringLiteral("Заготовки"));
        // Each part is trimmed of blanks before the parts and the kind's text are joined with ";
        // ".
        QCOMPARE(OperationText(QStringLiteral(" ШМ-1 "), QStringLiteral("Сварка "), 1),
                 QStringLiteral("ШМ-1; Сварка; Заготовки"));
    }

    void dates_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<QDate>("threshold");
        // In every row the expected threshold is the first of the month before the given day, in
        // the year 2000, so a January day gives December.
        QTest::newRow("Wednesday in March") << QDate(2031, 3, 12) << false << QDate(2000, 2, 1);
        QTest::newRow("Saturday") << QDate(2026, 12, 12) << true << QDate(2000, 11, 1);
        QTest::newRow("Sunday in January") << QDate(2027, 1, 3) << true << QDate(2000, 12, 1);
    }
    void dates()
    {
        QFETCH(QDate, day);
        QFETCH(bool, weekend);
        QFETCH(QDate, threshold);
        // Both helpers are called without an instance, so no register or form is built for this
        // test.
        QCOMPARE(TShiftRegister::IsWeekend(day), weekend);
        QCOMPARE(TForm3::DeleteThreshold(day), threshold);
    }

    void fieldLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("digits");
        QTest::addColumn<QString>("problem");
        const QString control = QStringLiteral("В поле «Поле» есть непечатаемый символ (например, нулевой байт или "
                                               "табуляция). Уберите его; ничего не сохранено.");
        QTest::newRow("fits") << "Иванов" << 6 << false << "";
        // "ab😀" is four UTF-16 units yet fits a limit of 3, so the limit counts characters, not
        // code units.
        QTest::newRow("emoji counts once") << "ab😀" << 3 << false << "";
        QTest::newRow("one too many") << "abcd" << 3 << false << "В поле «Поле» не больше 3 символов. Ничего не сохранено.";
        // For a digits field the length message speaks of digits. "1a" below fails on its letter
        // instead.
        QTest::newRow("120 in two digits") << "120" << 2 << true << "В поле «Поле» не больше 2 цифр. Ничего не сохранено.";
        QTest::newRow("not digits") << "1a" << 4 << true << "В поле «Поле» допускаются только цифры. Ничего не сохранено.";
        // A NUL and a line break both get the same control-character message, built once above.
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) << 5 << false << control;
        QTest::newRow("line break") << "a\nb" << 5 << false << control;
    }
    void fieldLimits()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(bool, digits);
        QFETCH(QString, problem);
        QCOMPARE(inputProblem(text, QStringLiteral("Поле"), limit, digits ? InputKind::Digits : InputKind::Text), problem);
    }

    void serverErrorsStartInRussian_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("timeout") << "57014"
                                 << "Команда прервана сервером: истекло время ожидания или её отменили. Ничего не сохранено.";
        QTest::newRow("lost connection") << "08006" << "Нет связи с базой данных.";
        QTest::newRow("still referred to") << "23503" << "Действие невозможно: на эту запись ссылаются другие данные.";
        QTest::newRow("anything else") << "XX000" << "База данных не выполнила команду. Ничего не сохранено.";
        // An unknown state and an empty one fall back to the same general sentence.
        QTest::newRow("no state") << "" << "База данных не выполнила команду. Ничего не сохранено.";
    }
    void serverErrorsStartInRussian()
    {
        QFETCH(QString, state);
        QFETCH(QString, sentence);
        const DbError error(QStringLiteral("canceling statement due to statement timeout"), state);
        // userText appends the server's own message after a blank line, so the raw text stays
        // visible under the sentence.
        QCOMPARE(error.userText(), sentence + QStringLiteral("\n\ncanceling statement due to statement timeout"));
    }

    // A refused connection's text, as libpq writes it, tells which refusal it is.
    void refusedConnectionsSayWhich_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        // The state is read from libpq's message text alone. Wrong and missing passwords both map
        // to 28P01, and a missing pg_hba.conf entry maps to 28000.
        QTest::newRow("wrong password") << "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  password "
                                           "authentication failed for user \"master1\""
                                        << "28P01";
        QTest::newRow("no password") << "fe_sendauth: no password supplied" << "28P01";
        QTest::newRow("not let in") << "FATAL:  no pg_hba.conf entry for host \"10.0.0.7\", user \"master1\"" << "28000";
        // Certificate, TLS and service refusals compare against named constants rather than
        // literal states.
        QTest::newRow("certificate") << "SSL error: certificate verify failed" << kCertificateState;
        QTest::newRow("name") << "server certificate for \"db\" does not match host name \"db.plant\"" << kCertificateState;
        QTest::newRow("no TLS") << "server does not support SSL, but SSL was required" << kNoTlsState;
        QTest::newRow("service") << "definition of service \"ceh\" not found" << kServiceState;
        QTest::newRow("no database") << "FATAL:  database \"prodbas\" does not exist" << "3D000";
        // A TLS connection dropped mid-way is reported as a lost connection, 08006.
        QTest::newRow("dropped over TLS") << "SSL SYSCALL error: EOF detected" << "08006";
    }
    void refusedConnectionsSayWhich()
    {
        QFETCH(QString, text);
        QFETCH(QString, state);
        // The QSqlError carries only the driver text and the connection-error type, so fromSql
        // must derive the state from that text.
        QCOMPARE(DbError::fromSql(QSqlError(QString(), text, QSqlError::ConnectionError)).sqlState(), state);
    }

    void shiftSheetCells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("day"); // of March 2031: the 1st a Saturday, the 3rd a Monday
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("background");
        // none is an invalid QColor, which the rows use to mean that no colour is set.
        const QColor none, red(255, 0, 0), silver(192, 192, 192), green(192, 220, 192), window(240, 240, 240);
        // In these rows 8 or more hours are bold and more than 8 adds the green background.
        // Weekends turn the text red, and zero or empty cells are silver and not bold unless the
        // day falls on a weekend.
        QTest::newRow("8 on a working day") << QVariant(8) << 3 << none << true << none;
        QTest::newRow("8 on a Saturday") << QVariant(8) << 1 << red << true << none;
        QTest::newRow("9 on a working day") << QVariant(9) << 3 << none << true << green;
        QTest::newRow("12 on a Sunday") << QVariant(12) << 2 << red << true << green;
        QTest::newRow("0 on a working day") << QVariant(0) << 3 << silver << false << none;
        QTest::newRow("empty on a working day") << QVariant() << 3 << silver << false << none;
        QTest::newRow("0 on a Sunday") << QVariant(0) << 2 << red << false << none;
        QTest::newRow("4 on a working day") << QVariant(4) << 3 << none << false << none;
        // A column past the month's end takes the window colour given as the third argument,
        // whatever the value.
        QTest::newRow("past the month's end") << QVariant() << 32 << window << false << none;
    }
    void shiftSheetCells()
    {
        QFETCH(QVariant, value);
        QFETCH(int, day);
        QFETCH(QColor, foreground);
        QFETCH(bool, bold);
        QFETCH(QColor, background);
        // Day 32 stands for a day April does not have: April's 31st.
        const DayColumn column = day == 32 ? DayColumnOf(31, 4, 2031) : DayColumnOf(day, 3, 2031);
        // The window colour passed here is the one day 32's row expects as its foreground.
        const DayCellLook look = ShiftDayCellLook(value, column, QColor(240, 240, 240));
        QCOMPARE(look.foreground, foreground);
        QCOMPARE(look.bold, bold);
        QCOMPARE(look.background, background);
    }

    void monthBounds_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("next");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        // next is the first of the following month, and days is the month's length, 30 for April.
        QTest::newRow("April") << 4 << 2031 << QDate(2031, 5, 1) << 30 << "Апрель 2031";
        // 2032 is a leap year, so February has 29 days.
        QTest::newRow("February of a leap year") << 2 << 2032 << QDate(2032, 3, 1) << 29 << "Февраль 2032";
        // December's next month is January of the following year, not a thirteenth month.
        QTest::newRow("December") << 12 << 2031 << QDate(2032, 1, 1) << 31 << "Декабрь 2031";
    }
    void monthBounds()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QDate, next);
        QFETCH(int, days);
        QFETCH(QString, title);
        const MonthPeriod p = MonthBounds(month, year);
        QCOMPARE(p.first, QDate(year, month, 1));
        QCOMPARE(p.next, next);
        QCOMPARE(p.days(), days);
        // The title is the Russian month name in the nominative case, followed by the year.
        QCOMPARE(MonthTitle(month, year), title);
    }
};

TABEL_TEST_MAIN(TestUnits)
#include "test_units.moc"
