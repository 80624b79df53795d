#pragma once

#include "Form.h"

class Dataset;
class LookupBox;
class QCheckBox;
class QLineEdit;

// "Хоз. работы/среднесдельная (24)": adds (Tag 0) or changes (Tag 1) one
// works row of the day list's date.
class TForm24 : public TForm {
    Q_OBJECT
public:
    explicit TForm24(QWidget *parent);

    QLineEdit *Edit1;
    QPushButton *Button3;
    QLineEdit *Edit2;
    QPushButton *Button4;
    LookupBox *cb_type_work;
    QLineEdit *Edit6;
    QLineEdit *DBEdit1;
    QLineEdit *DBEdit2;
    QCheckBox *CBox1;
    QPushButton *Button1;
    QPushButton *Button6;

    Dataset *type_work;

    int NomId = 0;
    int WorkerId = 0;
    // The works row being changed (Tag 1): its id, and what it was saved with.
    int RowId = 0;
    int RowKind = 0;
    int RowWorker = 0;
    bool RowHoliday = false;
    double RowPrice = 0;

    void Button3Click();
    void Button4Click();
    void Button1Click();
    // The price shown and the sum for the hours typed: the kind's base price,
    // or, for a change that keeps it, the row's own.
    void ShowPrice();
    // A change keeps the row's price unless its kind changes or, for average
    // piece-rate works (priced from the worker's own earnings), its worker.
    bool KeepsRowPrice() const;

protected:
    void FormActivate() override;
};

extern TForm24 *Form24;
