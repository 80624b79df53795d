#pragma once

#include "ChangeMark.h"
#include "Changes.h"
#include "Form.h"

class DataGrid;
class Dataset;
class DatePicker;
class QCheckBox;

// "Хоз. работы (25)": the works rows of one day, with their entry, deletion
// and the month's average piece-rate price.
class TForm25 : public TForm {
    Q_OBJECT
public:
    explicit TForm25(QWidget *parent);

    DataGrid *DBGrid1;
    QPushButton *Button5;
    QPushButton *Button6;
    QPushButton *Button7;
    QPushButton *Button1;
    DatePicker *DTPcker1;
    QCheckBox *CBox1;
    QPushButton *Button8;

    Dataset *fatigue;
    int EntryShift = 1;

    // The main window's opening: the list of the register date.
    // Opens on a day; with a row's id, on that row.
    void Open(const QDate &day, int rowId = 0);

    void DTPcker1Change();
    void CBox1Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button1Click();

    // Reads the day anew and returns to the remembered record.
    void ReloadKeepingRow();
    // Another workstation changed the day's works rows (or the month's
    // prices): read anew, or marked while an editor or a question is open.
    void OthersChanged(const QList<Change> &changes);
    ChangeMark *Changes;

protected:
    void FormActivate() override;

private:
    int rowToShow_ = 0;
};

extern TForm25 *Form25;
