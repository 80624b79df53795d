/*
 * Month helpers shared by the time sheets: month bounds and names, the kind of each day column,
 * how day titles and cells are coloured, and the rebuild of a month's shift rows in h_tabel from
 * the shift records. Day columns are recognised by field names of the form dN, which DayOfField
 * reads and DayColumnOf classifies for the colouring functions.
 */
#include "ShiftSheet.h"

#include "Changes.h"
#include "Dataset.h"
#include "Format.h"
#include "Transaction.h"
#include "Unit6.h"

// Half-open: from the first day to the first day of the next month, e.g. December ends at January
// 1 of the following year.
MonthPeriod MonthBounds(int month, int year)
{
    const QDate first(year, month, 1);
    return {first, first.addMonths(1)};
}

const QStringList &MonthNames()
{
    static const QStringList names{"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                   "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    return names;
}

QString MonthTitle(int month, int year)
{
    // A month outside 1..12 yields an empty name, leaving just a space and the year.
    return MonthNames().value(month - 1) + QLatin1Char(' ') + QString::number(year);
}

QStringList YearItems()
{
    QStringList years;
    for (int y = EarliestDay().year(); y <= LatestDay().year(); ++y)
        years << QString::number(y);
    return years;
}

// Day 31 of a 30-day month is PastEnd; Saturday and Sunday (dayOfWeek 6 and 7) are Weekend.
DayColumn DayColumnOf(int day, int month, int year)
{
    const QDate first(year, month, 1);
    if (day > first.daysInMonth())
        return DayColumn::PastEnd;
    return first.addDays(day - 1).dayOfWeek() >= 6 ? DayColumn::Weekend : DayColumn::Workday;
}

int DayOfField(const QString &field)
{
    // "d12" gives 12. Fields not starting with d, or with no number after it, give 0, which
    // callers treat as not a day.
    return field.startsWith(QLatin1Char('d')) ? field.mid(1).toInt() : 0;
}

void ColourDayTitles(DatasetModel *model, int month, int year)
{
    for (int c = 0; c < model->columns().size(); ++c) {
        const int day = DayOfField(model->columns()[c].field);
        if (day < 1)
            continue;
        const DayColumn kind = DayColumnOf(day, month, year);
        model->setTitleColor(c, kind == DayColumn::Weekend   ? QColor(255, 0, 0)
                                : kind == DayColumn::PastEnd ? QColor(192, 192, 192)
                                                             : QColor());
    }
}

void MarkDayOff(const GridColumn &column, CellStyle &style, int month, int year)
{
    const int day = DayOfField(column.field);
    if (day >= 1 && DayColumnOf(day, month, year) == DayColumn::Weekend)
        style.foreground = QColor(255, 0, 0);
}

// The value is rounded, so 7.6 counts as 8 and turns bold. A 0 or null turns silver on workdays,
// stays red on weekends, and takes the window background past the month's end, which hides it.
// Values above 8 also get a green background.
DayCellLook ShiftDayCellLook(const QVariant &value, DayColumn column, const QColor &windowBackground)
{
    const QColor red(255, 0, 0);
    const QColor silver(192, 192, 192);
    DayCellLook look;
    if (column == DayColumn::Weekend)
        look.foreground = red;
    else if (column == DayColumn::PastEnd)
        look.foreground = windowBackground;
    const int v = value.isNull() ? 0 : qRound(value.toDouble());
    if (v == 0) {
        if (column != DayColumn::Weekend)
            look.foreground = column == DayColumn::PastEnd ? windowBackground : silver;
    } else if (v == 8) {
        look.bold = true;
    } else if (v > 8) {
        look.bold = true;
        look.background = QColor(192, 220, 192);
    }
    return look;
}

QString DaySums(const QString &value, const QString &dateColumn)
{
    return ForEachDay(QStringLiteral("sum(coalesce(") + value + QStringLiteral(", 0)) filter (where extract(day from ") +
                          dateColumn + QStringLiteral(") = %1)"),
                      QStringLiteral(",\n"));
}

// One h_tabel row per shift number and worker, with d1..d31 summing that day's time. Only positive
// shift numbers that have a worker go in, which are the same rows RebuildShifts deletes with
// smena>0.
QString RebuildShiftsSql()
{
    return QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, %1)\n"
                          "select smena, w_id, :m, :y,\n%2\n"
                          "from accounts_dep.smena where data >= :d1 and data < :d2 and smena > 0 and w_id is not null\n"
                          "group by smena, w_id")
        .arg(ForEachDay(QStringLiteral("d%1")), DaySums(QStringLiteral("time"), QStringLiteral("data")));
}

// Locks the month, then deletes the rows picked by rowsOfMonth and inserts them anew inside one
// transaction, so the rebuild replaces rows rather than duplicating them. The change is announced
// before the commit. Progress reports only the start and the end, scaled to the month's days; the
// answer is the inserted count.
int RebuildMonthRows(int month, int year, const QString &rowsOfMonth, const QString &insertSql, const Progress &progress)
{
    const MonthPeriod period = MonthBounds(month, year);
    if (progress)
        progress(0, period.days());
    Transaction tx(&DataModule6->ADO_DB);
    DataModule6->LockMonth(month, year, true);
    DataModule6->Run(QStringLiteral("delete from accounts_dep.h_tabel where ") + rowsOfMonth,
                     {{QStringLiteral("m"), month}, {QStringLiteral("y"), year}});
    const int written = DataModule6->Run(insertSql, {{QStringLiteral("m"), month},
                                 {QStringLiteral("y"), year},
                                 {QStringLiteral("d1"), period.first},
                                 {QStringLiteral("d2"), period.next}});
    AnnounceChange({Change::Month, period.first});
    tx.commit();
    if (progress)
        progress(period.days(), period.days());
    return written;
}

int RebuildShifts(int month, int year, const Progress &progress)
{
    return RebuildMonthRows(month, year, QStringLiteral("smena>0 and month=:m and year=:y"), RebuildShiftsSql(), progress);
}

