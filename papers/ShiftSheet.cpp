/*
 * Sorts a month's day columns into workdays, weekends and days past the month's end, and colours
 * the grid's day titles and cells from that. A field such as "d12" names day 12; columns whose
 * field does not read as a day are left alone.
 */
#include "ShiftSheet.h"

#include "Dataset.h"
#include "Format.h"
#include "Unit6.h"

QStringList YearItems()
{
    QStringList years;
    // Every year from the earliest day's to the latest day's, both included.
    for (int y = EarliestDay().year(); y <= LatestDay().year(); ++y)
        years << QString::number(y);
    return years;
}

DayColumn DayColumnOf(int day, int month, int year)
{
    const QDate first(year, month, 1);
    // Day 30 of a 29-day month is PastEnd, and days 6 and 7 of the week, Saturday and Sunday, are
    // Weekend.
    if (day > first.daysInMonth())
        return DayColumn::PastEnd;
    return first.addDays(day - 1).dayOfWeek() >= 6 ? DayColumn::Weekend : DayColumn::Workday;
}

int DayOfField(const QString &field)
{
    // "data" gives 0, since its rest does not read as a number.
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

DayCellLook ShiftDayCellLook(const QVariant &value, DayColumn column, const QColor &windowBackground)
{
    const QColor red(255, 0, 0);
    const QColor silver(192, 192, 192);
    DayCellLook look;
    if (column == DayColumn::Weekend)
        look.foreground = red;
    else if (column == DayColumn::PastEnd)
        look.foreground = windowBackground;
    // The value is rounded first, so 7.6 counts as 8 and prints bold, and a null counts as 0.
    const int v = value.isNull() ? 0 : qRound(value.toDouble());
    if (v == 0) {
        // A zero past the month's end takes the window's colour and so hides, while a zero on a
        // weekend stays red.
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
