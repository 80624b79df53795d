/*
 * Builds the program's start in two stages. ProgramStart shows the login box at once. On the box's
 * first paint, or after 300 ms if that comes first, it creates the main window, which connects to
 * the database. Only with a connection are the remaining screens created and the main window's
 * screen items enabled. The started_ flag makes the second stage run once, however many paints and
 * timers arrive.
 */
#include "Screens.h"

#include "Startup.h"

#include "MonthCheckForm.h"
#include "Unit1.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit132.h"
#include "Unit15.h"
#include "Unit19.h"
#include "Unit24.h"
#include "Unit25.h"
#include "Unit27.h"
#include "Unit30.h"
#include "Layouts.h"
#include "Unit18.h"
#include "Unit23.h"
#include "Unit31.h"
#include "Unit22.h"
#include "Unit2.h"
#include "Unit26.h"
#include "Unit29.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

void CreateScreens()
{
    new TForm2(Form1);
    new TForm3(Form1);
    new TForm4(Form1);
    new TForm5(Form1);
    new TForm7(Form1);
    new TForm8(Form1);
    new TForm9(Form1);
    new TForm10(Form1);
    new TForm11(Form1);
    new TForm22(Form1);
    new TForm26(Form1);
    new TForm29(Form1);
    new TForm132(Form1);
    new TForm15(Form1);
    new TForm19(Form1);
    new TForm24(Form1);
    new TForm25(Form1);
    new TForm27(Form1);
    new TForm30(Form1);
    new TForm16(Form1);
    new TForm17(Form1);
    new TForm20(Form1);
    new TForm21(Form1);
    new TForm18(Form1);
    if (Form23)
        Form23->ReportsScreen = Form18;
    new TForm31(Form1);
    new TMonthCheckForm(Form1);
    MonthCheckForm->OpenRegister = [](const QDate &day, int shift, int rowId) { Form1->ShowDay(day, shift, rowId); };
    // Comes last because the items it enables open the screens constructed above.
    Form1->EnableBuiltScreens();
}

ProgramStart::ProgramStart(const QStringList &args, const QString &compileDate, const QString &compileTime)
    : args_(args), compileDate_(compileDate), compileTime_(compileTime)
{
    Form23 = new TForm23();
    Form23->ShowBuild(ParseBuildStamp(compileDate, compileTime));
    Form23->installEventFilter(this);
    Form23->show();
    // Should the box never paint (no display to show it on), the start goes on all the same.
    QTimer::singleShot(300, this, [this] { startBehind(); });
}

ProgramStart::~ProgramStart()
{
    // If the main window exists, deleting it also deletes the login box and nulls Form23, so the
    // delete below is a no-op. Without a main window, the box is deleted here.
    delete form1_;
    delete Form23;
    Form23 = nullptr;
}

bool ProgramStart::eventFilter(QObject *, QEvent *event)
{
    // The filter is never removed, so every later paint schedules another call that started_ turns
    // away. Returning false lets the box paint normally.
    if (event->type() == QEvent::Paint)
        QTimer::singleShot(0, this, [this] { startBehind(); });
    return false;
}

void ProgramStart::startBehind()
{
    if (started_)
        return;
    started_ = true;
    form1_ = new TForm1(args_, compileDate_, compileTime_);
    if (!form1_->Connected) {
        QCoreApplication::exit(1);
        return;
    }
    CreateScreens();
}
