/*
 * Shows the works time sheet by nomenclature groups for kind 7777 or 7778, each with its own
 * read-only dataset, while both share model_ and one GroupGrid. OpenMode chooses the dataset,
 * rebinds the grid with that kind's grouping and sums, and opens on today's month. A month change
 * re-queries, colours the day titles and updates the status; Button5 rereads and Button2 exports.
 */
#include "Unit31.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "GroupGrid.h"
#include "Handler.h"
#include "Unit6.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TForm31 *Form31 = nullptr;

TForm31::TForm31(QWidget *parent) : TMonthSheetForm(parent, QStringLiteral("Form31"))
{
    Form31 = this;
    setWindowTitle(QStringLiteral("Табель по номенклатурным группам (31)"));
    H_Tabel_7777 = new Dataset(&DataModule6->ADO_DB, QStringLiteral("H_Tabel_7777"), this);
    H_Tabel_7777->readFromReader(true); // a month sheet only reads
    H_Tabel_7777->setSql(FindSheet(QStringLiteral("group-sheet"), 7777)->sql);
    H_Tabel_7778 = new Dataset(&DataModule6->ADO_DB, QStringLiteral("H_Tabel_7778"), this);
    H_Tabel_7778->readFromReader(true); // a month sheet only reads
    H_Tabel_7778->setSql(FindSheet(QStringLiteral("group-sheet"), 7778)->sql);
    // Both kinds show the same columns.
    model_.setColumns(GridColumns(FindSheet(QStringLiteral("group-sheet"), 7777)->columns));
    // The styler reads Month() and Year() for each cell, so the day-off marks track the month
    // shown.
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
    Sheet = FindSheet(QStringLiteral("group-sheet"), kind);
    setWindowTitle(Sheet->caption);
    // Any kind other than 7777 takes the 7778 dataset.
    CurTabel = kind == 7777 ? H_Tabel_7777 : H_Tabel_7778;
    model_.setDataset(CurTabel);
    DBGridEh1->setSource(&model_, Sheet->groupKey, Sheet->groupName, Sheet->sums, QStringLiteral("worker"));
    ShowOnToday(CurTabel);
}

void TForm31::ComboBox1Change()
{
    WaitCursor wait;
    SetMonth(CurTabel, Month(), Year());
    CurTabel->open();
    ColourDayTitles(&model_, Month(), Year());
    Status->ShowMonth(Month(), Year());
}

void TForm31::Button5Click()
{
    WaitCursor wait;
    // Unlike ComboBox1Change, the month is not set again: close and open reread the dataset with
    // the month it already has.
    CurTabel->close();
    CurTabel->open();
    Status->ShowMonth(Month(), Year());
}

void TForm31::Button2Click()
{
    ExportSheet(CurTabel);
}
