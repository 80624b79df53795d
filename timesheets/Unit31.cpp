#include "Unit31.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "GroupGrid.h"
#include "Handler.h"
#include "Payroll.h"
#include "Unit6.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TForm31 *Form31 = nullptr;

namespace {
const int kFirstDayColumn = 3;
const int kMoneyColumn = 34;
} // namespace

TForm31::TForm31(QWidget *parent) : TMonthSheetForm(parent, QStringLiteral("Form31"))
{
    Form31 = this;
    setWindowTitle(QStringLiteral("Табель по номенклатурным группам (31)"));
    H_Tabel_7777 = new Dataset(&DataModule6->ADO_DB, QStringLiteral("H_Tabel_7777"), this);
    H_Tabel_7777->setSql(GroupSheet::sql(7777));
    H_Tabel_7778 = new Dataset(&DataModule6->ADO_DB, QStringLiteral("H_Tabel_7778"), this);
    H_Tabel_7778->setSql(GroupSheet::sql(7778));
    QList<GridColumn> cols{{QStringLiteral("s_nom"), QStringLiteral("Номенкл. гр."), 50, {}, false},
                           {QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 200},
                           {QStringLiteral("s_night"), QStringLiteral("!"), 50}};
    cols << DayGridColumns();
    cols << GridColumn{QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), 66, {}, true, QColor(), QStringLiteral("#0.00")}
         << GridColumn{QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), 66}
         << GridColumn{QStringLiteral("average_price"), QStringLiteral("Час (р.)"), 66, {}, true, QColor(),
                       QStringLiteral("#0.00")};
    model_.setColumns(cols);
    model_.setStyler(
        [this](int, const GridColumn &col, CellStyle &style) { MarkDayOff(col, style, Month(), Year()); });
    DBGridEh1 = new GroupGrid(this, QStringLiteral("DBGridEh1"));
    SheetLayout(DBGridEh1);
    resize(1200, 768); // the day columns take 22 px here

    handle(Button2, &QPushButton::clicked, this, &TForm31::Button2Click);
    handle(Button5, &QPushButton::clicked, this, &TForm31::Button5Click);
}

void TForm31::OpenMode(int kind)
{
    Tag = kind;
    setWindowTitle(GroupSheet::caption(kind));
    CurTabel = kind == 7777 ? H_Tabel_7777 : H_Tabel_7778;
    model_.setDataset(CurTabel);
    DBGridEh1->setSource(&model_, QStringLiteral("id_nom"), QStringLiteral("s_nom"), {kMoneyColumn}, 1);
    ShowOnToday(CurTabel);
}

void TForm31::ComboBox1Change()
{
    WaitCursor wait;
    CurTabel->close();
    GroupSheet::setMonth(CurTabel, Month(), Year());
    CurTabel->open();
    ColourDayTitles(&model_, kFirstDayColumn, Month(), Year());
}

void TForm31::Button5Click()
{
    WaitCursor wait;
    CurTabel->close();
    CurTabel->open();
}

void TForm31::Button2Click()
{
    ExportSheet(CurTabel, [this](ExcelLink &excel, const Progress &progress) { GroupSheet::fillWorkbook(excel, CurTabel, Tag, MonthTitle(Month(), Year()), progress); });
}
