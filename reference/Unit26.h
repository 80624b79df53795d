#pragma once

#include "ListForm.h"

// The nomenclature groups "Номенклатура (26)": the level-2 items of the
// classifier; reference screen (Tag 0) and the group chooser of the works
// entry (Tag 24). Here Button2 adds, Button3 changes or chooses, Button1 deletes.
class TForm26 : public TListForm {
    Q_OBJECT
public:
    explicit TForm26(QWidget *parent);

    Dataset *item;

    void Button1Click() override; // delete
    void Button2Click() override; // add
    void Button3Click() override { DBGrid1DblClick(); }
    void DBGrid1DblClick() override;

    // The works entry's chooser: groups in use only, no add or delete.
    void PrepareChooser(int tag, bool hideAdd = true) override;
    void RestoreAfterChooser() override;
};

extern TForm26 *Form26;
