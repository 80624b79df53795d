// Opens the client's screens on a database and saves a PNG of each:
//   screens <folder> <database> <server>
// Run under a display (scripts/screenshots uses Xvfb). Message boxes are
// recorded, not shown, so the run needs nobody at the keyboard.
#include "DataGrid.h"
#include "DatePicker.h"
#include "MonthCheckForm.h"
#include "Screens.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit132.h"
#include "Unit15.h"
#include "Unit19.h"
#include "Unit25.h"
#include "Layouts.h"
#include "Unit18.h"
#include "Format.h"
#include "Unit22.h"
#include "Unit4.h"
#include "Unit23.h"
#include "Unit2.h"
#include "Unit26.h"
#include "Unit29.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"

#include <QAction>
#include <QCheckBox>
#include "RadioGroup.h"
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

namespace {
QString g_folder;
QStringList g_saved;

// Saves a picture of the widget as <name>.png in the output folder. A failed save is reported on
// stderr and the run goes on, so one bad shot does not cost the remaining screens.
void save(QWidget *w, const QString &name)
{
    // Handles pending events first, so that changes made just before (a located record, text set
    // in a field, a switched tab) are drawn when grab() renders the widget.
    QApplication::processEvents();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    // Only files that were really written go into g_saved, which main prints and uses for its exit
    // code.
    if (w->grab().save(path))
        g_saved << path;
    else
        fprintf(stderr, "could not save %s\n", qPrintable(path));
}

// The day in the last weeks with the most output rows in shift 1.
QDate busyDay()
{
    // Counts the shift-1 rows of the last 40 days whose ok is not empty, grouped by date. The date
    // with the most rows wins, and among equal counts the later date. With no such row the query
    // gives no value and toDate() yields an invalid QDate.
    return scalar(QStringLiteral("select data from accounts_dep.smena where smena = 1 and ok <> '' and "
                                 "data > current_date - 40 group by data order by count(*) desc, data desc limit 1"))
        .toDate();
}

// A list opened from the menu, and the editor its button opens.
void listAndEditor(QAction *item, const QString &listName, QPushButton *editorButton, const QString &editorName,
                   const std::function<void()> &prepare = {})
{
    // The list opens modally from the menu action. Inside it, prepare positions the list before
    // the shot, and the editor is then opened over the list by its button. withModal closes each
    // dialog the body leaves open, so the next pair starts from the main window.
    withModal([item] { item->trigger(); },
              [&](QWidget *list) {
                  // An empty std::function tests false, so pairs without preparation skip this
                  // step.
                  if (prepare)
                      prepare();
                  save(list, listName);
                  // The nested call runs while the list is still up, so capturing the button and
                  // name by reference is enough.
                  withModal([editorButton] { editorButton->click(); }, [&](QWidget *editor) { save(editor, editorName); });
              });
}

// Produces shots 03 to 13: five list/editor pairs, then the norms view reached from the price
// list.
void showReferenceLists()
{
    // Each preparation moves a dataset to a row found by record number or by a field value, so the
    // shot does not show the first row.
    listAndEditor(Form1->N1, QStringLiteral("03-workers"), Form5->Button2, QStringLiteral("04-worker-editor"),
                  [] { DataModule6->Workers->setRecNo(4); });
    listAndEditor(Form1->N6, QStringLiteral("05-operation-kinds"), Form8->Button2, QStringLiteral("06-operation-kind-editor"),
                  [] { DataModule6->Vid_oper->locate(QStringLiteral("vid"), QStringLiteral("Сварка")); });
    listAndEditor(Form1->N8, QStringLiteral("07-groups"), Form26->Button3, QStringLiteral("08-group-editor"),
                  [] { Form26->item->locate(QStringLiteral("s_caption"), QStringLiteral("Сейфы")); });
    listAndEditor(Form1->N3, QStringLiteral("09-products"), Form3->Button2, QStringLiteral("10-product-editor"),
                  [] { DataModule6->Izdel->locate(QStringLiteral("marka"), QStringLiteral("Сейф СБ-45")); });
    listAndEditor(Form1->N4, QStringLiteral("11-prices"), Form4->Button2, QStringLiteral("12-price-editor"),
                  [] { DataModule6->Oper->setRecNo(7); });
    // The price list is opened a second time for the norms view. It is positioned on norma 3,
    // CheckBox1 is checked, and the grid's double-click handler opens the norms dialog.
    withModal([] { Form1->N4->trigger(); },
              [](QWidget *) {
                  DataModule6->Oper->locate(QStringLiteral("norma"), 3);
                  Form4->CheckBox1->setChecked(true);
                  withModal([] { Form4->DBGrid1DblClick(); }, [](QWidget *norms) { save(norms, QStringLiteral("13-norms")); });
                  // The box is unchecked again because Form4 is reused later, as the operation
                  // chooser in showEditor.
                  Form4->CheckBox1->setChecked(false);
              });
}

// A new row with a painting operation, saved, then split with an auxiliary worker.
void showEditor()
{
    // Form1's Button1 handler opens the row editor (Form11). Its Button3 and Button4 open the
    // worker and operation choosers, and in each chooser a record is located and Button2 picks it.
    withModal([] { Form1->Button1Click(); },
              [](QWidget *editor) {
                  withModal([] { Form11->Button3->click(); },
                            [](QWidget *) {
                                DataModule6->Workers->locate(QStringLiteral("fio"), QStringLiteral("Жуков А.Г."));
                                Form5->Button2->click();
                            });
                  withModal([] { Form11->Button4->click(); },
                            [](QWidget *) {
                                DataModule6->Oper->locate(QStringLiteral("vid"), QStringLiteral("Покраска порошковая"));
                                Form4->Button2->click();
                            });
                  // Hours, quantity and a colour code are typed straight into the fields.
                  Form11->Edit3->setText(QStringLiteral("24"));
                  Form11->Edit6->setText(QStringLiteral("6"));
                  Form11->Edit5->setText(QStringLiteral("9016"));
                  // setText moves no focus, so the handler that leaving Edit6 would run is called
                  // by hand before the shot.
                  Form11->Edit6Exit();
                  save(editor, QStringLiteral("14-editor"));
                  // Button1 saves the row; only then is the split done with CheckBox1 and Button5.
                  Form11->Button1->click();
                  Form11->CheckBox1->setChecked(true);
                  // Button5 opens the worker chooser for the auxiliary worker. Picking him opens
                  // the value dialog (Form132), where 4 is entered and confirmed.
                  withModal([] { Form11->Button5->click(); },
                            [](QWidget *) {
                                DataModule6->Workers->locate(QStringLiteral("fio"), QStringLiteral("Фролов М.А."));
                                withModal([] { Form5->Button2->click(); },
                                          [](QWidget *dialog) {
                                              Form132->Edit1->setText(QStringLiteral("4"));
                                              save(dialog, QStringLiteral("15-value"));
                                              Form132->Button1->click();
                                          });
                            });
                  save(editor, QStringLiteral("16-split"));
                  // Button2 closes the editor once the split has been shot.
                  Form11->Button2->click();
              });
}

// The shift sheet of the register month: its three tabs after a rebuild, the
// print preview, and the first page of the same month as a PDF.
void showShiftSheet()
{
    withModal([] { Form1->N13->trigger(); },
              [](QWidget *sheet) {
                  // Button1 rebuilds the sheet before any tab is shot.
                  Form19->Button1->click();
                  for (int tab = 0; tab < 3; ++tab) {
                      Form19->PageControl1->setCurrentIndex(tab);
                      // Tab 0 gives "17-shift-sheet-1", tab 1 gives "18-shift-sheet-2" and tab 2
                      // gives "19-shift-sheet-3".
                      save(sheet, QStringLiteral("%1-shift-sheet-%2").arg(17 + tab).arg(tab + 1));
                  }
                  Form19->PageControl1->setCurrentIndex(0);
                  withModal([] { Form19->Button6->click(); },
                            [](QWidget *preview) {
                                // Gives the preview half a second to lay out its pages before the
                                // grab.
                                QTest::qWait(500);
                                save(preview, QStringLiteral("20-shift-sheet-preview"));
                                // Qt's print dialog, in Russian.
                                whenModal([](QWidget *ask) {
                                    save(ask, QStringLiteral("20-print-dialog"));
                                    ask->close();
                                });
                                preview->findChild<QAction *>(QStringLiteral("PrintOnPrinter"))->trigger();
                            });
                  const QString pdf = QDir(g_folder).filePath(QStringLiteral("shift-sheet.pdf"));
                  // Form15 is set to the month and year the shift sheet shows, so the PDF covers
                  // the same month as the shots. It is listed only if SavePdf reports success.
                  Form15->SetMonth(Form19->Month(), Form19->Year());
                  if (Form15->SavePdf(pdf))
                      g_saved << pdf;
              });
}

// The works register of a day with works rows, its entry on the first row,
// and the monthly sheet in its piece-rate and maintenance modes.
void showWorks()
{
    // Picks the date of the last 40 days with the most fatigue rows. Equal counts are left in no
    // defined order.
    const QDate day = scalar(QStringLiteral("select d_date from accounts_dep.fatigue where d_date > current_date - 40 "
                                            "group by d_date order by count(*) desc limit 1"))
                          .toDate();
    // The works list opened by Button5 is the one for the date set here.
    Form1->DateT->setDate(day);
    withModal([] { Form1->Button5->click(); },
              [](QWidget *list) {
                  save(list, QStringLiteral("22-works"));
                  withModal([] { Form25->Button6->click(); }, [](QWidget *entry) { save(entry, QStringLiteral("23-works-entry")); });
              });
    // The monthly sheets are opened as if today were that day. The pairing with SetToday(QDate())
    // at the end of the function limits this to these screens.
    SetToday(day);
    withModal([] { Form1->N9->trigger(); }, [](QWidget *sheet) { save(sheet, QStringLiteral("24-piece-sheet")); });
    withModal([] { Form1->N20->trigger(); }, [](QWidget *sheet) { save(sheet, QStringLiteral("25-maintenance-sheet")); });
    withModal([] { Form1->N23->trigger(); },
              [](QWidget *sheet) {
                  save(sheet, QStringLiteral("26-payroll"));
                  // Sorted by the amount, largest first, within each group.
                  auto *grid = sheet->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
                  QHeaderView *header = grid->horizontalHeader();
                  const QPoint title(header->sectionViewportPosition(2) + 10, 5);
                  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
                  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
                  save(sheet, QStringLiteral("26-payroll-sorted"));
              });
    // The group sheet is opened while the date from SetToday is still in force.
    withModal([] { Form1->N22->trigger(); }, [](QWidget *sheet) { save(sheet, QStringLiteral("27-group-sheet")); });
    SetToday(QDate());
}

// The reports screen on the previous month, and each report of that month as a PDF.
void showReports()
{
    withModal([] { Form1->N10->trigger(); },
              [](QWidget *screen) {
                  save(screen, QStringLiteral("28-reports"));
                  // Each name both looks up the report (FindReport's result is dereferenced) and
                  // names its file "report-<name>.pdf".
                  for (const QString &name : {QStringLiteral("workers"), QStringLiteral("products"),
                                              QStringLiteral("workers-detail"), QStringLiteral("products-detail")}) {
                      TReportLayout layout(nullptr, name, *FindReport(name));
                      // The period is read from the reports screen's two pickers, so each PDF
                      // covers what the screen shows.
                      layout.SetPeriod(Form18->DTPicker1->date(), Form18->DTPicker2->date(), 0);
                      const QString pdf = QDir(g_folder).filePath(QStringLiteral("report-%1.pdf").arg(name));
                      if (layout.SavePdf(pdf))
                          g_saved << pdf;
                  }
              });
}

// The month check of the works' month, then its close.
void showMonthCheck()
{
    withModal([] { Form1->MonthCheckItem->trigger(); },
              [](QWidget *screen) {
                  save(screen, QStringLiteral("40-month-check"));
                  // Button3 closes the month. The screen is shot before and after, as 40 and 41.
                  MonthCheckForm->Button3->click();
                  save(screen, QStringLiteral("41-month-end"));
              });
}

// Shot 02 is the main window itself, not a dialog, so it needs no withModal.
void showRegister()
{
    // Uses busyDay() so the register shows a day with many rows.
    Form1->DateT->setDate(busyDay());
    // The date's change handler is run explicitly after the date is set, before the shot.
    Form1->DateTChange();
    Form1->RadioButton1->setChecked(true);
    // Moves the grid's cursor to record 3 so the shot shows a selected row.
    Form1->DBGrid2->dataset()->setRecNo(3);
    save(Form1, QStringLiteral("02-register"));
}
} // namespace

int main(int argc, char **argv)
{
    // Creates the program's own application object before the arguments are checked. The exit
    // codes are 2 for bad usage, 1 for no connection or no file saved, and 0 otherwise.
    Application app(argc, argv);
    if (argc < 4) {
        fprintf(stderr, "usage: screens <folder> <database> <server>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(g_folder);
    // Installed before any form exists, so no message box can wait for a click.
    recordMessages();
    // Connects to the database and server given in argv[2] and argv[3]. The build date and time
    // are passed as the program's version text.
    auto *form1 = new TForm1({QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])},
                             QString::fromLatin1(__DATE__), QString::fromLatin1(__TIME__));
    if (!form1->Connected)
        return 1;
    CreateScreens();
    // Runs 300 ms after the event loop starts, with the login form (Form23) already on screen.
    QTimer::singleShot(300, [] {
        save(Form23, QStringLiteral("01-login"));
        // The whole tour runs in the callback of the next modal dialog. It is registered before
        // the login button is clicked, and it ends by closing Form1.
        whenModal([](QWidget *) {
            showRegister();
            showReferenceLists();
            showEditor();
            showShiftSheet();
            showWorks();
            showReports();
            showMonthCheck();
            Form1->close();
        });
        // Fills the login form's field and presses its button, which sets the tour going.
        Form23->Edit1->setText(QStringLiteral("6352"));
        Form23->Button1->click();
    });
    app.exec();
    // Each saved path is printed on its own line on stdout.
    for (const QString &p : g_saved)
        printf("%s\n", qPrintable(p));
    // Returns 0 when at least one file was saved.
    return g_saved.isEmpty() ? 1 : 0;
}
