#pragma once

#include "Form.h"
#include "Sheets.h"
#include "ShiftSheet.h"

#include "ChangeMark.h"

#include <QLabel>

class Dataset;
class QComboBox;
class QHBoxLayout;
class QProgressBar;

// The bar a sheet screen's rebuild shows, hidden until it runs.
QProgressBar *MakeRebuildBar(QWidget *parent);
// A month's rebuild behind a sheet screen, once the user agrees to replace
// `what` ("Табель по сменам") of `month` ("Ноябрь 2026"): `letGo` closes the
// rows it shows, `rebuild` runs with the bar showing how far it got and
// answers the lines it wrote, `readAgain` reads the rows once the rebuild has
// committed, and a box says how many lines there are now.
void RebuildBehind(QProgressBar *bar, const QString &what, const QString &month, const std::function<void()> &letGo,
                   const std::function<int(const Progress &)> &rebuild, const std::function<void()> &readAgain);

// Under a sheet: the quiet line "Табель расходится с выработкой: N ячеек —
// Проверка месяца" for a month with differences (its link opens the check on
// that month), and the mark of changes other workstations made in the month
// since the sheet was read (its link runs `refresh`).
class SheetStatus : public QWidget {
    Q_OBJECT
public:
    SheetStatus(QWidget *parent, const std::function<void()> &refresh);
    // The sheet has read the month: its differences counted, the mark cleared.
    void ShowMonth(int month, int year);

    QLabel *Differences;
    QLabel *Closed; // "Месяц закрыт", quietly, while the month is closed
    ChangeMark *Changes;

private:
    int month_ = 0;
    int year_ = 0;
};

// "1 ячейка", "3 ячейки", "5 ячеек".
QString CellsCount(int n);

// What the monthly sheets share: the month box and the year box (the years
// with time-sheet rows, and always the one asked for), "Excel", "Обновить"
// and "Выход"; a change of month or year runs MonthChanged().
class TMonthSheetForm : public TForm {
    Q_OBJECT
public:
    TMonthSheetForm(QWidget *parent, const QString &name);

    QComboBox *ComboBox1;
    QComboBox *cb_year;
    QPushButton *Button2;
    QPushButton *Button5;
    QPushButton *Button1;
    // The file the last export wrote.
    QString LastWorkbook;
    // The sheet (and mode) the screen shows.
    const MonthSheet *Sheet = nullptr;
    // Under the sheet: whether its month differs from the rows behind it, and
    // whether other workstations changed it since.
    SheetStatus *Status;

    int Month() const;
    int Year() const;
    // The menu's opening: today's month read, the screen shown, and `rows`
    // closed when it closes.
    void ShowOnToday(Dataset *rows);
    // The year box (the years with time-sheet rows, and the day's) and both
    // boxes on the day's month.
    void FillMonthBoxes(const QDate &day);

protected:
    virtual void MonthChanged() = 0;
    // The plain layout: the grid and the difference line above a row of
    // "Excel", "Обновить", the month and year boxes, `more`, and "Выход" at the right.
    void SheetLayout(QWidget *grid, const QList<QWidget *> &more = {});
    // The export: a fresh workbook of the sheet filled from `rows`, shown, and
    // the rows back on their record; "Excel" shows the progress.
    void ExportSheet(Dataset *rows);
    void FormClose() override;
};
