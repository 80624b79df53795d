#pragma once

#include "ExcelLink.h"
#include "Form.h"

#include <QDate>

class DataGrid;
class SheetStatus;
class QComboBox;
class QProgressBar;
class QTabWidget;

// The shift time sheet "Табель по времени": a month's hours per worker and
// day, one tab per shift, with the rebuild from the output rows, the print
// and the spreadsheet export of the whole month.
class TForm19 : public TForm {
    Q_OBJECT
public:
    explicit TForm19(QWidget *parent);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    DataGrid *DBGrid1;
    DataGrid *DBGrid2;
    DataGrid *DBGrid3;
    QPushButton *Button2;
    QPushButton *Button1;
    QProgressBar *PB;
    QPushButton *Button6;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QPushButton *Button5;
    QPushButton *Button4;
    // Under the sheet: whether its month differs from the rows behind it, and
    // whether other workstations changed it since.
    SheetStatus *Status;

    // The screen's own spreadsheet link, for the whole run.
    ExcelLink Excel;

    // The menu's opening: the register date's month, then the three lists closed.
    void Open(const QDate &registerDate);

    void ComboBox1Change();
    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button6Click();

    int Month() const;
    int Year() const;

protected:
    void FormActivate() override;

private:
    QList<DataGrid *> grids() const;
    void colourDayColumns(DataGrid *grid);
};

extern TForm19 *Form19;
