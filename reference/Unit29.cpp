/*
 * Edits one nomenclature group for the groups list Form26: its caption and its "Не используется"
 * flag. Tag 1 adds; any other Tag changes the row that is current in Form26->item, so that row
 * must stay current while the editor is open. Saving closes with result 2 and rereads the list at
 * its position.
 */
#include "Unit29.h"

#include "Handler.h"
#include "Command.h"
#include "Dataset.h"
#include "Input.h"
#include "Unit26.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm29 *Form29 = nullptr;

TForm29::TForm29(QWidget *parent) : TForm(parent, QStringLiteral("Form29"))
{
    Form29 = this;
    setWindowTitle(QStringLiteral("Ведение групп (29)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *group = boldFrame(this, "GroupBox1", QStringLiteral("Номенклатурная группа"));
    Edit1 = make<QLineEdit>(group, "Edit1");
    limitInput(Edit1, 254);
    CheckBox1 = make<QCheckBox>(group, "CheckBox1", QStringLiteral("Не используется"));
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Наименование"), Edit1);
    fields->addRow(QString(), CheckBox1);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Записать"));
    Button6 = make<QPushButton>(this, "Button6", QStringLiteral("Выход"));
    editorLayout(group, Button1, Button6);
    fixSize(504, 143);

    handle(Button1, &QPushButton::clicked, this, &TForm29::Button1Click);
}

void TForm29::Button1Click()
{
    if (!inputsFit({{Edit1, QStringLiteral("Наименование")}}))
        return;
    // Adding passes id 0; the caption is saved trimmed.
    SaveGroup(Tag == 1 ? 0 : Form26->item->intValue(QStringLiteral("id")), Edit1->text().trimmed(), CheckBox1->isChecked());
    ModalClose(2);
    afterCommit([] { Form26->item->reopen(Form26->item->recNo()); });
}
