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
    QCheckBox *CBox2; // "Выходной": the row's day-off mark (a new row takes the list's)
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
    // The price and the sum the row will be saved with, for the hours typed.
    void ShowPrice();
    // That price: the kind's base price with the day-off and night factors,
    // or, for a change that keeps it, the row's own; 0 without a kind.
    double PriceToSave() const;
    // A change keeps the row's price unless what the price depends on
    // changes: its kind, its day-off mark or, for average piece-rate works
    // (priced from the worker's own earnings), its worker.
    bool KeepsRowPrice() const;

protected:
    void FormActivate() override;
};

extern TForm24 *Form24;
