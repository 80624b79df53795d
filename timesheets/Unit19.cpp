/*
 * Shows one month of the shift sheet in three tabs, one grid per shift. Each grid is bound to its
 * own DataModule6 list, and all three share the shift-sheet column set. The month and year combos
 * drive every list: ComboBox1Change binds them, opens the lists and colours the day titles.
 * Refresh, rebuild, Excel and print each read Month() and Year() from the combos at the moment
 * they run. Open sets the combos from a date, loads the lists, shows the screen modally and closes
 * the three lists when it returns.
 */
#include "Unit19.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "Format.h"
#include "Handler.h"
#include "MonthSheetForm.h"
#include "Sheets.h"
#include "ShiftSheet.h"
#include "Unit15.h"
#include "Unit6.h"
#include "WaitCursor.h"
#include "Months.h"
#include "TimeSheetRows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TForm19 *Form19 = nullptr;

TForm19::TForm19(QWidget *parent) : TForm(parent, QStringLiteral("Form19"))
{
    Form19 = this;
    setWindowTitle(QStringLiteral("Табель по времени"));
    PageControl1 = make<QTabWidget>(this, "PageControl1");
    const QList<QPair<const char *, QString>> tabs{{"TabSheet1", QStringLiteral("Смена №1")},
                                                   {"TabSheet2", QStringLiteral("Смена №2")},
                                                   {"TabSheet3", QStringLiteral("Смена №3")}};
    QList<QWidget *> pages;
    for (const auto &t : tabs) {
        QWidget *page = make<QWidget>(PageControl1, t.first);
        PageControl1->addTab(page, t.second);
        pages << page;
    }
    TabSheet1 = pages[0];
    TabSheet2 = pages[1];
    TabSheet3 = pages[2];
    DBGrid1 = new DataGrid(TabSheet1, QStringLiteral("DBGrid1"));
    DBGrid2 = new DataGrid(TabSheet2, QStringLiteral("DBGrid2"));
    DBGrid3 = new DataGrid(TabSheet3, QStringLiteral("DBGrid3"));
    const QList<Dataset *> lists{DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3};
    for (int i = 0; i < 3; ++i) {
        // grids() returns the grids in the same order as lists, so grid i gets the list for shift
        // i+1.
        DataGrid *grid = grids()[i];
        grid->setColumns(GridColumns(FindSheet(QStringLiteral("shift-sheet"))->columns));
        grid->setDataset(lists[i]);
        grid->setStyler([this, grid](int row, const GridColumn &col, CellStyle &style) {
            // DayOfField gives a value below 1 for columns that are not days, such as the name,
            // and those cells keep the default style.
            const int day = DayOfField(col.field);
            if (day < 1)
                return;
            Dataset *ds = grid->dataset();
            const DayCellLook look = ShiftDayCellLook(ds->valueAt(row, ds->fieldIndex(col.field)),
                                                      DayColumnOf(day, Month(), Year()),
                                                      grid->palette().color(QPalette::Base));
            style.foreground = look.foreground;
            style.font.setBold(look.bold);
            // Only a valid background replaces the cell's own, so the default background stays
            // when the look sets none.
            if (look.background.isValid())
                style.background = look.background;
        });
        // Each page gets a vertical layout here; the first tab's button row is appended to that
        // same layout further down.
        auto *layout = new QVBoxLayout(pages[i]);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(grid, 1);
    }
    Button2 = make<QPushButton>(TabSheet1, "Button2", QStringLiteral("Excel"));
    Button1 = make<QPushButton>(TabSheet1, "Button1", QStringLiteral("Перестроить"));
    PB = MakeRebuildBar(TabSheet1);
    auto *firstTabRow = new QHBoxLayout;
    firstTabRow->addWidget(Button2);
    firstTabRow->addWidget(Button1);
    firstTabRow->addWidget(PB, 1);
    // The cast relies on the loop above having given TabSheet1 a QVBoxLayout. Moving this before
    // the loop would find no layout.
    static_cast<QVBoxLayout *>(TabSheet1->layout())->addLayout(firstTabRow);

    Button6 = make<QPushButton>(this, "Button6", QStringLiteral("Печать"));
    ComboBox1 = make<QComboBox>(this, "ComboBox1");
    ComboBox1->addItems(MonthNames());
    ComboBox2 = make<QComboBox>(this, "ComboBox2");
    ComboBox2->addItems(YearItems());
    Button5 = make<QPushButton>(this, "Button5", QStringLiteral("Обновить"));
    Button4 = make<QPushButton>(this, "Button4", QStringLiteral("Выход"));
    setCancelButton(Button4);
    for (QPushButton *b : {Button1, Button2, Button4, Button5, Button6})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button6);
    bottom->addWidget(ComboBox1);
    bottom->addWidget(ComboBox2);
    bottom->addWidget(Button5);
    bottom->addStretch();
    bottom->addWidget(Button4);
    // The status strip calls back into Button5Click, the same refresh as the Обновить button.
    Status = new SheetStatus(this, [this] { Button5Click(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Status);
    layout->addLayout(bottom);
    resize(1020, 577); // the day columns take 22 px here: two bold digits fit

    // Both combos share one handler, so changing either the month or the year reloads all three
    // tabs.
    handle(ComboBox1, &QComboBox::activated, this, &TForm19::ComboBox1Change);
    handle(ComboBox2, &QComboBox::activated, this, &TForm19::ComboBox1Change);
    handle(Button1, &QPushButton::clicked, this, &TForm19::Button1Click);
    handle(Button2, &QPushButton::clicked, this, &TForm19::Button2Click);
    handle(Button5, &QPushButton::clicked, this, &TForm19::Button5Click);
    handle(Button6, &QPushButton::clicked, this, &TForm19::Button6Click);
    handle(Button4, &QPushButton::clicked, this, [this] { ModalClose(2); });
}

QList<DataGrid *> TForm19::grids() const
{
    return {DBGrid1, DBGrid2, DBGrid3};
}

int TForm19::Month() const
{
    // Index 0 is month 1, so the combo items must be in calendar order.
    return ComboBox1->currentIndex() + 1;
}

int TForm19::Year() const
{
    // The year is read from the item text; an empty text gives 0.
    return ComboBox2->currentText().toInt();
}

void TForm19::Open(const QDate &registerDate)
{
    ComboBox1->setCurrentIndex(registerDate.month() - 1);
    // findText gives -1 for a year that is not in the list, which leaves ComboBox2 with no item
    // selected.
    ComboBox2->setCurrentIndex(ComboBox2->findText(QString::number(registerDate.year())));
    // Loads the lists before ShowModal, which blocks until the screen closes; the three lists are
    // closed only after it returns.
    runHandler([this] { ComboBox1Change(); });
    ShowModal();
    for (Dataset *ds : {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3})
        ds->close();
}

void TForm19::FormActivate()
{
    // Button2's caption serves as the export's progress display (see Button2Click), so activation
    // puts "Excel" back.
    Button2->setText(QStringLiteral("Excel"));
}

void TForm19::colourDayColumns(DataGrid *grid)
{
    // Colours the day titles for the chosen month and year; it runs for each grid after that
    // grid's list opens.
    ColourDayTitles(grid->datasetModel(), Month(), Year());
}

void TForm19::ComboBox1Change()
{
    for (DataGrid *grid : grids()) {
        Dataset *ds = grid->dataset();
        // The month is bound before open, so each list loads the chosen month.
        SetMonth(ds, Month(), Year());
        ds->open();
        colourDayColumns(grid);
    }
    Status->ShowMonth(Month(), Year());
}

void TForm19::Button5Click()
{
    WaitCursor wait;
    for (DataGrid *grid : grids())
        grid->dataset()->reopenKeeping(QStringLiteral("id"));
    Status->ShowMonth(Month(), Year());
}

void TForm19::Button1Click()
{
    // Closes the three lists, runs RebuildShifts for the chosen month with progress shown on PB,
    // then reopens the lists and refreshes the status, so the grids show the rebuilt rows.
    RebuildBehind(
        PB, QStringLiteral("Табель по сменам"), MonthTitle(Month(), Year()),
        [this] {
            for (DataGrid *grid : grids())
                grid->dataset()->close();
        },
        [this](const Progress &progress) { return RebuildShifts(Month(), Year(), progress); },
        [this] {
            for (DataGrid *grid : grids())
                grid->dataset()->open();
            Status->ShowMonth(Month(), Year());
        });
}

void TForm19::Button2Click()
{
    WaitCursor wait;
    const MonthSheet &sheet = *FindSheet(QStringLiteral("shift-sheet"));
    // The export reads its own dataset with the shift-sheet SQL. The whole month goes out
    // whichever tab is shown, and the grids keep their rows.
    Dataset rows(&DataModule6->ADO_DB, QStringLiteral("H_Tabel"));
    rows.readFromReader(true);
    rows.setSql(sheet.sql);
    SetMonth(&rows, Month(), Year());
    rows.open();
    // When the spreadsheet cannot be opened (-1), the export stops without writing anything.
    if (Excel.ExcelOpen(QString()) == -1)
        return;
    // The workbook stays hidden while it is being filled and is shown once all rows are in.
    Excel.ExcelSetVisible(false);
    Excel.ExcelSetDocumentName(SheetDocumentName(sheet, Month(), Year()));
    DatasetRows lines(&rows);
    FillSheetWorkbook(Excel, sheet, lines, rows.recordCount(), MonthTitle(Month(), Year()),
                      captionProgress(Button2, QStringLiteral("Excel")));
    Excel.ExcelSetVisible(true);
}

void TForm19::Button6Click()
{
    // The print layout gets the same month and year as the screen before its preview.
    Form15->SetMonth(Month(), Year());
    Form15->Preview(this);
}
