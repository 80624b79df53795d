#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Number and date texts as the screens show and read them. The program runs
// with the Russian locale (decimal comma, day-first dates) on every host.

// Installs the Russian locale as the program's default, without group separators.
void useRussianLocale();

// General float-to-text: up to 15 significant digits, the locale's decimal separator.
QString FloatToStr(double value);

// Rounds to `decimals` places, ties to the even neighbour (10^d scaling).
double RoundTo(double value, int decimals);

// Reads a finite number typed with a decimal comma or point; blanks around it are allowed.
bool parseNumber(const QString &text, double *value);

// Display mask such as "#0.00#" or "#0.00": the zeros after the point are
// always shown, the '#' after them only when the value needs them.
QString formatMask(double value, const QString &mask);
// The mask a grid shows amounts with: the same decimals, digits grouped
// ("#0.00" -> "#,##0.00"); a mask without decimals stays.
QString GroupedMask(const QString &mask);
// Money as a person reads it on every screen: digits grouped, two decimals
// ("6 310,40"); empty for no value.
QString MoneyText(const QVariant &value);

// The days the program works with, 01.01.1900 to 31.12.9998: every month of
// them has a first day of the next month that the database can be sent.
QDate EarliestDay();
QDate LatestDay();
bool InCalendar(const QDate &day);

// Today's date; tests may fix it (an invalid date returns to the clock).
QDate Today();
void SetToday(const QDate &day);

// Short date text "dd.MM.yyyy".
QString DateToStr(const QDate &date);

// Whether values of this type are numbers (shown right-aligned, printed whole).
bool IsNumeric(QMetaType type);

// A document's name as a file name every system accepts: the characters
// Windows forbids (\ / : * ? " < > |) become "-", and no trailing dot or space.
QString FileNameOf(const QString &name);

// A database value as a grid or a message shows it.
QString displayText(const QVariant &value, const QString &mask = QString());
