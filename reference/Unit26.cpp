/*
 * Lists the nomenclature groups as a reference screen (Tag 0) or a chooser. These are the level-2
 * classifier items, with a 'V' column marking excluded ones. Adding and changing go through the
 * group editor Form29, which reads the current row of item when it saves. Deleting is refused
 * while products, works or output rows still use the group.
 */
#include "Unit26.h"

#include "Handler.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Lookup.h"
#include "Messages.h"
#include "Unit29.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm26 *Form26 = nullptr;

namespace {
Dataset *groupList(QObject *owner)
{
    // The dataset is created under the parent because the base constructor needs it before this
    // form exists; the constructor then moves it under the form.
    auto *item = new Dataset(&DataModule6->ADO_DB, QStringLiteral("item"), owner);
    item->setSql(QStringLiteral("select *, case when b_excluded=1  then 'V' else '' end as s_excl from "
                                "cmn_classifier.item where id_level=2 order by s_caption"));
    return item;
}
} // namespace

TForm26::TForm26(QWidget *parent)
    : TListForm(parent, QStringLiteral("Form26"), QStringLiteral("Номенклатура (26)"), groupList(parent),
                QStringLiteral("s_caption"), Match::Prefix, true, ListRoles{2, 3, 1})
{
    Form26 = this;
    item = dataset_;
    item->setParent(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 407},
                         {QStringLiteral("s_excl"), QStringLiteral("Не используется"), 125, Qt::AlignCenter}});
    for (QPushButton *b : {Button2, Button3, Button1, Button4}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    gridOverPanel({Button2, Button3, Button1, Edit1});
    fixSize(569, 318);
}

void TForm26::PrepareChooser(int tag, bool hideAdd)
{
    TListForm::PrepareChooser(tag, hideAdd);
    // The chooser offers the groups in use; the typed filter replaces this one.
    item->setFilter(Dataset::equals(QStringLiteral("b_excluded"), 0));
    item->setFiltered(true);
    // Column 1 is the "Не используется" mark, which says nothing when only groups in use are
    // offered.
    DBGrid1->setColumnVisible(1, false);
    setFixedWidth(460);
}

void TForm26::RestoreAfterChooser()
{
    // Shows the filter box and the delete and add buttons again, along with the mark column, the
    // wider frame and the full unfiltered list.
    TListForm::RestoreAfterChooser();
    Edit1->setVisible(true);
    Button1->setVisible(true);
    Button2->setVisible(true);
    DBGrid1->setColumnVisible(1, true);
    setFixedWidth(585);
    item->setFiltered(false);
}

void TForm26::Button2Click()
{
    const int at = item->recNo();
    Form29->Edit1->clear();
    Form29->Tag = 1;
    Form29->ShowModal();
    item->setRecNo(at);
}

void TForm26::DBGrid1DblClick()
{
    if (item->isEmpty())
        return;
    // The position is put back afterwards, whatever the editor or the hand-over did to the list.
    const int at = item->recNo();
    if (Tag == 0) {
        Form29->Tag = 2;
        Form29->Edit1->setText(item->text(QStringLiteral("s_caption")).trimmed());
        Form29->CheckBox1->setChecked(item->intValue(QStringLiteral("b_excluded")) != 0);
        Form29->ShowModal();
    } else {
        HandOverAndClose();
    }
    item->setRecNo(at);
}

void TForm26::Button1Click()
{
    if (item->isEmpty())
        return;
    const int id = item->intValue(QStringLiteral("id"));
    const GroupUse use = GroupUseOf(id);
    if (use.products > 0) {
        Messages::error(QStringLiteral("В номенклатурной группе есть изделия."), QStringLiteral("Удаление"));
        return;
    }
    // Works and output rows get the same refusal message, about operations.
    if (use.works > 0 || use.outputRows > 0) {
        Messages::error(QStringLiteral("В номенклатурной группе есть операции."), QStringLiteral("Удаление"));
        return;
    }
    if (!Messages::question(QStringLiteral("Удалить позицию из списка?"))) {
        // A refused delete still rereads the list, staying at the current row.
        item->reopen(item->recNo());
        return;
    }
    DeleteGroup(id);
    afterCommit([this] { item->reopen(item->recNo()); });
}
