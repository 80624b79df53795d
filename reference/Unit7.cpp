/*
 * Edits one product: its mark, a "Расценка" number and a classifier group chosen from level-2,
 * non-excluded rows of cmn_classifier.item. Typing into the number field is filtered key by key,
 * and NormalisedNumber accepts only a dotted decimal at save. Button1Click checks that every field
 * is filled, that the mark fits and is not already used, then saves through SaveProduct and
 * reopens DataModule6->Izdel after the commit. Tag 1 adds a product with id 0; any other Tag works
 * on the current Izdel row.
 */
#include "Unit7.h"

#include "Handler.h"
#include "Command.h"
#include "Dataset.h"
#include "Input.h"
#include "Lookup.h"
#include "Messages.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TForm7 *Form7 = nullptr;

TForm7::TForm7(QWidget *parent) : TForm(parent, QStringLiteral("Form7"))
{
    Form7 = this;
    auto *group = boldFrame(this, "GroupBox1", QStringLiteral("Данные об изделии"));
    Edit1 = make<QLineEdit>(group, "Edit1");
    limitInput(Edit1, 254);
    Edit2 = make<QLineEdit>(group, "Edit2");
    Edit2->setFixedWidth(80);
    // The validator admits only digits, points and commas, pasted text included; the event filter
    // narrows typed keys further.
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), Edit2));
    Edit2->installEventFilter(this);
    cb_item = new LookupBox(group, QStringLiteral("cb_item"));
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Марка"), Edit1);
    auto *second = new QHBoxLayout;
    second->addWidget(Edit2);
    second->addWidget(cb_item, 1);
    fields->addRow(QStringLiteral("Расценка"), second);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Записать"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отмена"));
    editorLayout(group, Button1, Button2);
    fixSize(460, 131);

    // Only the groups in use are offered.
    item = new Dataset(&DataModule6->ADO_DB, QStringLiteral("item"), this);
    item->setTable(QStringLiteral("cmn_classifier.item"), QStringLiteral("s_caption"));
    // The predicate passes rows only at id_level 2 with b_excluded 0; setFiltered(true) is what
    // makes the lookup apply it.
    item->setFilter([](const Dataset &ds, int row) {
        return ds.rowValue(row, QStringLiteral("id_level")).toInt() == 2 &&
               ds.rowValue(row, QStringLiteral("b_excluded")).toInt() == 0;
    });
    item->setFiltered(true);
    cb_item->setSource(item, QStringLiteral("s_caption"));

    handle(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
}

void TForm7::FormActivate()
{
    Edit1->setFocus();
}

bool TForm7::eventFilter(QObject *watched, QEvent *event)
{
    // "Расценка": a typed comma or point becomes a point; other characters are dropped.
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text == QLatin1String(",") || text == QLatin1String(".")) {
            Edit2->insert(QStringLiteral("."));
            return true;
        }
        // Keys with empty or control text, such as Backspace and arrows, fall through to the base
        // filter, so editing keys still work.
        if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isDigit())
            return true;
    }
    return TForm::eventFilter(watched, event);
}

// Trims, turns commas into points and returns the text only if it is digits with an optional
// fractional part, or a point followed by digits; otherwise returns empty. Examples: " 12,5 "
// gives "12.5", "7." stays "7.", ".5" stays ".5", while ".", "1.2.3" and "" all give empty.
QString TForm7::NormalisedNumber(const QString &typed)
{
    QString t = typed.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(t).hasMatch() ? t : QString();
}

void TForm7::Button1Click()
{
    const QString mark = Edit1->text().trimmed();
    const QString massa = NormalisedNumber(Edit2->text());
    const QVariant group = cb_item->keyValue();
    // A group key of 0 counts as not chosen, just like an invalid key.
    if (mark.isEmpty() || massa.isEmpty() || !group.isValid() || group.toInt() == 0) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    if (!inputsFit({{Edit1, QStringLiteral("Марка")}}))
        return;
    // Tag 1 adds, so id is 0; otherwise the current Izdel row's id goes both to the duplicate
    // check and to SaveProduct.
    const bool adding = Tag == 1;
    const int id = adding ? 0 : DataModule6->Izdel->intValue(QStringLiteral("id"));
    if (ProductMarkTaken(mark, id)) {
        Messages::error(QStringLiteral("Такая марка изделия уже заведена!"));
        return;
    }
    SaveProduct(id, {mark, massa, group.toInt()});
    ModalClose(2);
    // Reopening at the current record number after the commit keeps the grid on the saved product.
    afterCommit([] { DataModule6->Izdel->reopen(DataModule6->Izdel->recNo()); });
}
