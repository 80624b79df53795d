#include "ShiftSheet.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Transaction.h"
#include "Unit6.h"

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
    return MonthNames().value(month - 1) + QLatin1Char(' ') + QString::number(year);
}

QStringList YearItems(int latest)
{
    QStringList years;
    for (int y = 2007; y <= qMax(latest, Today().year()); ++y)
        years << QString::number(y);
    return years;
}

DayColumn DayColumnOf(int day, int month, int year)
{
    const QDate first(year, month, 1);
    if (day > first.daysInMonth())
        return DayColumn::PastEnd;
    return first.addDays(day - 1).dayOfWeek() >= 6 ? DayColumn::Weekend : DayColumn::Workday;
}

QList<GridColumn> DayGridColumns()
{
    QList<GridColumn> cols;
    for (int d = 1; d <= 31; ++d)
        cols << GridColumn{QStringLiteral("d%1").arg(d), QString::number(d), kDayColumnWidth, Qt::AlignCenter};
    return cols;
}

int DayOfField(const QString &field)
{
    return field.startsWith(QLatin1Char('d')) ? field.mid(1).toInt() : 0;
}

void ColourDayTitles(DatasetModel *model, int firstColumn, int month, int year)
{
    for (int d = 1; d <= 31; ++d) {
        const DayColumn kind = DayColumnOf(d, month, year);
        model->setTitleColor(firstColumn + d - 1, kind == DayColumn::Weekend   ? QColor(255, 0, 0)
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

QString DayColumns()
{
    QStringList columns;
    for (int d = 1; d <= 31; ++d)
        columns << QStringLiteral("d%1").arg(d);
    return columns.join(QStringLiteral(", "));
}

QString DaySums(const QString &value, const QString &dateColumn)
{
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("sum(coalesce(%1, 0)) filter (where extract(day from %2) = %3)").arg(value, dateColumn).arg(d);
    return days.join(QStringLiteral(",\n"));
}

QString RebuildShiftsSql()
{
    return QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, %1)\n"
                          "select smena, w_id, :m, :y,\n%2\n"
                          "from accounts_dep.smena where data >= :d1 and data < :d2 and smena > 0 and w_id is not null\n"
                          "group by smena, w_id")
        .arg(DayColumns(), DaySums(QStringLiteral("time"), QStringLiteral("data")));
}

void RebuildMonthRows(int month, int year, const QString &rowsOfMonth, const QString &insertSql, const Progress &progress)
{
    const MonthPeriod period = MonthBounds(month, year);
    if (progress)
        progress(0, period.days());
    Transaction tx(&DataModule6->ADO_DB);
    DataModule6->LockMonth(month, year, true);
    DataModule6->Run(QStringLiteral("delete from accounts_dep.h_tabel where ") + rowsOfMonth,
                     {{QStringLiteral("m"), month}, {QStringLiteral("y"), year}});
    DataModule6->Run(insertSql, {{QStringLiteral("m"), month},
                                 {QStringLiteral("y"), year},
                                 {QStringLiteral("d1"), period.first},
                                 {QStringLiteral("d2"), period.next}});
    tx.commit();
    if (progress)
        progress(period.days(), period.days());
}

void RebuildShifts(int month, int year, const Progress &progress)
{
    RebuildMonthRows(month, year, QStringLiteral("smena>0 and month=:m and year=:y"), RebuildShiftsSql(), progress);
}

void WriteMonthHeading(ExcelLink &excel, const QString &title, int nameColumn, int firstDayColumn)
{
    excel.ExcelWriteCellFormatted(1, 1, 1, title, true, true, true);
    excel.ExcelWriteCellFormatted(1, nameColumn, 2, QStringLiteral("Фамилия И.О."), true, true, true);
    for (int d = 1; d <= 31; ++d)
        excel.ExcelWriteCellFormatted(1, firstDayColumn + d - 1, 2, QString::number(d), false, true, true);
}

void FillShiftSheetWorkbook(ExcelLink &excel, Dataset *rows, const QString &title, const Progress &progress)
{
    const int total = rows->recordCount();
    if (progress)
        progress(0, total);
    WriteMonthHeading(excel, title, 1, 2);
    excel.ExcelWriteCellFormatted(1, 33, 2, QStringLiteral("Итого"), true, true, true);
    int row = 3;
    for (rows->first(); !rows->eof(); rows->next(), ++row) {
        excel.ExcelWriteCellFormatted(1, 1, row, rows->text(QStringLiteral("fio")), true, true, false);
        qlonglong sum = 0;
        for (int d = 1; d <= 31; ++d) {
            const QVariant v = rows->value(QStringLiteral("sd%1").arg(d));
            sum += v.isNull() ? 0 : qRound64(v.toDouble());
            excel.ExcelWriteCellFormatted(1, d + 1, row, v.isNull() ? QString() : QString::number(qRound64(v.toDouble())),
                                          false, true, false);
        }
        excel.ExcelWriteCellFormatted(1, 33, row, QString::number(sum), false, true, false);
        if (progress)
            progress(row - 2, total);
    }
}
