/*
 * Builds the main window over the shift register: its menu bar, the context menu on Button1, the
 * exit button and a 30-second timer that reruns the version check. The constructor connects
 * through FormCreate, which reads the connection from the arguments, opens it, prepares the login
 * box and hands a first CheckVersion to runHandler. The menu items that open other screens stay
 * disabled until EnableBuiltScreens, which runs once those screens exist. CheckVersion compares
 * this build's stamp with accounts_dep.ver. It raises the stored stamp when that is older and
 * stops the program when it is newer.
 */
#include "Unit1.h"

#include "DbError.h"
#include "Handler.h"
#include "MonthCheckForm.h"
#include "Unit11.h"
#include "Unit19.h"
#include "Unit25.h"
#include "Unit27.h"
#include "Unit30.h"
#include "Unit18.h"
#include "Unit31.h"

#include "Application.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "Format.h"
#include "Messages.h"
#include "Startup.h"
#include "Unit23.h"
#include "Unit26.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit8.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TForm1 *Form1 = nullptr;

namespace {
// The object name lets the login's restrictions find the action by name with findChild, as with N2
// or N11.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QMenu *submenu(QWidget *owner, QMenu *parent, QMenuBar *bar, const char *name, const QString &caption,
               QAction **action)
{
    auto *menu = new QMenu(caption, owner);
    // The menu widget gets a "Menu" suffix because the restriction lookup searches widgets before
    // actions. Without the suffix, a lookup of the plain name would reach the menu instead of its
    // action.
    menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    *action = parent ? parent->addMenu(menu) : bar->addMenu(menu);
    (*action)->setObjectName(QString::fromLatin1(name));
    return menu;
}
} // namespace

TForm1::TForm1(const QStringList &args, const QString &compileDate, const QString &compileTime)
    : TShiftRegister(nullptr), compileDate_(compileDate), compileTime_(compileTime)
{
    // Set first, so code reached from the rest of the constructor can already use Form1.
    Form1 = this;
    BuildMenu();

    Button4 = make<QPushButton>(this, "Button4", QStringLiteral("Выход"));
    BottomRow->addWidget(Button4);
    setCancelButton(Button4);
    handle(Button4, &QPushButton::clicked, this, [this] { ModalClose(2); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 30000 ms, so the version check repeats every 30 seconds for the whole run.
    Timer1->setInterval(30000);
    handle(Timer1, &QTimer::timeout, this, &TForm1::CheckVersion);
    Timer1->start();

    fixSize();
    // Runs last, after the menu and timer exist, since it connects and may end the program.
    FormCreate(args);
}

TForm1::~TForm1()
{
    // Deletes the login box too, and nulls the globals so that later code sees null rather than a
    // destroyed object.
    delete Form23;
    Form23 = nullptr;
    Form1 = nullptr;
    ShiftRegister = nullptr;
    DataModule6 = nullptr;
}

void TForm1::BuildMenu()
{
    MainMenu1 = make<QMenuBar>(this, "MainMenu1");
    MainLayout->setMenuBar(MainMenu1);

    QMenu *refs = submenu(this, nullptr, MainMenu1, "N2", QStringLiteral("Справочники"), &N2);
    N1 = item(refs, "N1", QStringLiteral("Рабочие"));
    N3 = item(refs, "N3", QStringLiteral("Изделия"));
    N4 = item(refs, "N4", QStringLiteral("Цены"));
    N6 = item(refs, "N6", QStringLiteral("Операции"));
    N8 = item(refs, "N8", QStringLiteral("Ном. группы"));

    QMenu *sheets = submenu(this, nullptr, MainMenu1, "N11", QStringLiteral("Табель"), &N11);
    N9 = item(sheets, "N9", QStringLiteral("Табель сделка"));
    N13 = item(sheets, "N13", QStringLiteral("Табель по сменам"));
    QMenu *works = submenu(this, sheets, nullptr, "N14", QStringLiteral("Табель хоз. работ"), &N14);
    N20 = item(works, "N20", QStringLiteral("По людям"));
    N22 = item(works, "N22", QStringLiteral("По номенклатуре"));
    QMenu *average = submenu(this, sheets, nullptr, "N15", QStringLiteral("Табель ср. сдельная"), &N15);
    N18 = item(average, "N18", QStringLiteral("По людям"));
    N19 = item(average, "N19", QStringLiteral("По номенклатуре"));
    N17 = item(sheets, "N17", QStringLiteral("Общий табель"));
    N23 = item(sheets, "N23", QStringLiteral("Общий табель ЗП"));
    sheets->addSeparator();
    MonthCheckItem = item(sheets, "MonthCheckItem", QStringLiteral("Проверка месяца"));
    MonthEndItem = item(sheets, "MonthEndItem", QStringLiteral("Закрытие месяца…"));
    MonthReopenItem = item(sheets, "MonthReopenItem", QStringLiteral("Открыть месяц…"));

    QMenu *reports = submenu(this, nullptr, MainMenu1, "N7", QStringLiteral("Отчеты"), &N7);
    N10 = item(reports, "N10", QStringLiteral("Сводные отчеты"));

    N5 = MainMenu1->addAction(QStringLiteral("Выход"));
    N5->setObjectName(QStringLiteral("N5"));
    handle(N5, &QAction::triggered, this, [this] { ModalClose(2); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N21 = item(PopupMenu1, "N21", QStringLiteral("Копия"));
    // A right click on Button1 opens PopupMenu1 at the clicked point, mapped from button to screen
    // coordinates.
    Button1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Button1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(Button1->mapToGlobal(at)); });

    const QList<QPair<QAction *, void (TForm1::*)()>> handlers{
        {N1, &TForm1::N1Click}, {N3, &TForm1::N3Click}, {N4, &TForm1::N4Click},
        {N6, &TForm1::N6Click}, {N8, &TForm1::N8Click}, {N13, &TForm1::N13Click}, {N21, &TForm1::N21Click},
        {N9, &TForm1::N9Click}, {N20, &TForm1::N20Click}, {N18, &TForm1::N18Click}, {N17, &TForm1::N17Click},
        {N23, &TForm1::N23Click}, {N22, &TForm1::N22Click}, {N19, &TForm1::N19Click}, {N10, &TForm1::N10Click},
        {MonthCheckItem, &TForm1::MonthCheckItemClick}, {MonthEndItem, &TForm1::MonthEndItemClick},
        {MonthReopenItem, &TForm1::MonthReopenItemClick}};
    // The items open screens that are created after the main window: disabled until then.
    for (const auto &h : handlers) {
        handle(h.first, &QAction::triggered, this, h.second);
        h.first->setEnabled(false);
        // screenItems_ is what EnableBuiltScreens turns back on. N5 and the submenu actions N2,
        // N11, N14, N15 and N7 are not in it and stay enabled.
        screenItems_ << h.first;
    }
}

void TForm1::EnableBuiltScreens()
{
    for (QAction *a : screenItems_)
        a->setEnabled(true);
    // Connected here rather than in the constructor because Form25 is used only once the screens
    // are created.
    handle(Button5, &QPushButton::clicked, this, [this] { Form25->Open(DateT->date()); });
    Button5->setEnabled(true);
}

void TForm1::N1Click()
{
    Form5->ShowAsReference();
}

void TForm1::N3Click()
{
    Form3->ShowAsReference();
}

void TForm1::N4Click()
{
    Form4->ShowAsReference();
}

void TForm1::N6Click()
{
    Form8->ShowAsReference();
}

void TForm1::N8Click()
{
    Form26->ShowAsReference();
}

void TForm1::N13Click()
{
    Form19->Open(DateT->date());
}

void TForm1::N9Click()
{
    // The numbers passed match the object name of the item or of the submenu it sits in: N9 passes
    // 9, N20 (under N14) passes 14, N18 (under N15) passes 15 and N17 passes 17.
    Form27->OpenMode(9);
}

void TForm1::N20Click()
{
    Form27->OpenMode(14);
}

void TForm1::N18Click()
{
    Form27->OpenMode(15);
}

void TForm1::N17Click()
{
    Form27->OpenMode(17);
}

void TForm1::N23Click()
{
    Form30->Open();
}

void TForm1::N22Click()
{
    Form31->OpenMode(7777);
}

void TForm1::N19Click()
{
    Form31->OpenMode(7778);
}

void TForm1::N10Click()
{
    Form18->Open(Today());
}

void TForm1::done(int r)
{
    // Answering No keeps the window open; only Yes closes it through the base class.
    if (!Messages::question(QStringLiteral("Завершить работу?"), QStringLiteral("Табель")))
        return;
    TShiftRegister::done(r);
}

void TForm1::MonthCheckItemClick()
{
    MonthCheckForm->OpenMonth(DateT->date().month(), DateT->date().year());
}

void TForm1::MonthEndItemClick()
{
    MonthCheckForm->OpenMonth(DateT->date().month(), DateT->date().year(), TMonthCheckForm::Purpose::Close);
}

void TForm1::MonthReopenItemClick()
{
    MonthCheckForm->OpenMonth(DateT->date().month(), DateT->date().year(), TMonthCheckForm::Purpose::Reopen);
}

void TForm1::N21Click()
{
    // Tag is 3 only while Button2Click runs for this item, then reset to 0 so the button's own
    // click sees 0.
    Form11->Tag = 3;
    Button2Click();
    Form11->Tag = 0;
}

void TForm1::FormCreate(const QStringList &args)
{
    DataModule6 = new TDataModule6(this);
    BindDataSources();
    // The ver dataset is prepared before the connection opens; CheckVersion opens and closes it on
    // each run.
    ver = new Dataset(&DataModule6->ADO_DB, QStringLiteral("ver"), this);
    ver->setSql(QStringLiteral("select d, t, delim from accounts_dep.ver"));
    try {
        // Closed first so that the new connection string and standby settings take effect on open.
        DataModule6->ADO_DB.close();
        DataModule6->ADO_DB.setConnectionString(ConnectionStringFromArgs(args));
        DataModule6->ADO_DB.setReadServer(ReadConnectionStringFromArgs(args));
        DataModule6->ADO_DB.setReadNote([this](const QString &text) { ShowReadNote(text); });
        DataModule6->ADO_DB.open();
        // What the other workstations save shows here as they save it.
        ChangeListener::instance().start(&DataModule6->ADO_DB);
        Connected = true;
        // The program may have shown the login box already, while it connected.
        if (!Form23)
            Form23 = new TForm23();
        Form23->UseAsterisks();
        // The title's build is set again because the box may have just been created above.
        Form23->ShowBuild(ParseBuildStamp(compileDate_, compileTime_));
        Form23->show();
    } catch (const DbError &e) {
        // Which of the credentials the server or libpq refused, in Russian; libpq's own text under "Подробнее".
        Connected = false;
        Messages::error(QStringLiteral("Подключение к БД отсутсвует!!!\n\n") + e.russianText(), QStringLiteral("Ошибка!"),
                        e.message());
        Application::terminate();
        return;
    } catch (const std::exception &) {
        Connected = false;
        Messages::error(QStringLiteral("Подключение к БД отсутсвует!!!"), QStringLiteral("Ошибка!"));
        Application::terminate();
        return;
    }
    // A newer build in use stops this one before anybody logs in.
    runHandler([this] { CheckVersion(); });
}

void TForm1::CheckVersion()
{
    // The timer keeps firing while a message of this check waits for an answer.
    static bool running = false;
    if (running)
        return;
    running = true;
    // Clears the flag on every way out of the function, including an exception from the dataset,
    // so a later tick can run the check again.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{running};

    const BuildStamp stamp = ParseBuildStamp(compileDate_, compileTime_);
    BuildDate = stamp.date;
    BuildTime = stamp.time;
    ver->close();
    ver->open();
    ver->first();
    // Each check also refreshes DbDelim from the same row.
    DataModule6->DbDelim = ver->text(QStringLiteral("delim"));
    const int d = ver->intValue(QStringLiteral("d"));
    const int t = ver->intValue(QStringLiteral("t"));
    // Example: build 20260305/47229 against a stored 20260301/100 is newer. The row is raised to
    // the build's stamp and reread, the test below finds them equal, and the run continues.
    if (d < BuildDate || (d == BuildDate && t < BuildTime)) {
        RaiseVersionStamp(BuildDate, BuildTime);
        ver->reopen();
    }
    const int dNow = ver->intValue(QStringLiteral("d"));
    const int tNow = ver->intValue(QStringLiteral("t"));
    // Tests the reread values. A stored 20260305/50000 against build 20260305/47229 means a newer
    // build has connected since, so this one stops.
    if (dNow > BuildDate || (dNow == BuildDate && BuildTime < tNow)) {
        ver->close();
        // The login box's timer ends the program after five seconds, even if the message below is
        // never answered.
        if (Form23)
            Form23->Timer1->start();
        Messages::error(QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
        Application::terminate();
        return;
    }
    ver->close();
}

void TForm1::FormActivate()
{
    DateT->setDate(Today());
    // Only ever checks the box, on a weekend; a weekday leaves it as it was.
    if (IsWeekend(DateT->date()))
        CBox1->setChecked(true);
    ReloadShiftLists();
}
