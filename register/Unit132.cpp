/*
 * A small modal dialog asks for the hours worked, with a bold heading line, one short numeric
 * field and Record/Cancel buttons. Record checks the entry and ends the modal run with result 1
 * for a positive whole number or 2 for zero. It keeps the dialog open while the field doesn't
 * parse.
 */
#include "Unit132.h"

#include "Handler.h"
#include "Input.h"
#include "Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm132 *Form132 = nullptr;

TForm132::TForm132(QWidget *parent) : TForm(parent, QStringLiteral("Form132"))
{
    Form132 = this;
    setWindowTitle(QStringLiteral("Ввод данных (132)"));
    // Label1 is made bold and starts with no text.
    Label1 = make<QLabel>(this, "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = make<QLabel>(this, "Label2", QStringLiteral("Отработано (ч.)"));
    Edit1 = make<QLineEdit>(this, "Edit1");
    limitInput(Edit1, 2, InputKind::Digits);
    Edit1->setFixedWidth(60);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Запись"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отмена"));
    auto *value = new QHBoxLayout;
    value->addWidget(Label2);
    value->addWidget(Edit1);
    value->addStretch();
    QHBoxLayout *buttons = okCancelRow(Button1, Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(value);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    fixSize();
    handle(Button1, &QPushButton::clicked, this, &TForm132::Button1Click);
}

void TForm132::FormActivate()
{
    Edit1->setFocus();
}

void TForm132::Button1Click()
{
    bool ok = false;
    // The text is trimmed first, so surrounding spaces are accepted; an empty field or one that
    // isn't a number leaves ok false.
    const int hours = Edit1->text().trimmed().toInt(&ok);
    // A parse failure keeps the dialog open and puts focus back on the field, so the user can
    // retry.
    if (!ok) {
        Messages::error(QStringLiteral("Введите количество отработанных часов!"));
        Edit1->setFocus();
        return;
    }
    // Zero, for example "0" or "00", parses but is rejected: after the error the dialog closes
    // with result 2, not left open as on a parse failure.
    if (hours <= 0) {
        Messages::error(QStringLiteral("Значение должно быть больше 0!"));
        ModalClose(2);
        return;
    }
    // Result 1 tells the caller that Edit1 holds a positive hour count.
    ModalClose(1);
}
