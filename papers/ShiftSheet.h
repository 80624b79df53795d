#pragma once

#include "DatasetModel.h"
#include "Months.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "Progress.h"

class BandReport;
class Dataset;
class ExcelLink;

// The years a year box offers: every year the date pickers accept, so any
// register date's month can be opened and rebuilt.
QStringList YearItems();

// A day column of a month sheet: a working day, a Saturday or Sunday, or a
// day the month does not have.
enum class DayColumn { Workday, Weekend, PastEnd };
DayColumn DayColumnOf(int day, int month, int year);

// The grid side of a month sheet: the day columns' width (22 px so two bold
// digits fit), the day a column of field "dN" shows (0 for another column),
// and the day columns' titles coloured for the month: red on a day off,
// silver past the month's end.
const int kDayColumnWidth = 22;
int DayOfField(const QString &field);
void ColourDayTitles(DatasetModel *model, int month, int year);
// A day cell of the piece-rate sheets: red on a day off.
void MarkDayOff(const GridColumn &column, CellStyle &style, int month, int year);

// How a day cell of the shift sheet looks: a day off's column is red, a
// column past the month's end shows nothing, zeros are silver, 8 hours bold,
// more than 8 bold on green.
struct DayCellLook {
    QColor foreground; // invalid: the grid's own text colour
    bool bold = false;
    QColor background; // invalid: the grid's own
    bool operator==(const DayCellLook &o) const
    {
        return foreground == o.foreground && bold == o.bold && background == o.background;
    }
};
DayCellLook ShiftDayCellLook(const QVariant &value, DayColumn column, const QColor &windowBackground);
