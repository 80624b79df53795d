/*
 * Enters or changes one output row: a worker chosen through Form5, an operation and its price
 * chosen through Form4 over DataModule6->Oper, and quantity, hours, defects, colour and date.
 * Button1Click saves it with SaveOutputRow into the register's current shift and locks the row
 * fields. The "Доп. оплата" split section then opens: assisting workers are added to a temporary
 * list tied to NewRowId, shown through the person query, and "Сохранить" turns that list into
 * brigade rows with SaveBrigadeSplit and closes the editor. The order is PrepareNew or LoadRow,
 * ShowModal, then Button1Click before any split action, because only the save sets NewRowId.
 * FormClose clears an unfinished split list and closes the datasets.
 */
#include "Unit11.h"

#include "Handler.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "Dataset.h"
#include "Format.h"
#include "Input.h"
#include "Messages.h"
#include "OutputRows.h"
#include "RadioGroup.h"
#include "ShiftRegister.h"
#include "Unit132.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TForm11 *Form11 = nullptr;

namespace {
// Makes read-only fields that the Tab key skips, used for the computed price and sum.
QLineEdit *readOnly(QWidget *parent, const char *name)
{
    auto *e = make<QLineEdit>(parent, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

TForm11::TForm11(QWidget *parent) : TForm(parent, QStringLiteral("Form11"))
{
    Form11 = this;
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    auto *group = boldFrame(this, "GroupBox1", QStringLiteral("Закрыто мастером"));
    Edit1 = make<QLineEdit>(group, "Edit1");
    Edit1->setReadOnly(true);
    Button3 = make<QPushButton>(group, "Button3", QStringLiteral("..."));
    Edit2 = make<QLineEdit>(group, "Edit2");
    Edit2->setReadOnly(true);
    Button4 = make<QPushButton>(group, "Button4", QStringLiteral("..."));
    for (QPushButton *b : {Button3, Button4})
        b->setFixedWidth(28);
    Edit3 = make<QLineEdit>(group, "Edit3");
    Edit6 = make<QLineEdit>(group, "Edit6");
    Edit5 = make<QLineEdit>(group, "Edit5");
    Edit4 = make<QLineEdit>(group, "Edit4");
    // Each numeric field takes digits only, each with its own length limit.
    const QList<QPair<QLineEdit *, int>> digits{{Edit3, 9}, {Edit6, 2}, {Edit5, 6}, {Edit4, 4}};
    for (const auto &d : digits)
        limitInput(d.first, d.second, InputKind::Digits);
    Label6 = make<QLabel>(group, "Label6", QStringLiteral("Цвет"));
    DTimeP = new DatePicker(group, QStringLiteral("DTimeP"));
    Edit8 = readOnly(group, "Edit8");
    Edit7 = readOnly(group, "Edit7");
    Edit9 = readOnly(group, "Edit9");

    auto *grid = new QGridLayout(group);
    auto label = [group](const QString &text) { return new QLabel(text, group); };
    grid->addWidget(label(QStringLiteral("ФИО")), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 4);
    grid->addWidget(Button3, 0, 5);
    grid->addWidget(label(QStringLiteral("Операция")), 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 4);
    grid->addWidget(Button4, 1, 5);
    grid->addWidget(label(QStringLiteral("Кол-во")), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(label(QStringLiteral("Время")), 2, 2);
    grid->addWidget(Edit6, 2, 3);
    grid->addWidget(Label6, 3, 2);
    grid->addWidget(Edit5, 3, 3);
    grid->addWidget(label(QStringLiteral("Брак")), 3, 0);
    grid->addWidget(Edit4, 3, 1);
    grid->addWidget(label(QStringLiteral("Дата")), 4, 0);
    grid->addWidget(DTimeP, 4, 1);
    grid->addWidget(label(QStringLiteral("Цена база")), 2, 4);
    grid->addWidget(Edit8, 2, 5);
    grid->addWidget(label(QStringLiteral("Цена итог")), 3, 4);
    grid->addWidget(Edit7, 3, 5);
    grid->addWidget(label(QStringLiteral("Сумма")), 4, 4);
    grid->addWidget(Edit9, 4, 5);
    for (QLineEdit *e : {Edit8, Edit7, Edit9})
        e->setFixedWidth(100);
    Edit1->setMinimumWidth(420);

    // The split section holds the "Доп. оплата" box, the assistant's role, the add, delete and
    // save buttons and the grid of assistants.
    CheckBox1 = make<QCheckBox>(group, "CheckBox1", QStringLiteral("Доп. оплата"));
    RadioGroup1 = new RadioGroup(group, QStringLiteral("RadioGroup1"), QString(),
                                 {QStringLiteral("Подсобный рабочий"), QStringLiteral("Оператор покраски")});
    DBGrid1 = new DataGrid(group, QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("fio"), QStringLiteral("ФИО"), 332},
                         {QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность"), 129},
                         {QStringLiteral("f_time"), QStringLiteral("Время (ч.)"), 67},
                         {QStringLiteral("f_count"), QStringLiteral("Сумма (р.)"), 76}});
    DBGrid1->setMinimumSize(612, 120);
    Button5 = make<QPushButton>(group, "Button5", QStringLiteral("Добавить"));
    Button7 = make<QPushButton>(group, "Button7", QStringLiteral("Удалить"));
    Button6 = make<QPushButton>(group, "Button6", QStringLiteral("Сохранить"));
    auto *splitButtons = new QVBoxLayout;
    splitButtons->addWidget(CheckBox1);
    splitButtons->addWidget(RadioGroup1);
    splitButtons->addWidget(Button5);
    splitButtons->addWidget(Button7);
    splitButtons->addWidget(Button6);
    splitButtons->addStretch();
    auto *split = new QHBoxLayout;
    split->addLayout(splitButtons);
    split->addWidget(DBGrid1, 1);
    grid->addLayout(split, 5, 0, 1, 6);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Запись"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отмена"));
    editorLayout(group, Button1, Button2);
    fixSize();

    Connection *db = &DataModule6->ADO_DB;
    person = new Dataset(db, QStringLiteral("person"), this);
    // person joins workers with their person_temp rows for one output row, parameter s_id. f_count
    // is returned as hours times the stored rate, which the grid shows as the money column.
    person->setSql(QStringLiteral("select pt.id as pt_id, pt.f_time, pt.f_time*pt.f_count as f_count,  p.* from "
                                  "accounts_dep.person p, accounts_dep.person_temp pt where p.id=pt.id_person and "
                                  "pt.id_smena =:s_id"));
    DBGrid1->setDataset(person);

    // A click on the read-only name or operation field opens its chooser, and leaving quantity or
    // hours recomputes the prices.
    for (QObject *o : {static_cast<QObject *>(Edit1), static_cast<QObject *>(Edit2), static_cast<QObject *>(Edit3),
                       static_cast<QObject *>(Edit6)})
        o->installEventFilter(this);
    handle(Button3, &QPushButton::clicked, this, &TForm11::Button3Click);
    handle(Button4, &QPushButton::clicked, this, &TForm11::Button4Click);
    handle(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
    handle(CheckBox1, &QCheckBox::toggled, this, &TForm11::CheckBox1Click);
    handle(Button5, &QPushButton::clicked, this, &TForm11::Button5Click);
    handle(Button7, &QPushButton::clicked, this, &TForm11::Button7Click);
    handle(Button6, &QPushButton::clicked, this, &TForm11::Button6Click);
}

bool TForm11::IsPainting(const QString &operationText)
{
    // Case-insensitive substring test on the trimmed text: any operation text containing "КРАСКА"
    // in any case counts as painting.
    return operationText.trimmed().toUpper().contains(QStringLiteral("КРАСКА"));
}

double TForm11::AssistRateOf(double factor, double price, double goodPieces, double rowHours)
{
    // Gives the assistant's hourly rate as factor × price × good pieces ÷ row hours, rounded to 2
    // places; for example 0.7 × 10 × 100 / 8 = 87.5.
    return RoundTo(factor * price * goodPieces / rowHours, 2);
}

bool TForm11::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on an enabled name or operation field acts like its "..." button and is
        // consumed; the enable checks keep a saved, locked row from reopening the choosers.
        if (watched == Edit1 && Edit1->isEnabled() && Button3->isEnabled()) {
            runHandler([this] { Button3Click(); });
            return true;
        }
        if (watched == Edit2 && Edit2->isEnabled() && Button4->isEnabled()) {
            runHandler([this] { Button4Click(); });
            return true;
        }
    }
    // FocusOut is not consumed: the recalculation runs and the event still reaches the base
    // filter.
    if (event->type() == QEvent::FocusOut && (watched == Edit3 || watched == Edit6))
        runHandler([this] { Edit6Exit(); });
    return TForm::eventFilter(watched, event);
}

// Turns the row fields and "Запись" on or off together. Operation and colour stay closed for an
// assistant's row, and colour opens only for a painting operation.
void TForm11::setRowFieldsEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit3),
                       static_cast<QWidget *>(Edit4), static_cast<QWidget *>(Edit6), static_cast<QWidget *>(Edit7),
                       static_cast<QWidget *>(Edit8), static_cast<QWidget *>(Edit9), static_cast<QWidget *>(DTimeP),
                       static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button3)})
        w->setEnabled(on);
    // An assisting worker's row keeps its operation and colour.
    Button4->setEnabled(on && !isAssistRow_);
    Edit2->setEnabled(on && !isAssistRow_);
    const bool colour = on && !isAssistRow_ && IsPainting(Edit2->text());
    Edit5->setEnabled(colour);
    Label6->setEnabled(colour);
}

void TForm11::setSplitEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(RadioGroup1), static_cast<QWidget *>(Button5),
                       static_cast<QWidget *>(Button6), static_cast<QWidget *>(Button7),
                       static_cast<QWidget *>(DBGrid1)})
        w->setEnabled(on);
}

// Each activation restarts with the row fields open, the split section off and unchecked, the
// first role selected and focus on the worker chooser.
void TForm11::FormActivate()
{
    setRowFieldsEnabled(true);
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    setSplitEnabled(false);
    RadioGroup1->setItemIndex(0);
    Button3->setFocus();
}

void TForm11::FormClose()
{
    // An unfinished split list never outlives the editor.
    ClearSplit(NewRowId);
    // Oper is closed and unfiltered here, so the next Button4Click opens it again from scratch.
    person->close();
    DataModule6->Oper->close();
    DataModule6->Oper->setFiltered(false);
}

// Defects and hours start at 0, the split list is closed and the row is not an assistant's. Tag 1
// makes Button4Click start the operation list at its first row and Button1Click save with id 0.
void TForm11::PrepareNew(const QDate &day)
{
    DTimeP->setDate(day);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit5, Edit7, Edit8, Edit9})
        e->clear();
    Edit4->setText(QStringLiteral("0"));
    Edit6->setText(QStringLiteral("0"));
    person->close();
    isAssistRow_ = false;
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    Tag = 1;
}

// Fills the editor from a register row. The final price comes from cena and the sum is quantity ×
// price, each rounded to 4 places; cena 12.5 and kol_vo 4 give 12.5 and 50. The base price stays
// empty until an operation is chosen or Edit6Exit runs, and the ids are kept for the save.
void TForm11::LoadRow(Dataset *row)
{
    Price = row->number(QStringLiteral("cena"));
    const double quantity = row->number(QStringLiteral("kol_vo"));
    Edit7->setText(FloatToStr(RoundTo(Price, 4)));
    Edit9->setText(FloatToStr(RoundTo(quantity * Price, 4)));
    Edit8->clear();
    DTimeP->setDate(row->value(QStringLiteral("data")).toDate());
    Edit1->setText(row->text(QStringLiteral("fio")));
    Edit2->setText(OperationText(row->text(QStringLiteral("marka")), row->text(QStringLiteral("vid")),
                                 row->intValue(QStringLiteral("naimen"))));
    Edit3->setText(FloatToStr(quantity));
    Edit4->setText(row->text(QStringLiteral("brak")));
    WorkerId = row->intValue(QStringLiteral("w_id"));
    ProductId = row->intValue(QStringLiteral("i_id"));
    OperId = row->intValue(QStringLiteral("o_id"));
    ProductKind = row->intValue(QStringLiteral("naimen"));
    Edit6->setText(row->text(QStringLiteral("time")));
    // An assistant's row is one whose operation id equals kAssistOperation; such rows and painting
    // rows keep their colour.
    isAssistRow_ = OperId == kAssistOperation;
    if (IsPainting(row->text(QStringLiteral("vid"))) || isAssistRow_)
        Edit5->setText(row->text(QStringLiteral("color")));
    else
        Edit5->clear();
}

void TForm11::Button3Click()
{
    Form5->ChooseInto(1, QStringLiteral("fio"), Edit1, WorkerId);
}

void TForm11::Button4Click()
{
    Dataset *oper = DataModule6->Oper;
    oper->open();
    // A new row starts the operation list at its first row; an edited row starts on the register
    // row's o_id.
    if (Tag == 1)
        oper->first();
    else if (ShiftRegister->CurQuery)
        oper->locate(QStringLiteral("id"), ShiftRegister->CurQuery->value(QStringLiteral("o_id")));
    // Runs on the chosen operation and returns true to accept it. It takes the operation's ids and
    // kind and a price from cena passed through OperationPrice with the weekend box and the
    // register's shift, then shows the operation text.
    auto handOver = [this, oper] {
        ProductId = oper->intValue(QStringLiteral("i_id"));
        OperId = oper->intValue(QStringLiteral("id"));
        ProductKind = oper->intValue(QStringLiteral("naimen"));
        Price = OperationPrice(oper->number(QStringLiteral("cena")), ShiftRegister->CBox1->isChecked(),
                               ShiftRegister->CurShift);
        Edit2->setText(OperationText(oper->text(QStringLiteral("marka")), oper->text(QStringLiteral("vid")), ProductKind));
        return true;
    };
    // The list stays open: the editor's prices read the chosen row until it closes.
    const bool chosen = Form4->Choose(1, handOver, true, true);
    // The colour field follows the operation now shown, whether or not a new one was chosen, and
    // Edit6Exit recomputes the prices from it.
    const bool painting = IsPainting(Edit2->text());
    if (!painting)
        Edit5->clear();
    Edit5->setEnabled(painting);
    Label6->setEnabled(painting);
    Edit6Exit();
    if (chosen)
        FocusNextField(Edit2);
}

// Empty quantity or hours become 0. Edit7 shows Price, Edit8 the Oper row's raw cena (0 when Oper
// is closed) and Edit9 quantity × Price, all rounded to 4 places; quantity 3 at 2.5 shows 7.5. An
// unparsable quantity stays 0, giving a sum of 0.
void TForm11::Edit6Exit()
{
    if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
    if (Edit3->text().isEmpty())
        Edit3->setText(QStringLiteral("0"));
    Edit7->setText(FloatToStr(RoundTo(Price, 4)));
    Dataset *oper = DataModule6->Oper;
    Edit8->setText(FloatToStr(RoundTo(oper->active() ? oper->number(QStringLiteral("cena")) : 0, 4)));
    double quantity = 0;
    parseNumber(Edit3->text(), &quantity);
    Edit9->setText(FloatToStr(RoundTo(quantity * Price, 4)));
}

// Reopens the register's CurQuery at its record number, and does nothing when the register has
// none.
void TForm11::refreshRegisterList()
{
    Dataset *list = ShiftRegister->CurQuery;
    if (list)
        list->reopen(list->recNo());
}

void TForm11::Button1Click()
{
    if (!inputsFit({{Edit3, QStringLiteral("Кол-во")},
                    {Edit4, QStringLiteral("Брак")},
                    {Edit6, QStringLiteral("Время")},
                    {Edit5, QStringLiteral("Цвет")}}))
        return;
    const QString quantity = Edit3->text().trimmed();
    const QString defects = Edit4->text().trimmed();
    const QString hours = Edit6->text().trimmed();
    const QString colour = Edit5->text().trimmed();
    // Colour is required only for a painting operation on a row that is not an assistant's.
    const bool painting = IsPainting(Edit2->text()) && !isAssistRow_;
    struct Needed {
        QWidget *field;
        const char *name;
        bool missing;
    };
    // The first missing field in this order is refused and the save stops. Quantity must parse as
    // a positive whole number and hours as a positive integer, while defects may be 0 but not
    // empty.
    for (const Needed &n : {Needed{Edit1, "ФИО", Edit1->text().trimmed().isEmpty()},
                            Needed{Edit2, "Операция", Edit2->text().trimmed().isEmpty()},
                            Needed{Edit3, "Кол-во", quantity.isEmpty() || quantity.toLongLong() <= 0},
                            Needed{Edit4, "Брак", defects.isEmpty()},
                            Needed{Edit6, "Время", hours.isEmpty() || hours.toInt() <= 0},
                            Needed{Edit5, "Цвет", painting && colour.isEmpty()}})
        if (n.missing) {
            RefuseEmptyField(n.field, QString::fromUtf8(n.name));
            return;
        }
    // More defects than pieces would pay a negative amount.
    if (defects.toLongLong() > quantity.toLongLong()) {
        Messages::error(QStringLiteral("Брак не может быть больше количества!"));
        return;
    }
    // Each saved row starts unaccepted; the register's double click toggles the mark.
    OkMark = QStringLiteral("no");
    // An empty colour is stored as 0.
    ColorCode = colour.isEmpty() ? 0 : colour.toInt();
    const int shift = ShiftRegister->CurShift;
    // The row goes into the register's current shift, not the shift it was loaded from, and
    // CurQuery is pointed at that list for the refresh.
    Dataset *list = ShiftRegister->DataSource(shift);
    ShiftRegister->CurQuery = list;
    OutputRow row;
    row.workerId = WorkerId;
    row.productId = ProductId;
    row.operId = OperId;
    row.price = RoundTo(Price, 4);
    row.quantity = quantity.toLongLong();
    row.defects = defects.toInt();
    row.day = DTimeP->date();
    row.shift = shift;
    row.colour = ColorCode;
    row.hours = hours.toInt();
    row.entered = QDate::currentDate();
    row.ok = OkMark;
    // Tag 2 updates the current row of that list; any other Tag saves with id 0, so a Tag 3 copy
    // becomes a new row. The returned id anchors the split list.
    NewRowId = SaveOutputRow(Tag != 2 ? 0 : list->intValue(QStringLiteral("id")), row);
    // Saved: the row is locked against a second "Запись", whatever fails next.
    setRowFieldsEnabled(false);
    // Only the split grid and the "Доп. оплата" box open; the split buttons wait for the box to be
    // checked.
    DBGrid1->setEnabled(true);
    CheckBox1->setEnabled(true);
    for (Dataset *sheet : {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3})
        sheet->close();
    person->close();
    // After the commit the register list is refreshed and the split list opens for the new row's
    // id.
    afterCommit([this] {
        refreshRegisterList();
        person->setParam(QStringLiteral("s_id"), NewRowId);
        person->open();
    });
}

void TForm11::CheckBox1Click()
{
    setSplitEnabled(CheckBox1->isChecked());
}

void TForm11::Button5Click()
{
    // For the picked worker, Form132 asks for hours. A dialog result other than 1 or an unparsable
    // number rejects the pick; otherwise the worker id and hours are kept.
    auto handOver = [this] {
        Dataset *workers = DataModule6->Workers;
        Form132->Label1->setText(workers->text(QStringLiteral("fio")));
        Form132->Edit1->clear();
        double value = 0;
        if (Form132->ShowModal() != 1 || !parseNumber(Form132->Edit1->text(), &value))
            return false;
        AssistId = workers->intValue(QStringLiteral("id"));
        AssistHours = value;
        return true;
    };
    // Both Choose's result and Form5->Chosen must confirm that a row was handed over.
    const bool chosen = Form5->Choose(11, handOver, false);
    if (!chosen || Form5->Chosen != 1)
        return;
    // The first role (Подсобный рабочий) gets factor 0.7, the second 1.2.
    const double factor = RadioGroup1->itemIndex() == 0 ? 0.7 : 1.2;
    double quantity = 0, defects = 0, rowHours = 0;
    // Each value goes through DbDecimal before parsing, and good pieces are quantity minus
    // defects. Price 10, quantity 100, defects 4, 8 hours, first role: 0.7 × 10 × 96 / 8 = 84.
    parseNumber(DataModule6->DbDecimal(Edit3->text().trimmed()), &quantity);
    parseNumber(DataModule6->DbDecimal(Edit4->text().trimmed()), &defects);
    parseNumber(DataModule6->DbDecimal(Edit6->text().trimmed()), &rowHours);
    AssistRate = AssistRateOf(factor, Price, quantity - defects, rowHours);
    // The split list is closed around the insert and opened again even when the insert throws; a
    // std::exception is reported instead of propagating.
    person->close();
    try {
        AddSplitWorker(NewRowId, AssistId, AssistRate, AssistHours);
    } catch (const std::exception &) {
        Messages::error(QStringLiteral("Невозможно сохранить данные в БД!"));
    }
    person->open();
}

void TForm11::Button7Click()
{
    if (person->isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Удалить позицию из списка?")))
        return;
    // Removal goes by the person_temp id (pt_id), not by the worker id.
    RemoveSplitWorker(person->intValue(QStringLiteral("pt_id")));
    person->reopen(person->recNo());
}

void TForm11::Button6Click()
{
    QList<SplitWorker> workers;
    // Walks the whole split list from its first row into SplitWorker records.
    for (person->first(); !person->eof(); person->next())
        workers << SplitWorker{person->intValue(QStringLiteral("pt_id")), person->intValue(QStringLiteral("id")),
                               person->number(QStringLiteral("f_count")), person->number(QStringLiteral("f_time"))};
    // The brigade rows share the main row's product, date, current shift and colour, with today as
    // the entry date.
    OutputRow main;
    main.productId = ProductId;
    main.day = DTimeP->date();
    main.shift = ShiftRegister->CurShift;
    main.colour = ColorCode;
    main.entered = QDate::currentDate();
    SaveBrigadeSplit(main, workers);
    // Returns the form to its row-entry state before closing.
    setRowFieldsEnabled(true);
    person->close();
    DBGrid1->setEnabled(false);
    CheckBox1->setEnabled(false);
    setSplitEnabled(false);
    ModalClose(2);
    afterCommit([this] { refreshRegisterList(); });
}
