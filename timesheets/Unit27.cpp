/*
 * Shows the piece-rate month sheet in one of four modes (9, 14, 15, 17), each with its own
 * read-only dataset whose SQL comes from the "piece-sheet" entry of that mode. OpenMode picks the
 * sheet, the grid columns and CurTabel, which every later handler reads, so it must run before
 * them. A month change re-queries CurTabel, refreshes the four money totals, colours the day
 * titles and hides the days past the month's end. Button5 rereads the month, Button3 rebuilds the
 * works-based rows in the background and Button2 exports.
 */
#include "Unit27.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Handler.h"
#include "Sheets.h"
#include "Unit6.h"
#include "WaitCursor.h"
#include "WorksRows.h"
#include "TimeSheetRows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TForm27 *Form27 = nullptr;

TForm27::TForm27(QWidget *parent) : TMonthSheetForm(parent, QStringLiteral("Form27"))
{
    Form27 = this;
    Connection *db = &DataModule6->ADO_DB;
    // Each dataset slot is paired with its mode number, and names is read by the same index, so
    // the two lists must keep the same order and names needs an entry for every query.
    const QList<QPair<Dataset **, int>> queries{{&H_Tabel0, 9}, {&H_Tabel7777, 14}, {&H_Tabel7778, 15}, {&H_Tabel_all, 17}};
    const QStringList names{QStringLiteral("H_Tabel0"), QStringLiteral("H_Tabel7777"), QStringLiteral("H_Tabel7778"),
                            QStringLiteral("H_Tabel_all")};
    for (int i = 0; i < queries.size(); ++i) {
        *queries[i].first = new Dataset(db, names[i], this);
        (*queries[i].first)->readFromReader(true);
        (*queries[i].first)->setSql(FindSheet(QStringLiteral("piece-sheet"), queries[i].second)->sql);
    }
    DBGrid = new DataGrid(this, QStringLiteral("DBGrid"));
    // Month() and Year() are read for each styled cell, so the day-off marks follow the month
    // shown without the styler being set again.
    DBGrid->setStyler(
        [this](int, const GridColumn &col, CellStyle &style) { MarkDayOff(col, style, Month(), Year()); });

    DBText4 = make<QLabel>(this, "DBText4");
    DBText3 = make<QLabel>(this, "DBText3");
    DBText2 = make<QLabel>(this, "DBText2");
    DBText1 = make<QLabel>(this, "DBText1");
    auto *panel5 = new QHBoxLayout;
    panel5->addWidget(ComboBox1);
    panel5->addWidget(cb_year);
    panel5->addStretch();
    QFont bold = font();
    bold.setBold(true);
    for (const auto &t : {qMakePair(QStringLiteral("Ср. сдел.:"), DBText4), qMakePair(QStringLiteral("Хоз. работы:"), DBText3),
                          qMakePair(QStringLiteral("Сделка:"), DBText2), qMakePair(QStringLiteral("Итого:"), DBText1)}) {
        panel5->addWidget(new QLabel(t.first, this));
        t.second->setFont(bold);
        t.second->setMinimumWidth(90);
        panel5->addWidget(t.second);
    }
    Button3 = make<QPushButton>(this, "Button3", QStringLiteral("Перестроить"));
    Button3->setAutoDefault(false);
    PB = MakeRebuildBar(this);
    auto *panel2 = new QHBoxLayout;
    panel2->addWidget(Button2);
    panel2->addWidget(Button5);
    panel2->addWidget(Button3);
    panel2->addWidget(PB, 1);
    panel2->addStretch();
    panel2->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(Status);
    layout->addLayout(panel5);
    layout->addLayout(panel2);
    resize(1200, 617); // the day columns take 22 px here

    handle(Button3, &QPushButton::clicked, this, &TForm27::Button3Click);
    handle(Button5, &QPushButton::clicked, this, &TForm27::Button5Click);
    handle(Button2, &QPushButton::clicked, this, &TForm27::Button2Click);
}

void TForm27::OpenMode(int mode)
{
    Tag = mode;
    Sheet = FindSheet(QStringLiteral("piece-sheet"), mode);
    setWindowTitle(Sheet->caption);
    // Modes 14, 15 and 17 have their own datasets; mode 9 and any other value fall to H_Tabel0.
    CurTabel = mode == 14 ? H_Tabel7777 : mode == 15 ? H_Tabel7778 : mode == 17 ? H_Tabel_all : H_Tabel0;
    DBGrid->setColumns(GridColumns(Sheet->columns));
    ShowOnToday(CurTabel);
}

void TForm27::FormActivate()
{
    DBGrid->setDataset(CurTabel);
}

void TForm27::showTotals()
{
    Status->ShowMonth(Month(), Year());
    const PieceTotals t = PieceSheetTotals(Month(), Year());
    DBText4->setText(MoneyText(t.average));
    DBText3->setText(MoneyText(t.maintenance));
    DBText2->setText(MoneyText(t.piece));
    DBText1->setText(MoneyText(t.all));
}

void TForm27::ComboBox1Change()
{
    SetMonth(CurTabel, Month(), Year());
    CurTabel->open();
    showTotals();
    ColourDayTitles(DBGrid->datasetModel(), Month(), Year());
    int hidden = 0;
    for (int d = 1; d <= 31; ++d) {
        const bool past = DayColumnOf(d, Month(), Year()) == DayColumn::PastEnd;
        DBGrid->setColumnVisible(Sheet->gridColumn(QStringLiteral("d%1").arg(d)), !past);
        hidden += past ? 1 : 0;
    }
    // The grid keeps its overall width: the name column takes the hidden days' room.
    const int name = Sheet->gridColumn(QStringLiteral("worker"));
    // The width is taken from the sheet's column spec each time, not from the grid's current
    // width, so repeated month changes don't add up: with days 30 and 31 past the end, hidden is 2
    // and the worker column gets its spec width plus two day-column widths.
    DBGrid->setColumnSpecWidth(name, GridColumns(Sheet->columns).at(name).width + kDayColumnWidth * hidden);
}

void TForm27::Button5Click()
{
    WaitCursor wait;
    // Closing before opening makes the dataset read the month again; the totals are refreshed
    // separately because they come from PieceSheetTotals, not from the dataset.
    CurTabel->close();
    CurTabel->open();
    showTotals();
}

void TForm27::Button3Click()
{
    // The first callback closes CurTabel before RebuildWorks rewrites the month's rows, and the
    // last reopens it and refreshes the totals; the month and year are read when each callback
    // runs.
    RebuildBehind(
        PB, QStringLiteral("Табель хоз. работ и ср. сдельной"), MonthTitle(Month(), Year()), [this] { CurTabel->close(); },
        [this](const Progress &progress) { return RebuildWorks(Month(), Year(), progress); },
        [this] {
            CurTabel->open();
            showTotals();
        });
}

void TForm27::Button2Click()
{
    ExportSheet(CurTabel);
}
