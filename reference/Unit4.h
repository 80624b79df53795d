#pragma once

#include "ListForm.h"
#include "Pricing.h"

class QCheckBox;

// The price list "Цены (4)": every priced operation with a norm, with its
// lowest price; reference screen (Tag 0) and the operation chooser of the
// output position editor.
class TForm4 : public TListForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent);

    QPushButton *Button5;
    QCheckBox *CheckBox1;
    Dataset *XLS_Rep;

    // With "Цены" checked in the reference screen, opens the norms instead.
    void DBGrid1DblClick() override;
    void Button1Click() override;
    void Button2Click() override;
    void Button3Click() override;
    void Button5Click();

    // The filter box stays; the list is left open and unfiltered.
    void RestoreAfterChooser() override;
};

extern TForm4 *Form4;

