#pragma once

#include "Form.h"

class QComboBox;
class QHBoxLayout;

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

    int Month() const;
    int Year() const;
    // The month and year boxes on a date's month.
    void ShowMonthOf(const QDate &day);

protected:
    virtual void MonthChanged() = 0;
    // Shows the export's progress on "Excel" and lets the window repaint.
    void ExportProgress(int done, int total);
    void FormClose() override;
};
