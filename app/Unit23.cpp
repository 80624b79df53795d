/*
 * Runs the login box. It checks the typed access word, records the session's mode and disables
 * what that mode forbids on the main window and the reports screen. It then shows the main window
 * modally until that window closes. The box exists before the main window has connected, so the
 * login button does nothing until Form1 reports a connection. Its five-second timer is started by
 * the main window's version check and ends the program.
 */
#include "Unit23.h"

#include "Handler.h"
#include "Application.h"
#include "Messages.h"
#include "MonthClose.h"
#include "Unit1.h"
#include "Unit6.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TForm23 *Form23 = nullptr;

namespace {
void disableByName(QWidget *owner, const QStringList &names)
{
    // The reports screen is null until the screens are created, and its restrictions are skipped
    // then. Names that match nothing are skipped too.
    if (!owner)
        return;
    for (const QString &name : names) {
        // Widgets are searched before actions, so a name shared by both disables only the widget.
        if (auto *w = owner->findChild<QWidget *>(name))
            w->setEnabled(false);
        else if (auto *a = owner->findChild<QAction *>(name))
            a->setEnabled(false);
    }
}
} // namespace

TForm23::TForm23() : TForm(nullptr, QStringLiteral("Form23"))
{
    setWindowTitle(QStringLiteral("Авторизация"));
    Label1 = make<QLabel>(this, "Label1", QStringLiteral("Слово доступа:"));
    Edit1 = make<QLineEdit>(this, "Edit1");
    Label1->setBuddy(Edit1);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMinimumWidth(220);
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Вход"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отмена"));
    Button1->setDefault(true);
    setCancelButton(Button2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    fixSize();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Not started here; the timeout ends the program once something starts the timer.
    Timer1->setInterval(5000);
    handle(Timer1, &QTimer::timeout, this, &TForm23::Timer1Timer);

    handle(Button1, &QPushButton::clicked, this, &TForm23::Button1Click);
    handle(Button2, &QPushButton::clicked, this, &TForm23::Button2Click);
}

void TForm23::FormActivate()
{
    Edit1->setFocus();
}

void TForm23::UseAsterisks()
{
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

void TForm23::ShowBuild(const BuildStamp &stamp)
{
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(stamp.date).arg(stamp.time));
    // The whole title shows: the box is as wide as it, with room for the frame's buttons.
    const int wide = fontMetrics().horizontalAdvance(windowTitle()) + 120;
    Edit1->setMinimumWidth(qMax(220, wide - 24));
}

void TForm23::Timer1Timer()
{
    Application::terminate();
}

void TForm23::Button2Click()
{
    close();
}

void TForm23::ApplyMode(AccessMode mode)
{
    // The Табель submenu is enabled for Full and disabled for every other mode, whatever the
    // restriction lists hold.
    Form1->N11->setEnabled(mode == AccessMode::Full);
    const ModeRestrictions r = RestrictionsOf(mode);
    disableByName(Form1, r.mainWindow);
    disableByName(ReportsScreen, r.reports);
    if (r.finishedProductsOnly && ReportsScreen) {
        if (auto *group = ReportsScreen->findChild<QWidget *>(QStringLiteral("RadioGroup1"))) {
            // Selects index 1 and locks the group for the rest of the run.
            group->setProperty("itemIndex", 1);
            group->setEnabled(false);
        }
    }
}

void TForm23::Button1Click()
{
    // The box shows while the program starts behind it; a word typed before
    // it could connect waits for nothing: without a connection there is no login.
    if (!Form1 || !Form1->Connected)
        return;
    const AccessMode mode = ModeOfWord(Edit1->text());
    if (mode == AccessMode::Refused) {
        Messages::error(QStringLiteral("Введены неверные данные."));
        return;
    }
    // Shift, role, session and restrictions are all set before the main window is shown.
    Form1->CurShift = 1;
    Form1->UserRole = Edit1->text().trimmed();
    SetSession(ModeName(mode), ModeCode(mode));
    ApplyMode(mode);
    for (int shift = 1; shift <= 4; ++shift)
        DataModule6->ShiftList(shift)->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
    hide();
    // Blocks until the main window closes; the login box then closes as well.
    Form1->ShowModal();
    close();
}
