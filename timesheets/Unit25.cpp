/*
 * Lists the works rows of one date and lets the user add, change and delete them, view a row's
 * history, and compute average piece-rate prices for that date's month. fatigue is reloaded from
 * the picker's date on every activation, on each date change and after each write. Open sets the
 * date and an optional row to land on, shows the screen modally and closes fatigue afterwards.
 * Adding and changing go through Form24: this screen fills Form24's fields and state, opens its
 * kind list for the modal edit and closes it after. Changes from other workstations reload the
 * list in place, or show the Changes mark when a dialog is open above it.
 */
#include "Unit25.h"

#include "DataGrid.h"
#include "DatePicker.h"
#include "Format.h"
#include "GridComfort.h"
#include "Journal.h"
#include "Dataset.h"
#include "Handler.h"
#include "Lookup.h"
#include "Messages.h"
#include "Unit24.h"
#include "Unit6.h"
#include "WaitCursor.h"
#include "ShiftSheet.h"
#include "WorksRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <utility>
#include <QVBoxLayout>

TForm25 *Form25 = nullptr;

TForm25::TForm25(QWidget *parent) : TForm(parent, QStringLiteral("Form25"))
{
    Form25 = this;
    setWindowTitle(QStringLiteral("Хоз. работы (25)"));
    fatigue = new Dataset(&DataModule6->ADO_DB, QStringLiteral("fatigue"), this);
    // The day's rows whatever operations exist: the list joins only what describes
    // its rows, so no row repeats and none needs folding.
    fatigue->setSql(QStringLiteral(
        "select vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ,  f.*, case when f.i_holiday=0 then '' "
        "else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night\n"
        "from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo \n"
        "where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and f.d_date = :d_date\n"
        "order by p.fio, f.id"));
    DBGrid1 = new DataGrid(this, QStringLiteral("DBGrid1"));
    // summ is cnt times price from the query; s_holiday and s_night show "+" where the mark is
    // set.
    DBGrid1->setColumns({{QStringLiteral("fio"), QStringLiteral("ФИО"), 300},
                         {QStringLiteral("s_caption"), QStringLiteral("Номенклатура"), 267},
                         {QStringLiteral("vid"), QStringLiteral("Работа"), 156},
                         {QStringLiteral("price"), QStringLiteral("Цена"), 80, {}, true, QColor(), QStringLiteral("#0.00")},
                         {QStringLiteral("cnt"), QStringLiteral("Кол-во"), 64},
                         {QStringLiteral("summ"), QStringLiteral("Итого"), 80, {}, true, QColor(), QStringLiteral("#0.00")},
                         {QStringLiteral("s_holiday"), QStringLiteral("Вых."), 33, Qt::AlignCenter},
                         {QStringLiteral("s_night"), QStringLiteral("Ноч."), 33, Qt::AlignCenter}});
    DBGrid1->setDataset(fatigue);
    Button5 = make<QPushButton>(this, "Button5", QStringLiteral("Добавить"));
    Button6 = make<QPushButton>(this, "Button6", QStringLiteral("Изменить"));
    Button7 = make<QPushButton>(this, "Button7", QStringLiteral("Удалить"));
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Расчитать ср.сд."));
    DTPcker1 = new DatePicker(this, QStringLiteral("DTPcker1"));
    CBox1 = make<QCheckBox>(this, "CBox1", QStringLiteral("Выходной"));
    Button8 = make<QPushButton>(this, "Button8", QStringLiteral("Выход"));
    setCancelButton(Button8);
    for (QPushButton *b : {Button5, Button6, Button7, Button1, Button8})
        b->setAutoDefault(false);
    auto *panel = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(Button5), static_cast<QWidget *>(Button6), static_cast<QWidget *>(Button7),
                       static_cast<QWidget *>(Button1), static_cast<QWidget *>(DTPcker1), static_cast<QWidget *>(CBox1)})
        panel->addWidget(w);
    // Changes shows that rows were changed elsewhere while a dialog was open above; its action
    // reloads the list.
    Changes = new ChangeMark(this, [this] { ReloadKeepingRow(); });
    panel->addWidget(Changes);
    panel->addStretch();
    panel->addWidget(Button8);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(panel);
    fixSize(1054, 650);
    // The day-off box starts unmarked; CBox1Click colours it red while it is checked.
    markState(CBox1, QColor(), false);

    // A double-click edits the current row, the same as Изменить.
    handle(DBGrid1, &DataGrid::dblClick, this, &TForm25::Button6Click);
    AddRowCommand(DBGrid1, QStringLiteral("История изменений"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] {
        // Skipped on an empty list, where there is no row id.
        if (!fatigue->isEmpty())
            Messages::info(RowHistoryText(QStringLiteral("fatigue"), fatigue->intValue(QStringLiteral("id"))),
                           QStringLiteral("История изменений"));
    });
    // Changes from other workstations arrive here, and OthersChanged decides whether they concern
    // this date.
    ChangeListener::instance().subscribe(this, [this](const QList<Change> &changes) { OthersChanged(changes); });
    handle(Button5, &QPushButton::clicked, this, &TForm25::Button5Click);
    handle(Button6, &QPushButton::clicked, this, &TForm25::Button6Click);
    handle(Button7, &QPushButton::clicked, this, &TForm25::Button7Click);
    handle(Button1, &QPushButton::clicked, this, &TForm25::Button1Click);
    handle(DTPcker1, &DatePicker::applied, this, &TForm25::DTPcker1Change);
    handle(CBox1, &QCheckBox::toggled, this, &TForm25::CBox1Click);
    handle(Button8, &QPushButton::clicked, this, [this] { ModalClose(2); });
}

void TForm25::Open(const QDate &day, int rowId)
{
    rowToShow_ = rowId;
    DTPcker1->setDate(day);
    // Saturdays and Sundays (dayOfWeek 6 and 7) start as days off; the user can untick the box.
    CBox1->setChecked(day.dayOfWeek() >= 6);
    // FormActivate loads the list, and fatigue is closed once the modal returns.
    ShowModal();
    fatigue->close();
}

void TForm25::FormActivate()
{
    fatigue->close();
    // Closing first makes the reopen use the new date.
    fatigue->setParam(QStringLiteral("d_date"), DTPcker1->date());
    fatigue->open();
    if (rowToShow_ != 0)
        fatigue->locate(QStringLiteral("id"), std::exchange(rowToShow_, 0));
    Changes->hide();
    // Rows added or changed through Form24 are saved with this shift, which is reset to 1 on each
    // activation.
    EntryShift = 1;
}

void TForm25::DTPcker1Change()
{
    CBox1->setChecked(DTPcker1->date().dayOfWeek() >= 6);
    // Reuses FormActivate for the reload, which also hides Changes and resets EntryShift.
    FormActivate();
}

void TForm25::CBox1Click()
{
    markState(CBox1, CBox1->isChecked() ? QColor(255, 0, 0) : QColor(), CBox1->isChecked());
}

void TForm25::ReloadKeepingRow()
{
    fatigue->setParam(QStringLiteral("d_date"), DTPcker1->date());
    // reopenKeeping keeps the cursor on the same id after reloading.
    fatigue->reopenKeeping(QStringLiteral("id"));
    // The reload takes in other workstations' changes, so the mark is cleared.
    Changes->hide();
}

void TForm25::OthersChanged(const QList<Change> &changes)
{
    const QDate day = DTPcker1->date();
    const bool mine = std::any_of(changes.begin(), changes.end(), [&](const Change &c) {
        // The changes concern this list when works changed on this date, or when a Month change
        // covers it; for example, a Month change for March applies to the 14th of March.
        return (c.kind == Change::Works && c.day == day) || (c.kind == Change::Month && c.inMonth(day));
    });
    // There is nothing to refresh when the screen is hidden or the list is closed.
    if (!mine || !isVisible() || !fatigue->active())
        return;
    // With a dialog open above, the list is not reloaded; the mark lets the user reload it later.
    if (BusyAbove(this)) {
        Changes->show();
        return;
    }
    // The scroll position is saved and restored, so the reload does not move the view.
    const int scroll = DBGrid1->verticalScrollBar()->value();
    ReloadKeepingRow();
    DBGrid1->verticalScrollBar()->setValue(scroll);
}

void TForm25::Button5Click()
{
    // Tag 0 makes Form24 save a new row. Every Row* field is cleared, so KeepsRowPrice is false
    // and the price is computed.
    Form24->Tag = 0;
    // type_work must be open before the lookup reloads from it; it is closed again after the
    // dialog.
    Form24->type_work->open();
    Form24->cb_type_work->reload();
    Form24->Edit1->clear();
    Form24->Edit2->clear();
    Form24->Edit6->setText(QStringLiteral("0"));
    Form24->CBox1->setChecked(false);
    Form24->CBox1->setEnabled(true);
    Form24->NomId = 0;
    Form24->WorkerId = 0;
    Form24->RowId = 0;
    Form24->RowKind = 0;
    Form24->RowWorker = 0;
    Form24->RowHoliday = false;
    Form24->RowPrice = 0;
    // A new row is a day off when the list says the day is one.
    Form24->CBox2->setChecked(CBox1->isChecked());
    // A new row starts as kMaintenanceWorks with 0 hours, which Form24 refuses until hours are
    // entered.
    Form24->cb_type_work->setKeyValue(kMaintenanceWorks);
    Form24->ShowModal();
    Form24->type_work->close();
}

void TForm25::Button6Click()
{
    Form24->Tag = 1;
    Form24->type_work->open();
    Form24->cb_type_work->reload();
    // With an empty list every field is blank and every id is 0, so Form24 refuses to save because
    // no worker is set.
    const bool any = !fatigue->isEmpty();
    Form24->Edit1->setText(any ? fatigue->text(QStringLiteral("fio")).trimmed() : QString());
    Form24->Edit2->setText(any ? fatigue->text(QStringLiteral("s_caption")).trimmed() : QString());
    Form24->Edit6->setText(any ? fatigue->text(QStringLiteral("cnt")) : QString());
    Form24->NomId = any ? fatigue->intValue(QStringLiteral("id_nom")) : 0;
    Form24->WorkerId = any ? fatigue->intValue(QStringLiteral("id_p")) : 0;
    Form24->RowId = any ? fatigue->intValue(QStringLiteral("id")) : 0;
    Form24->RowKind = any ? fatigue->intValue(QStringLiteral("id_o")) : 0;
    // RowWorker is the saved worker; KeepsRowPrice compares it with any worker chosen later.
    Form24->RowWorker = Form24->WorkerId;
    Form24->RowHoliday = any && fatigue->intValue(QStringLiteral("i_holiday")) != 0;
    Form24->RowPrice = any ? fatigue->number(QStringLiteral("price")) : 0;
    // The row's own day-off mark, whatever the list's box says; changing it reprices the row.
    Form24->CBox2->setChecked(Form24->RowHoliday);
    Form24->cb_type_work->setKeyValue(any ? fatigue->value(QStringLiteral("id_o")) : QVariant(kMaintenanceWorks));
    Form24->CBox1->setChecked(any && fatigue->intValue(QStringLiteral("i_night")) != 0);
    // The night mark of an existing row stays as it is.
    Form24->CBox1->setEnabled(false);
    Form24->ShowModal();
    Form24->type_work->close();
}

void TForm25::Button7Click()
{
    if (fatigue->isEmpty())
        return;
    // The question names the row by worker, nomenclature, work, hours and date.
    const QString row = QStringLiteral("%1, %2, %3, %4 ч., %5")
                            .arg(fatigue->text(QStringLiteral("fio")).trimmed(), fatigue->text(QStringLiteral("s_caption")).trimmed(),
                                 fatigue->text(QStringLiteral("vid")), fatigue->text(QStringLiteral("cnt")),
                                 DateToStr(DTPcker1->date()));
    if (!Messages::question(QStringLiteral("Удалить позицию из списка?\n") + row))
        return;
    // The row is deleted by its id, and the list reloads after the commit.
    DeleteWorksRow(fatigue->intValue(QStringLiteral("id")));
    afterCommit([this] { ReloadKeepingRow(); });
}

void TForm25::Button1Click()
{
    const QDate day = DTPcker1->date();
    const QString month = MonthTitle(day.month(), day.year());
    if (!Messages::question(QStringLiteral("Рассчитать цены ср. сдельной за %1?\nЦена каждой строки ср. сдельной месяца "
                                           "будет заменена средним заработком работника за час.")
                                .arg(month),
                            QStringLiteral("Расчитать ср.сд.")))
        return;
    int priced = 0;
    {
        // The wait cursor ends with this block, before the result message appears.
        WaitCursor wait;
        // Covers the whole month of the picked date, not only this day, and returns how many rows
        // were priced.
        priced = ComputeAveragePrices(day.month(), day.year());
    }
    Messages::info(QStringLiteral("Цены ср. сдельной за %1 рассчитаны: строк работ %2.").arg(month).arg(priced));
    afterCommit([this] { ReloadKeepingRow(); });
}
