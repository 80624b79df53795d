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
    // The works row being changed (Tag 1).
    int RowId = 0;

    void Button3Click();
    void Button4Click();
    void Button1Click();
    // The kind's base price and the sum for the hours typed.
    void ShowPrice();

protected:
    void FormActivate() override;
};

extern TForm24 *Form24;
