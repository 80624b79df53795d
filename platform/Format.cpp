/*
 * Turns numbers and dates into the texts the screens show and reads typed numbers back, all
 * through the default QLocale that useRussianLocale installs; texts formed before it is called use
 * the system's locale. displayText chooses by the value's type between DateToStr, FloatToStr and
 * formatMask, which rounds with RoundTo and then trims decimals by its mask. MoneyText and
 * GroupedMask supply fixed masks to the same path. Today reads a function-local date that SetToday
 * sets, so a fixed day holds until an invalid date is set.
 */
#include "Format.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

void useRussianLocale()
{
    QLocale ru(QLocale::Russian, QLocale::Russia);
    // Without separators FloatToStr prints 53029,1; formatMask turns grouping back on only for a
    // mask with a comma.
    ru.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(ru);
}

QString FloatToStr(double value)
{
    return QLocale().toString(value, 'g', 15);
}

double RoundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, by default ties to even: RoundTo(2.5, 0) gives
    // 2, RoundTo(3.5, 0) gives 4.
    return std::nearbyint(value * scale) / scale;
}

bool parseNumber(const QString &text, double *value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The C locale reads only a point, so "12,5" reads as 12.5; "1,234.5" becomes "1.234.5" and is
    // refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // "nan" and "inf" read as numbers but are no amount or price.
    ok = ok && std::isfinite(v);
    // A null `value` just checks the text; on failure `*value` is left as it was.
    if (ok && value)
        *value = v;
    return ok;
}

QString formatMask(double value, const QString &mask)
{
    // For "#0.00#": point 2, minDecimals 2, maxDecimals 3; a mask without a point gives 0 and 0.
    const int point = mask.indexOf(QLatin1Char('.'));
    int minDecimals = 0;
    int maxDecimals = 0;
    if (point >= 0) {
        for (int i = point + 1; i < mask.size(); ++i) {
            if (mask.at(i) == QLatin1Char('0'))
                ++minDecimals;
            if (mask.at(i) == QLatin1Char('0') || mask.at(i) == QLatin1Char('#'))
                ++maxDecimals;
        }
    }
    // A comma before the point groups the digits ("#,##0.00": 53 029,10).
    QLocale locale;
    // Only the part before the point counts; a mask with no point is checked whole.
    if (mask.left(point >= 0 ? point : mask.size()).contains(QLatin1Char(',')))
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = locale.toString(RoundTo(value, maxDecimals), 'f', maxDecimals);
    const QChar sep = locale.decimalPoint().at(0);
    const int sepAt = text.indexOf(sep);
    if (sepAt >= 0) {
        int keep = text.size();
        // 12.5 under "#0.00#" prints "12,500"; trailing zeros past the two required go, giving
        // "12,50".
        while (keep > sepAt + 1 + minDecimals && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        // With no required decimals a bare separator is dropped too: 3 under "0.##" goes "3,00" to
        // "3," to "3".
        if (keep == sepAt + 1)
            --keep;
        text.truncate(keep);
    }
    return text;
}

QDate EarliestDay()
{
    return QDate(1900, 1, 1);
}

QDate LatestDay()
{
    return QDate(9998, 12, 31);
}

bool InCalendar(const QDate &day)
{
    return day.isValid() && day >= EarliestDay() && day <= LatestDay();
}

namespace {
QDate &fixedToday()
{
    static QDate day;
    return day;
}
} // namespace

QDate Today()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

void SetToday(const QDate &day)
{
    fixedToday() = day;
}

QString DateToStr(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

bool IsNumeric(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString GroupedMask(const QString &mask)
{
    return mask.contains(QLatin1Char('.')) && !mask.contains(QLatin1Char(',')) ? QStringLiteral("#,##") + mask : mask;
}

QString MoneyText(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QString() : formatMask(value.toDouble(), QStringLiteral("#,##0.00"));
}

QString displayText(const QVariant &value, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly 00:00:00 is shown as a plain date, indistinguishable from a date
        // value.
        if (dt.time() == QTime(0, 0))
            return DateToStr(dt.date());
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return mask.isEmpty() ? FloatToStr(value.toDouble()) : formatMask(value.toDouble(), mask);
    default:
        // Strings are kept as typed even under a mask, although numeric text would convert;
        // integers under a mask go through formatMask.
        if (!mask.isEmpty() && value.canConvert<double>() && value.typeId() != QMetaType::QString)
            return formatMask(value.toDouble(), mask);
        return value.toString();
    }
}

QString FileNameOf(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32 ? QLatin1Char('-') : c;
    out = out.simplified();
    // "Отчёт. " ends as "Отчёт"; a name of only dots and blanks ends empty.
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}
