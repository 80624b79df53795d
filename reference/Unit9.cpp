/*
 * Edits one operation kind name of at most 50 characters. Button1Click refuses an empty or already
 * used name, then saves through SaveKind with id 0 for Tag 1 or the current Vid_oper id otherwise.
 * After the commit it reopens Vid_oper and moves to the saved id, so the list lands on the new or
 * edited kind.
 */
#include "Unit9.h"

#include "Handler.h"
#include "Dataset.h"
#include "Input.h"
#include "Messages.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm9 *Form9 = nullptr;

TForm9::TForm9(QWidget *parent) : TForm(parent, QStringLiteral("Form9"))
{
    Form9 = this;
    auto *group = boldFrame(this, "GroupBox1", QStringLiteral("Вид операции"));
    Edit1 = make<QLineEdit>(group, "Edit1");
    limitInput(Edit1, 50);
    Edit1->setMinimumWidth(300);
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Операция"), Edit1);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Записать"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отмена"));
    editorLayout(group, Button1, Button2);
    fixSize();

    handle(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
}

void TForm9::FormActivate()
{
    Edit1->setFocus();
}

void TForm9::Button1Click()
{
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        RefuseEmptyField(Edit1, QStringLiteral("Операция"));
        return;
    }
    if (!inputsFit({{Edit1, QStringLiteral("Операция")}}))
        return;
    Dataset *kinds = DataModule6->Vid_oper;
    const bool adding = Tag == 1;
    // For an edit the current Vid_oper row's id goes to the duplicate check and to SaveKind; for
    // an add both receive 0.
    const int current = adding ? 0 : kinds->intValue(QStringLiteral("id"));
    if (KindNameTaken(name, current)) {
        Messages::error(QStringLiteral("Такая операция уже заведена!"));
        return;
    }
    // SaveKind's returned id is what the commit callback locates; a plain reopen would not land on
    // a newly added kind.
    const int id = SaveKind(current, name);
    ModalClose(2);
    afterCommit([kinds, id] {
        kinds->reopen();
        kinds->locate(QStringLiteral("id"), id);
    });
}
