/*
 * Lists the products of the shared DataModule6->Izdel with the default roles: Button1 adds,
 * Button2 changes or chooses, and Button3 deletes. Adding and changing open the product editor
 * Form7 with Tag 1 or 2. Each time, the editor's classifier dataset is opened for its item box and
 * closed again afterwards. Deleting asks every question first, then removes in one call only what
 * the user agreed to.
 */
#include "Unit3.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "Handler.h"
#include "Lookup.h"
#include "Messages.h"
#include "OutputRows.h"
#include "Transaction.h"
#include "ReferenceRows.h"
#include "Unit6.h"
#include "Unit7.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent)
    : TListForm(parent, QStringLiteral("Form3"), QStringLiteral("Изделия (3)"), DataModule6->Izdel,
                QStringLiteral("marka"), Match::Prefix, false)
{
    Form3 = this;
    DBGrid1->setColumns({{QStringLiteral("marka"), QStringLiteral("Марка изделия"), 315},
                         {QStringLiteral("nom"), QStringLiteral("Номенклатурная группа"), 162},
                         {QStringLiteral("massa"), QStringLiteral("Коробки"), 67}});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Edit1);
    layout->addLayout(buttonPanel({Button1, Button2, Button3}));
    fixSize(577, 574);
}

QDate TForm3::DeleteThreshold(const QDate &today)
{
    // January maps to 13 so that month - 1 gives December, and the year is always 2000. For
    // example, any March date gives 2000-02-01 and any January date gives 2000-12-01.
    const int month = today.month() == 1 ? 13 : today.month();
    return QDate(2000, month - 1, 1);
}

void TForm3::Button1Click()
{
    Dataset *products = DataModule6->Izdel;
    const int at = products->recNo();
    Form7->Edit1->clear();
    Form7->Edit2->clear();
    Form7->setWindowTitle(QStringLiteral("Заведение нового изделия (7)"));
    Form7->Tag = 1;
    Form7->item->open();
    Form7->cb_item->reload();
    Form7->ShowModal();
    Form7->item->close();
    products->setRecNo(at);
}

void TForm3::Button2Click()
{
    Dataset *products = DataModule6->Izdel;
    if (NothingToActOn())
        return;
    const int at = products->recNo();
    if (Tag == 0) {
        Form7->setWindowTitle(QStringLiteral("Изменение данных изделия (7)"));
        Form7->Tag = 2;
        Form7->Edit1->setText(products->text(QStringLiteral("marka")).trimmed());
        const QVariant massa = products->value(QStringLiteral("massa"));
        // A null mass shows an empty edit; otherwise up to 15 significant digits are shown, so 2.5
        // appears as "2.5".
        Form7->Edit2->setText(massa.isNull() ? QString() : QString::number(massa.toDouble(), 'g', 15));
        Form7->item->open();
        Form7->cb_item->reload();
        Form7->cb_item->setKeyValue(products->value(QStringLiteral("id_class_item")));
        Form7->ShowModal();
    } else {
        HandOverAndClose();
    }
    // The editor's dataset is closed in both branches, including after a hand-over.
    Form7->item->close();
    products->setRecNo(at);
}

void TForm3::Button3Click()
{
    if (NothingToActOn())
        return;
    Dataset *products = DataModule6->Izdel;
    const int id = products->intValue(QStringLiteral("id"));
    const ProductUse use = ProductUseOf(id, DeleteThreshold(QDate::currentDate()));

    // Every question first; then what was agreed runs as one transaction.
    ProductDelete what;
    // The prices question is asked only when the product has prices; refusing it keeps them.
    what.operations =
        use.operations > 0 && Messages::question(QStringLiteral("По изделию есть расценки они будут удалены!!!"));
    if (use.outputRows > 0) {
        // When output rows exist, a single answer decides both those rows and the product.
        what.outputRows = what.product = Messages::question(QStringLiteral(
            "По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут удалены. Удалить изделие? "));
    } else {
        what.product = Messages::question(QStringLiteral("Удалить изделие? "));
    }
    // Example: with 3 prices and no output rows, "yes" then "no" deletes only the prices. Two
    // refusals just reread the list.
    if (!what.operations && !what.product) {
        products->reopen();
        return;
    }
    DeleteProduct(id, what);
    afterCommit([products] { products->reopen(); });
}
