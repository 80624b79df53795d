/*
 * A modal list over a dataset, with a filter box, three role buttons and an exit button. It serves
 * as a reference screen, opened by ShowAsReference, or as a chooser, opened by Choose. The
 * chooser's Change button picks the current row and runs the HandOver callback. Each mode resets
 * the buttons and filter the other left behind. The dataset is opened before ShowModal and, unless
 * asked to stay open, closed after it returns.
 */
#include "ListForm.h"

#include "Handler.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Lookup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool IsReservedId(int id)
{
    // These two ids count as nothing to act on, as an empty dataset does.
    return id == 7777 || id == 7778;
}

TListForm::TListForm(QWidget *parent, const QString &name, const QString &caption, Dataset *dataset,
                     const QString &filterField, Match match, bool caretKeysToo, ListRoles roles)
    : TForm(parent, name), dataset_(dataset), roles_(roles), filterField_(filterField), match_(match)
{
    setWindowTitle(caption);
    DBGrid1 = new DataGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(dataset);
    Edit1 = make<QLineEdit>(this, "Edit1");
    Button1 = make<QPushButton>(this, "Button1");
    Button2 = make<QPushButton>(this, "Button2");
    Button3 = make<QPushButton>(this, "Button3");
    Button4 = make<QPushButton>(this, "Button4", QStringLiteral("Выход"));
    addButton()->setText(QStringLiteral("Добавить"));
    changeButton()->setText(QStringLiteral("Изменить"));
    deleteButton()->setText(QStringLiteral("Удалить"));
    addButton()->setDefault(true);
    setCancelButton(Button4);

    new FilterBoxKeys(Edit1, dataset, caretKeysToo);
    handle(Edit1, &QLineEdit::textChanged, this, &TListForm::Edit1Change);
    handle(DBGrid1, &DataGrid::dblClick, this, [this] { DBGrid1DblClick(); });
    handle(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    handle(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    handle(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    handle(Button4, &QPushButton::clicked, this, [this] { ModalClose(2); });
}

void TListForm::gridOverPanel(const QList<QWidget *> &left)
{
    QHBoxLayout *panel = buttonPanel(left);
    panel->setContentsMargins(4, 4, 4, 4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(panel);
}

QPushButton *TListForm::button(int number) const
{
    // Any number other than 1 or 2 gives Button3, as roleClick does.
    return number == 1 ? Button1 : number == 2 ? Button2 : Button3;
}

void TListForm::roleClick(int number)
{
    if (number == 1)
        Button1Click();
    else if (number == 2)
        Button2Click();
    else
        Button3Click();
}

QHBoxLayout *TListForm::buttonPanel(const QList<QWidget *> &left)
{
    auto *panel = new QHBoxLayout;
    for (QWidget *w : left)
        panel->addWidget(w);
    panel->addStretch();
    panel->addWidget(Button4);
    return panel;
}

void TListForm::PrepareReference()
{
    Tag = 0;
    // The chooser's callback and tag are cleared, so a button on the reference screen can never
    // hand a row over.
    HandOver = nullptr;
    changeButton()->setText(QStringLiteral("Изменить"));
    addButton()->setDefault(true);
    addButton()->setVisible(true);
    deleteButton()->setVisible(true);
    // A chooser's typed filter must not linger unseen over the reference screen.
    Edit1->setVisible(referenceFilter_ != ReferenceFilter::Hidden);
    if (referenceFilter_ != ReferenceFilter::Kept)
        Edit1->clear();
    // Re-applies the filter to the dataset whether the box was just cleared or kept.
    Edit1Change();
}

void TListForm::ShowAsReference()
{
    PrepareReference();
    dataset_->open();
    ShowModal();
    dataset_->close();
}

void TListForm::PrepareChooser(int tag, bool hideAdd)
{
    Tag = tag;
    changeButton()->setText(QStringLiteral("Выбрать"));
    changeButton()->setVisible(true);
    changeButton()->setDefault(true);
    deleteButton()->setVisible(false);
    if (hideAdd)
        addButton()->setVisible(false);
    Edit1->setVisible(true);
    Edit1->clear();
}

void TListForm::RestoreAfterChooser()
{
    changeButton()->setDefault(false);
    Edit1->setVisible(false);
}

void TListForm::FormActivate()
{
    if (Edit1->isVisible())
        Edit1->setFocus();
}

void TListForm::Edit1Change()
{
    if (match_ == Match::Anywhere) {
        // Blanks alone show everything.
        setTextFilter(dataset_, filterField_, Edit1->text().trimmed().isEmpty() ? QString() : Edit1->text(), true);
    } else {
        setTextFilter(dataset_, filterField_, Edit1->text());
    }
}

bool TListForm::NothingToActOn() const
{
    return dataset_->isEmpty() || IsReservedId(dataset_->intValue(QStringLiteral("id")));
}

bool TListForm::HandOverAndClose()
{
    // No callback counts as success. A false answer keeps the form open on the same row.
    const bool done = !HandOver || HandOver();
    if (done) {
        // handedOver_ is what tells Choose that the form closed on a choice rather than through
        // Exit, which closes with the same code.
        handedOver_ = true;
        ModalClose(2);
    }
    return done;
}

bool TListForm::Choose(int tag, std::function<bool()> handOver, bool hideAdd, bool keepOpen)
{
    PrepareChooser(tag, hideAdd);
    HandOver = std::move(handOver);
    handedOver_ = false;
    dataset_->open();
    ShowModal();
    RestoreAfterChooser();
    // keepOpen leaves the dataset on the chosen row for the caller to read after this returns.
    if (!keepOpen)
        dataset_->close();
    return handedOver_;
}

bool TListForm::ChooseInto(int tag, const QString &field, QLineEdit *edit, int &id)
{
    // id is captured by reference; this works because the modal Choose runs the callback before
    // ChooseInto returns.
    const bool chosen = Choose(tag, [this, field, edit, &id] {
        edit->setText(dataset_->text(field).trimmed());
        id = dataset_->intValue(QStringLiteral("id"));
        return true;
    });
    // Focus moves on only after a real choice; a cancelled chooser leaves it where it was.
    if (chosen)
        FocusNextField(edit);
    return chosen;
}
