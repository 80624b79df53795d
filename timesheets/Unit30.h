#pragma once

#include "DatasetModel.h"
#include "MonthSheetForm.h"

class Dataset;
class GroupGrid;

// "Общий табель ЗП (30)": each worker's money of the month per nomenclature
// group, with and without the regional coefficient, grouped by group.
class TForm30 : public TMonthSheetForm {
    Q_OBJECT
public:
    explicit TForm30(QWidget *parent);

    GroupGrid *DBGridEh1;
    Dataset *H_Tabel;

    // The menu's opening on today's month.
    void Open();
    void ComboBox1Change();
    void Button2Click();

protected:
    void MonthChanged() override { ComboBox1Change(); }

private:
    DatasetModel model_;
};

extern TForm30 *Form30;
