/*
 * Edits one works row for the date of the day list (Form25). The worker and nomenclature come from
 * choosers, the kind from a lookup over type_work, and the hours from a two-digit field, plus
 * night and day-off marks. Form25 fills the fields, Tag and the Row* snapshot before ShowModal,
 * and opens type_work around the dialog. Every edit that may change the price calls ShowPrice,
 * which shows the price PriceToSave would write and its sum for the hours. Saving checks the
 * fields, writes the row through SaveWorksRow and asks Form25 to reload once the transaction
 * commits.
 */
#include "Unit24.h"

#include "DataGrid.h"
#include "DatePicker.h"
#include "Dataset.h"
#include "Format.h"
#include "Handler.h"
#include "Input.h"
#include "Lookup.h"
#include "Messages.h"
#include "Pricing.h"
#include "Unit25.h"
#include "Unit26.h"
#include "Unit5.h"
#include "Unit6.h"
#include "WorksRows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm24 *Form24 = nullptr;

TForm24::TForm24(QWidget *parent) : TForm(parent, QStringLiteral("Form24"))
{
    Form24 = this;
    setWindowTitle(QStringLiteral("Хоз. работы/среднесдельная (24)"));
    auto *group = boldFrame(this, "GroupBox1", QStringLiteral("Закрыто мастером"));
    Edit1 = make<QLineEdit>(group, "Edit1");
    // Read-only: the text comes only from the choosers behind Button3 and Button4, which also set
    // WorkerId and NomId.
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    Edit2 = make<QLineEdit>(group, "Edit2");
    Edit2->setReadOnly(true);
    Edit2->setFocusPolicy(Qt::ClickFocus);
    Button3 = make<QPushButton>(group, "Button3", QStringLiteral("..."));
    Button4 = make<QPushButton>(group, "Button4", QStringLiteral("..."));
    for (QPushButton *b : {Button3, Button4}) {
        b->setFixedWidth(28);
        b->setAutoDefault(false);
    }
    cb_type_work = new LookupBox(group, QStringLiteral("cb_type_work"));
    Edit6 = make<QLineEdit>(group, "Edit6", QStringLiteral("0"));
    // At most two digits, so the hours range from 0 to 99.
    limitInput(Edit6, 2, InputKind::Digits);
    Edit6->setFixedWidth(40);
    DBEdit1 = make<QLineEdit>(group, "DBEdit1");
    DBEdit2 = make<QLineEdit>(group, "DBEdit2");
    for (QLineEdit *e : {DBEdit1, DBEdit2}) {
        // Price and sum are for display only; ShowPrice fills them.
        e->setEnabled(false);
        e->setFixedWidth(80);
    }
    CBox1 = make<QCheckBox>(group, "CBox1", QStringLiteral("Ночные"));
    CBox2 = make<QCheckBox>(group, "CBox2", QStringLiteral("Выходной"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("ФИО"), group), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 6);
    grid->addWidget(Button3, 0, 7);
    grid->addWidget(new QLabel(QStringLiteral("Номенклатура"), group), 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 6);
    grid->addWidget(Button4, 1, 7);
    grid->addWidget(cb_type_work, 2, 0, 1, 2);
    grid->addWidget(Edit6, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("ч.    Цена"), group), 2, 3);
    grid->addWidget(DBEdit1, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("р.    Сумма"), group), 2, 5);
    grid->addWidget(DBEdit2, 2, 6);
    grid->addWidget(CBox1, 3, 0, 1, 2);
    grid->addWidget(CBox2, 3, 2, 1, 3);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Записать"));
    Button6 = make<QPushButton>(this, "Button6", QStringLiteral("Выход"));
    editorLayout(group, Button1, Button6);
    setMinimumWidth(537);
    fixSize();

    type_work = new Dataset(&DataModule6->ADO_DB, QStringLiteral("type_work"), this);
    // Each row carries an operation kind id, its name and its base price from the norm. The lookup
    // shows vid, and its key is matched against id.
    type_work->setSql(QStringLiteral("select vo.id, vo.vid, n.price from accounts_dep.vid_oper vo,accounts_dep.norm n, "
                                     "accounts_dep.oper o \nwhere n.o_id =o.id and o.vid=vo.id and (vo.id = 7777 or "
                                     "vo.id = 7778) order by vo.id"));
    cb_type_work->setSource(type_work, QStringLiteral("vid"));

    handle(Button3, &QPushButton::clicked, this, &TForm24::Button3Click);
    handle(Button4, &QPushButton::clicked, this, &TForm24::Button4Click);
    handle(Button1, &QPushButton::clicked, this, &TForm24::Button1Click);
    // The kind, the hours and both marks feed the price or the sum, so each change redraws them.
    handle(cb_type_work, &QComboBox::currentIndexChanged, this, &TForm24::ShowPrice);
    handle(Edit6, &QLineEdit::textChanged, this, &TForm24::ShowPrice);
    handle(CBox1, &QCheckBox::toggled, this, &TForm24::ShowPrice);
    handle(CBox2, &QCheckBox::toggled, this, &TForm24::ShowPrice);
}

void TForm24::FormActivate()
{
    Button3->setFocus();
    // Shows the price once Form25 has filled the fields.
    ShowPrice();
}

bool TForm24::KeepsRowPrice() const
{
    const int kind = cb_type_work->keyValue().toInt();
    // For example, changing only a saved row's hours keeps RowPrice. Ticking Выходной, picking
    // another kind or, for kAveragePieceWorks, another worker falls back to the computed price.
    // The night mark is not checked here, because Form25 disables it when a row is being changed.
    return Tag != 0 && RowId != 0 && kind == RowKind && CBox2->isChecked() == RowHoliday &&
           (kind != kAveragePieceWorks || WorkerId == RowWorker);
}

double TForm24::PriceToSave() const
{
    if (KeepsRowPrice())
        return RowPrice;
    // locate also moves type_work onto the kind, and the price read below relies on that.
    if (!type_work->active() || !type_work->locate(QStringLiteral("id"), cb_type_work->keyValue()))
        return 0;
    // WorksPrice adjusts the base price for the day-off and night marks, and the result is rounded
    // to 4 decimals.
    return RoundTo(WorksPrice(type_work->number(QStringLiteral("price")), CBox2->isChecked(), CBox1->isChecked()), 4);
}

void TForm24::ShowPrice()
{
    // When no kind is found, both fields stay empty, even if a kept row price exists.
    const bool found = type_work->active() && type_work->locate(QStringLiteral("id"), cb_type_work->keyValue());
    const double price = PriceToSave();
    DBEdit1->setText(found ? formatMask(price, QStringLiteral("#0.00")) : QString());
    bool ok = false;
    const int hours = Edit6->text().trimmed().toInt(&ok);
    // For example, a price of 150.50 and 8 hours give a sum of 1204; hours that cannot be read
    // count as 0.
    DBEdit2->setText(found ? MoneyText(ok ? price * hours : 0) : QString());
}

void TForm24::Button3Click()
{
    Form5->ChooseInto(24, QStringLiteral("fio"), Edit1, WorkerId);
    // The worker can decide whether an average piece-rate row keeps its price, so the price is
    // redrawn.
    ShowPrice();
}

void TForm24::Button4Click()
{
    // The nomenclature does not enter the price, so no redraw is needed.
    Form26->ChooseInto(24, QStringLiteral("s_caption"), Edit2, NomId);
}

void TForm24::Button1Click()
{
    if (WorkerId == 0) {
        RefuseEmptyField(Edit1, QStringLiteral("ФИО"));
        return;
    }
    if (NomId == 0) {
        RefuseEmptyField(Edit2, QStringLiteral("Номенклатура"));
        return;
    }
    bool ok = false;
    const int hours = Edit6->text().trimmed().toInt(&ok);
    // Refuses 0 hours, which is what a new row starts with, and any text that is not a number.
    if (!ok || hours < 1) {
        Messages::error(QStringLiteral("Нужно завести количество!"));
        return;
    }
    const int kind = cb_type_work->keyValue().toInt();
    // The kind must be a row of type_work; an unset key reads as 0 and matches none.
    if (!type_work->locate(QStringLiteral("id"), kind)) {
        RefuseEmptyField(cb_type_work, QStringLiteral("Вид работ"));
        return;
    }
    WorksRow row;
    row.key = {WorkerId, kind, CBox1->isChecked() ? 1 : 0, NomId};
    // The day and shift come from the day list, whose FormActivate sets EntryShift to 1.
    row.day = Form25->DTPcker1->date();
    row.hours = hours;
    row.holiday = CBox2->isChecked();
    row.price = PriceToSave();
    row.shift = Form25->EntryShift;
    // Id 0 asks for a new row; a change passes the edited row's id.
    SaveWorksRow(Tag != 0 ? RowId : 0, row);
    ModalClose(2);
    // The reload waits for the commit, so the day list sees the saved row and stays on it.
    afterCommit([] { Form25->ReloadKeepingRow(); });
}
