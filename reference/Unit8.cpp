/*
 * Lists operation kinds from DataModule6->Vid_oper. "Добавить" and "Изменить" open the Form9
 * editor (Tag 1 new, Tag 2 edit), "Удалить" deletes after a question, and with a nonzero Tag
 * "Изменить" hands the current row to the opener instead. Form9 reopens and relocates the list
 * after it saves, so the add and edit handlers here do not reopen it themselves.
 */
#include "Unit8.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "Handler.h"
#include "Messages.h"
#include "ReferenceRows.h"
#include "Unit6.h"
#include "Unit9.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm8 *Form8 = nullptr;

TForm8::TForm8(QWidget *parent)
    : TListForm(parent, QStringLiteral("Form8"), QStringLiteral("Виды операций (8)"), DataModule6->Vid_oper,
                QStringLiteral("vid"), Match::Prefix, true)
{
    Form8 = this;
    DBGrid1->setColumns({{QStringLiteral("vid"), QStringLiteral("Операции"), 309}});
    // The search box stays in the layout but is hidden, and the reference filter is hidden too, so
    // this list offers no search.
    Edit1->setVisible(false);
    setReferenceFilter(ReferenceFilter::Hidden);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Edit1);
    layout->addLayout(buttonPanel({Button1, Button2, Button3}));
    fixSize(345, 576);
}

void TForm8::Button1Click()
{
    Form9->Edit1->clear();
    Form9->setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    Form9->Tag = 1;
    Form9->ShowModal();
}

void TForm8::Button2Click()
{
    Dataset *kinds = DataModule6->Vid_oper;
    if (NothingToActOn())
        return;
    // A nonzero Tag means the list serves as a chooser; the row is handed over and Form9 is not
    // opened.
    if (Tag != 0) {
        HandOverAndClose();
        return;
    }
    Form9->setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    Form9->Tag = 2;
    Form9->Edit1->setText(kinds->text(QStringLiteral("vid")).trimmed());
    Form9->ShowModal();
}

void TForm8::Button3Click()
{
    Dataset *kinds = DataModule6->Vid_oper;
    if (NothingToActOn())
        return;
    if (!Messages::question(QStringLiteral("Удалить вид операции?")))
        return;
    const int at = kinds->recNo();
    DeleteKind(kinds->intValue(QStringLiteral("id")));
    // After the commit the list reopens at the deleted row's former record number, clamped with
    // qMin to the last index the dataset reports when the lambda runs.
    afterCommit([kinds, at] { kinds->reopen(qMin(at, kinds->recordCount() - 1)); });
}
