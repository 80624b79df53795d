#pragma once

#include "DatasetModel.h"
#include "MonthSheetForm.h"

class Dataset;
class GroupGrid;

// The works time sheet by nomenclature groups (Tag 7777 maintenance, 7778
// average piece-rate works): a line per group, worker and day/night mark.
class TForm31 : public TMonthSheetForm {
    Q_OBJECT
public:
    explicit TForm31(QWidget *parent);

    GroupGrid *DBGridEh1;
    Dataset *H_Tabel_7777;
    Dataset *H_Tabel_7778;
    Dataset *CurTabel = nullptr;

    // The menu's opening in a mode, on today's month.
    void OpenMode(int kind);
    void ComboBox1Change();
    void Button5Click();
    void Button2Click();

protected:
    void MonthChanged() override { ComboBox1Change(); }

private:
    DatasetModel model_;
};

extern TForm31 *Form31;
