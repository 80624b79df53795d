#pragma once

#include "MonthSheetForm.h"

class DataGrid;
class Dataset;
class QComboBox;
class QLabel;
class QProgressBar;

// The monthly time sheet per worker in its four modes (Tag 9, 14, 15, 17):
// a line per worker (and day/night mark for works) with the day hours, the
// month's hours and money and the money per hour, the month's four totals,
// the rebuild of the works-based rows and the export.
class TForm27 : public TMonthSheetForm {
    Q_OBJECT
public:
    explicit TForm27(QWidget *parent);

    DataGrid *DBGrid;
    QLabel *DBText4;
    QLabel *DBText3;
    QLabel *DBText2;
    QLabel *DBText1;
    QPushButton *Button3;
    QProgressBar *PB;

    Dataset *H_Tabel0;
    Dataset *H_Tabel7777;
    Dataset *H_Tabel7778;
    Dataset *H_Tabel_all;
    Dataset *CurTabel = nullptr;

    // The menu's opening in a mode, on today's month.
    void OpenMode(int mode);

    void ComboBox1Change();
    void Button3Click();
    void Button5Click();
    void Button2Click();

protected:
    void FormActivate() override;
    void MonthChanged() override { ComboBox1Change(); }

private:
    void showTotals();
};

extern TForm27 *Form27;
