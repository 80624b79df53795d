/*
 * Shows one day's output rows for one shift. Four radio buttons choose which of four DataModule6
 * shift lists the grid shows, and the date picker sets the DATA parameter of all four and reopens
 * them. CurShift and CurQuery are shared with the output editor Form11, which reads CurShift for
 * pricing and saving and reopens CurQuery after it saves. Changes from other workstations reach
 * OthersChanged once BindDataSources has subscribed; they are applied at once or, while something
 * is open above the register, only flagged by the change mark. Double click toggles a row's
 * acceptance, and add, edit and delete each refresh the list after their commit.
 */
#include "ShiftRegister.h"

#include "Handler.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "Format.h"
#include "GridComfort.h"
#include "Journal.h"
#include "MonthClose.h"
#include "WaitCursor.h"
#include "Messages.h"
#include "OutputRows.h"
#include "Unit11.h"
#include "Unit6.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

TShiftRegister *ShiftRegister = nullptr;

namespace {
// Green marks the chosen shift and accepted rows; red marks a checked weekend box and unaccepted
// rows.
const QColor clGreen(0, 128, 0);
const QColor clRed(255, 0, 0);
} // namespace

TShiftRegister::TShiftRegister(QWidget *parent) : TForm(parent, QStringLiteral("Form1"))
{
    // Registers the form in the global ShiftRegister pointer, through which Form11 reads CurShift,
    // CurQuery and the weekend box.
    ShiftRegister = this;
    setWindowTitle(QStringLiteral("Табель"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    RadioButton1 = make<QRadioButton>(this, "RadioButton1", QStringLiteral("Смена №1"));
    RadioButton2 = make<QRadioButton>(this, "RadioButton2", QStringLiteral("Смена №2"));
    RadioButton3 = make<QRadioButton>(this, "RadioButton3", QStringLiteral("Смена №3"));
    RadioButton4 = make<QRadioButton>(this, "RadioButton4", QStringLiteral("Переработка"));
    DateT = new DatePicker(this, QStringLiteral("DateT"));
    CBox1 = make<QCheckBox>(this, "CBox1", QStringLiteral("Выходной"));
    DBGrid2 = new DataGrid(this, QStringLiteral("DBGrid2"));
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Добавить"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Изменить"));
    Button3 = make<QPushButton>(this, "Button3", QStringLiteral("Удалить"));
    Button8 = make<QPushButton>(this, "Button8", QStringLiteral("Обновить"));
    Button5 = make<QPushButton>(this, "Button5", QStringLiteral("Ср.сд./хоз. работы"));

    auto *top = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(RadioButton1), static_cast<QWidget *>(RadioButton2),
                       static_cast<QWidget *>(RadioButton3), static_cast<QWidget *>(RadioButton4)})
        top->addWidget(w);
    top->addSpacing(20);
    top->addWidget(DateT);
    top->addWidget(CBox1);
    top->addSpacing(20);
    // ClosedMark starts hidden and greyed; ShowClosedMark only toggles its visibility.
    ClosedMark = make<QLabel>(this, "ClosedMark", QStringLiteral("Месяц закрыт"));
    ClosedMark->setEnabled(false);
    ClosedMark->setVisible(false);
    top->addWidget(ClosedMark);
    // The mark's callback runs Button8Click, the same full refresh as "Обновить".
    Changes = new ChangeMark(this, [this] { Button8Click(); });
    top->addWidget(Changes);
    top->addStretch();
    ReadNote = make<QLabel>(this, "ReadNote", QString());
    ReadNote->setEnabled(false);
    ReadNote->setVisible(false);
    top->addWidget(ReadNote);

    BottomRow = new QHBoxLayout;
    for (QPushButton *b : {Button1, Button2, Button3, Button8, Button5})
        BottomRow->addWidget(b);
    BottomRow->addStretch();

    MainLayout = new QVBoxLayout(this);
    MainLayout->addLayout(top);
    MainLayout->addWidget(DBGrid2, 1);
    MainLayout->addLayout(BottomRow);

    const Qt::Alignment centred = Qt::AlignCenter;
    DBGrid2->setColumns({
        {QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 250},
        {QStringLiteral("marka"), QStringLiteral("Марка изделия"), 260},
        {QStringLiteral("vid"), QStringLiteral("Операция"), 155},
        {QStringLiteral("nmn"), QStringLiteral("Вид"), 157},
        {QStringLiteral("color"), QStringLiteral("Цвет"), 64, centred},
        {QStringLiteral("time"), QStringLiteral("Часы"), 64},
        {QStringLiteral("kol_vo"), QStringLiteral("Кол-во"), 57},
        {QStringLiteral("brak"), QStringLiteral("Брак"), 49},
        {QStringLiteral("summa"), QStringLiteral("Итого (р.)"), 78, {}, true, QColor(),
         QStringLiteral("#0.00")},
        {QStringLiteral("prize"), QStringLiteral("Премия (%)"), 64, Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("ok"), QStringLiteral("OK"), 37, centred},
        {QStringLiteral("vvod"), QStringLiteral("Заведен"), 72, centred},
    });
    DBGrid2->setMinimumSize(1270, 520);
    // The acceptance mark reads bold green when accepted, bold red otherwise.
    DBGrid2->setStyler([this](int row, const GridColumn &col, CellStyle &style) {
        // Only the ok column is styled, and only while a dataset is bound to the grid.
        if (col.field != QLatin1String("ok") || !DBGrid2->dataset())
            return;
        Dataset *ds = DBGrid2->dataset();
        style.font.setBold(true);
        style.foreground = IsAccepted(ds->valueAt(row, ds->fieldIndex(QStringLiteral("ok"))).toString()) ? clGreen : clRed;
    });

    // The start state matches CurShift's initial 1: shift 1 checked and green, the other shifts
    // and the weekend box unmarked.
    RadioButton1->setChecked(true);
    markState(RadioButton1, clGreen, true);
    for (QRadioButton *rb : {RadioButton2, RadioButton3, RadioButton4})
        markState(rb, QColor(), false);
    markState(CBox1, QColor(), false);

    const QList<QRadioButton *> shifts{RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    // Each button passes its 1-based shift number; only the button turning on reacts, so one click
    // does not rebind the grid twice.
    for (int i = 0; i < shifts.size(); ++i)
        handle(shifts[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                RadioButtonClick(i + 1);
        });
    handle(DateT, &DatePicker::applied, this, &TShiftRegister::DateTChange);
    // Confirming a date in the picker moves focus to the grid.
    connect(DateT, &DatePicker::confirmed, DBGrid2, [this] { DBGrid2->setFocus(); });
    handle(CBox1, &QCheckBox::toggled, this, &TShiftRegister::CBox1Click);
    handle(DBGrid2, &DataGrid::dblClick, this, &TShiftRegister::DBGrid2DblClick);
    // The row history is reachable by Ctrl+H or the grid's context menu command.
    AddRowCommand(DBGrid2, QStringLiteral("История изменений"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] { ShowRowHistory(); });
    handle(Button8, &QPushButton::clicked, this, &TShiftRegister::Button8Click);
    handle(Button3, &QPushButton::clicked, this, &TShiftRegister::Button3Click);

    handle(Button1, &QPushButton::clicked, this, &TShiftRegister::Button1Click);
    handle(Button2, &QPushButton::clicked, this, &TShiftRegister::Button2Click);
    // The works register this button opens lies above the register; the shell connects it.
    Button5->setEnabled(false);
}

void TShiftRegister::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

void TShiftRegister::showEvent(QShowEvent *event)
{
    // Qt would make a push button the dialog's default; here none may be.
    for (QPushButton *b : findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    TForm::showEvent(event);
}

// Besides binding the grid to CurShift's list, this subscribes the window to ChangeListener, so
// remote changes reach OthersChanged only after this has run.
void TShiftRegister::BindDataSources()
{
    DBGrid2->setDataset(DataSource(CurShift));
    ChangeListener::instance().subscribe(this, [this](const QList<Change> &changes) { OthersChanged(changes); });
}

Dataset *TShiftRegister::DataSource(int shift) const
{
    return DataModule6->ShiftList(shift);
}

bool TShiftRegister::IsWeekend(const QDate &date)
{
    // Qt numbers days 1 (Monday) to 7 (Sunday), so 6 and 7 are Saturday and Sunday.
    return date.dayOfWeek() >= 6;
}

bool TShiftRegister::IsAccepted(const QString &mark)
{
    return IsAcceptedMark(mark);
}

// Rebinds the grid to the chosen shift's list, marks only that button green, and stores the shift
// in CurShift for Form11 to read.
void TShiftRegister::RadioButtonClick(int shift)
{
    const QList<QRadioButton *> shifts{RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    DBGrid2->setDataset(DataSource(shift));
    for (int i = 0; i < shifts.size(); ++i)
        markState(shifts[i], i + 1 == shift ? clGreen : QColor(), i + 1 == shift);
    CurShift = shift;
}

void TShiftRegister::ShowDay(const QDate &day, int shift, int rowId)
{
    DateT->setDate(day);
    // DateTChange is called directly so all four lists are reloaded for the day before a shift is
    // chosen.
    DateTChange();
    const QList<QRadioButton *> shifts{RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    if (shift >= 1 && shift <= shifts.size()) {
        // Checking an already checked button emits no toggled signal, so RadioButtonClick is also
        // called directly to bind the grid in every case. An out-of-range shift leaves CurShift as
        // it was.
        shifts[shift - 1]->setChecked(true);
        RadioButtonClick(shift);
    }
    // A nonzero row id is located in the list of CurShift, after the shift switch above.
    if (rowId != 0)
        DataSource(CurShift)->locate(QStringLiteral("id"), rowId);
}

void TShiftRegister::ReloadShiftLists()
{
    // All four lists get the date and lose any filter, not only the shown one, so switching shifts
    // afterwards shows the same day without another reload.
    for (int shift = 1; shift <= 4; ++shift) {
        Dataset *ds = DataSource(shift);
        ds->setFiltered(false);
        ds->setParam(QStringLiteral("DATA"), DateT->date());
        ds->reopen();
    }
    // A full reload covers whatever the change mark announced, so the mark is hidden, and the
    // closed mark is rechecked for the new date's month.
    Changes->hide();
    ShowClosedMark();
}

void TShiftRegister::ShowReadNote(const QString &text)
{
    ReadNote->setText(QStringLiteral("Чтение с основного сервера"));
    ReadNote->setToolTip(text);
    ReadNote->setVisible(true);
    // 30000 ms is half a minute; with ReadNote as the context object, the timer is dropped if the
    // label is destroyed first.
    QTimer::singleShot(30000, ReadNote, [this] { ReadNote->setVisible(false); });
}

void TShiftRegister::ShowClosedMark()
{
    ClosedMark->setVisible(IsMonthClosed(DateT->date().month(), DateT->date().year()));
}

void TShiftRegister::ShowRowHistory()
{
    Dataset *rows = DataSource(CurShift);
    if (!rows || rows->isEmpty())
        return;
    // The history is fetched for table "smena" and the current row's id.
    Messages::info(RowHistoryText(QStringLiteral("smena"), rows->intValue(QStringLiteral("id"))),
                   QStringLiteral("История изменений"));
}

void TShiftRegister::DateTChange()
{
    WaitCursor wait;
    ReloadShiftLists();
    // The weekend box follows the date, checked on Saturday and Sunday, and its toggled handler
    // then recolours it; Form11 passes its state to OperationPrice when pricing an operation.
    CBox1->setChecked(IsWeekend(DateT->date()));
}

void TShiftRegister::CBox1Click()
{
    markState(CBox1, CBox1->isChecked() ? clRed : QColor(), CBox1->isChecked());
}

void TShiftRegister::Button8Click()
{
    WaitCursor wait;
    // The current row and the scroll stay where the user left them.
    const int scroll = DBGrid2->verticalScrollBar()->value();
    for (int shift = 1; shift <= 4; ++shift)
        DataSource(shift)->reopenKeeping(QStringLiteral("id"));
    DBGrid2->verticalScrollBar()->setValue(scroll);
    Changes->hide();
    ShowClosedMark();
}

void TShiftRegister::OthersChanged(const QList<Change> &changes)
{
    QList<int> shifts;
    bool month = false; // a close or a reopening of the register's month
    for (const Change &c : changes) {
        // Only output changes on the shown day count, each shift once; a month change counts when
        // it falls in the shown date's month.
        if (c.kind == Change::Output && c.day == DateT->date() && !shifts.contains(c.shift))
            shifts << c.shift;
        month = month || (c.kind == Change::Month && c.inMonth(DateT->date()));
    }
    // Nothing relevant to the shown day, or no data module yet, so there is nothing to reload.
    if ((shifts.isEmpty() && !month) || !DataModule6)
        return;
    // The mark's callback, Button8Click, later reloads all four lists and hides the mark.
    if (BusyAbove(this)) {
        Changes->show();
        return;
    }
    if (month)
        ShowClosedMark();
    const int scroll = DBGrid2->verticalScrollBar()->value();
    // Only the affected shift lists that are open are reopened, with the grid's scroll value
    // restored as in Button8Click.
    for (int shift : std::as_const(shifts))
        if (Dataset *list = DataSource(shift); list && list->active())
            list->reopenKeeping(QStringLiteral("id"));
    DBGrid2->verticalScrollBar()->setValue(scroll);
}

void TShiftRegister::DBGrid2DblClick()
{
    // For this role a double click leaves the row's acceptance unchanged.
    if (UserRole == QLatin1String("brovnik"))
        return;
    // CurQuery is set here because the commit callback reopens it; an accepted row's mark becomes
    // "no" and any other mark becomes "ok".
    CurQuery = DataSource(CurShift);
    if (CurQuery->isEmpty())
        return;
    const QString mark = IsAccepted(CurQuery->text(QStringLiteral("ok"))) ? QStringLiteral("no") : QStringLiteral("ok");
    MarkOutputRow(CurQuery->intValue(QStringLiteral("id")), mark);
    afterCommit([this] { CurQuery->reopen(CurQuery->recNo()); });
}

void TShiftRegister::Button3Click()
{
    Dataset *list = DataSource(CurShift);
    if (list->isEmpty())
        return;
    const int id = list->intValue(QStringLiteral("id"));
    const QString row = QStringLiteral("%1, %2, %3 шт., %4")
                            .arg(list->text(QStringLiteral("fio")).trimmed(), list->text(QStringLiteral("marka")).trimmed(),
                                 list->text(QStringLiteral("kol_vo")), DateToStr(DateT->date()));
    if (!Messages::question(QStringLiteral("Удалить позицию из списка?\n") + row)) {
        list->reopen(list->recNo());
        return;
    }
    DeleteOutputRow(id);
    afterCommit([list] { list->reopen(list->recNo()); });
}

void TShiftRegister::Button1Click()
{
    // CurQuery points at the shown list before the editor opens, since Form11 reopens it after
    // saving; the editor takes the register date as the new row's date.
    CurQuery = DataSource(CurShift);
    Form11->PrepareNew(DateT->date());
    Form11->ShowModal();
    // Back on the list, where the next row is chosen or added.
    DBGrid2->setFocus();
}

void TShiftRegister::Button2Click()
{
    CurQuery = DataSource(CurShift);
    if (CurQuery->isEmpty())
        return;
    const int at = CurQuery->recNo();
    Form11->setWindowTitle(QStringLiteral("Изменение данных о позиции (11)"));
    // A Tag of 3 set beforehand survives; any other value becomes 2.
    if (Form11->Tag != 3)
        Form11->Tag = 2;
    Form11->LoadRow(CurQuery);
    Form11->ShowModal();
    // The record number taken before the dialog is restored, since the editor's save reopens the
    // list.
    CurQuery->setRecNo(at);
    DBGrid2->setFocus();
}
