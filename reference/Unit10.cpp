/*
 * Edits one price entry for the prices list: a product, an operation kind and a product kind. The
 * product and kind edits are read-only and are filled only through the products and kinds
 * choosers, which also set OpProductId and OpKindId. "Записать" checks that both are chosen and
 * that no other entry has the same three values, then saves the entry and closes with result 2.
 * The caller sets Tag first: 1 adds, and any other value changes the current row of
 * DataModule6->Oper.
 */
#include "Unit10.h"

#include "Handler.h"
#include "Command.h"
#include "Dataset.h"
#include "Messages.h"
#include "Transaction.h"
#include "Unit3.h"
#include "ReferenceRows.h"
#include "Unit6.h"
#include "Unit8.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm10 *Form10 = nullptr;

TForm10::TForm10(QWidget *parent) : TForm(parent, QStringLiteral("Form10"))
{
    Form10 = this;
    auto *group = boldFrame(this, "GroupBox1", QStringLiteral("Цена операции"));
    Edit1 = make<QLineEdit>(group, "Edit1");
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    Edit1->setMinimumWidth(320);
    Button3 = make<QPushButton>(group, "Button3", QStringLiteral("..."));
    Edit2 = make<QLineEdit>(group, "Edit2");
    Edit2->setReadOnly(true);
    Edit2->setFocusPolicy(Qt::ClickFocus);
    Button4 = make<QPushButton>(group, "Button4", QStringLiteral("..."));
    for (QPushButton *b : {Button3, Button4})
        b->setFixedWidth(28);
    // The combo's index is the product kind saved with the entry: 0 for "Готовая продукция", 1 for
    // "Заготовки".
    ComboBox1 = make<QComboBox>(group, "ComboBox1");
    ComboBox1->addItems({QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")});
    Edit3 = make<QLineEdit>(group, "Edit3");
    Label3 = make<QLabel>(group, "Label3", QStringLiteral("min Цена"));
    // Edit3 and its label start hidden and are not placed in the form layout, yet the prices list
    // still clears and fills Edit3.
    Edit3->setVisible(false);
    Label3->setVisible(false);
    auto row = [](QWidget *edit, QWidget *button) {
        auto *h = new QHBoxLayout;
        h->addWidget(edit, 1);
        h->addWidget(button);
        return h;
    };
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Марка изделия"), row(Edit1, Button3));
    fields->addRow(QStringLiteral("Операция"), row(Edit2, Button4));
    fields->addRow(QStringLiteral("Вид"), ComboBox1);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Записать"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отмена"));
    editorLayout(group, Button1, Button2);
    fixSize();

    handle(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    handle(Button3, &QPushButton::clicked, this, &TForm10::Button3Click);
    handle(Button4, &QPushButton::clicked, this, &TForm10::Button4Click);
}

// Focus goes to the product's "..." button, because both edits are read-only and take focus only
// by click.
void TForm10::FormActivate()
{
    Button3->setFocus();
}

void TForm10::Button3Click()
{
    Form3->ChooseInto(1, QStringLiteral("marka"), Edit1, OpProductId);
}

void TForm10::Button4Click()
{
    Form8->ChooseInto(1, QStringLiteral("vid"), Edit2, OpKindId);
}

void TForm10::Button1Click()
{
    const int kind = ComboBox1->currentIndex();
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const bool adding = Tag == 1;
    Dataset *oper = DataModule6->Oper;
    // When changing, the edited entry is the current Oper row, so the duplicate check skips its id
    // and the save targets it. When adding, 0 stands for no row.
    const int current = adding ? 0 : oper->intValue(QStringLiteral("id"));
    const Operation operation{OpKindId, kind, OpProductId};
    if (OperationTaken(operation, current)) {
        Messages::error(QStringLiteral("Операция с такими параметрами уже заведена!"));
        return;
    }
    SaveOperation(current, operation);
    ModalClose(2);
    // The reopen of Oper is handed to afterCommit rather than run here, after both the save and
    // the close.
    afterCommit([oper] { oper->reopen(); });
}
