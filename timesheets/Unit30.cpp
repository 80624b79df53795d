/*
 * Shows the month's payroll sheet: one read-only dataset with the "payroll" SQL, fed through
 * model_ into a GroupGrid grouped and summed as the sheet's settings say. Open starts on today's
 * month; a month change and Button5 both run ComboBox1Change, which sets the month on the dataset
 * and opens it, and Button2 exports it.
 */
#include "Unit30.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "GroupGrid.h"
#include "Handler.h"
#include "Unit6.h"
#include "WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QComboBox>
#include <QVBoxLayout>

TForm30 *Form30 = nullptr;

TForm30::TForm30(QWidget *parent) : TMonthSheetForm(parent, QStringLiteral("Form30"))
{
    Form30 = this;
    setWindowTitle(QStringLiteral("Общий табель ЗП (30)"));
    H_Tabel = new Dataset(&DataModule6->ADO_DB, QStringLiteral("H_Tabel"), this);
    H_Tabel->readFromReader(true); // a month sheet only reads
    Sheet = FindSheet(QStringLiteral("payroll"));
    H_Tabel->setSql(Sheet->sql);
    model_.setDataset(H_Tabel);
    model_.setColumns(GridColumns(Sheet->columns));
    DBGridEh1 = new GroupGrid(this, QStringLiteral("DBGridEh1"));
    DBGridEh1->setSource(&model_, Sheet->groupKey, Sheet->groupName, Sheet->sums, QStringLiteral("worker"));
    SheetLayout(DBGridEh1);
    fixSize(830, 546);

    handle(Button2, &QPushButton::clicked, this, &TForm30::Button2Click);
    // The refresh button reuses the month handler, so it reads with the month currently selected.
    handle(Button5, &QPushButton::clicked, this, &TForm30::ComboBox1Change);
}

void TForm30::Open()
{
    ShowOnToday(H_Tabel);
}

void TForm30::ComboBox1Change()
{
    WaitCursor wait;
    SetMonth(H_Tabel, Month(), Year());
    H_Tabel->open();
}

void TForm30::Button2Click()
{
    ExportSheet(H_Tabel);
}
