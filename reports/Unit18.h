#pragma once

#include "ExcelLink.h"
#include "Form.h"

class DatePicker;
class Dataset;
class QGroupBox;
class RadioGroup;
class TReportLayout;

// "Отчеты (8)": the period, the product kind, the four period reports and the
// by-products export.
class TForm18 : public TForm {
    Q_OBJECT
public:
    explicit TForm18(QWidget *parent);

    RadioGroup *RadioGroup1;
    QGroupBox *GroupBox1;
    DatePicker *DTPicker1;
    DatePicker *DTPicker2;
    QPushButton *Button4;
    QPushButton *Button2;
    QPushButton *Button1;
    QPushButton *Button3;
    QPushButton *Button6;
    QPushButton *Button5;
    Dataset *XLS_Rep;

    // The menu's opening: the previous month of `today`.
    void Open(const QDate &today);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button6Click();

    // The period's end must come after its start (it is not part of it); else a message.
    bool PeriodIsValid();

private:
    void preview(TReportLayout *layout);
};

extern TForm18 *Form18;

