#pragma once

#include "Form.h"
#include "Startup.h"

class QLabel;
class QLineEdit;
class QTimer;

// The login "Авторизация": the access word chooses what the user may do.
class TForm23 : public TForm {
    Q_OBJECT
public:
    TForm23();

    QLabel *Label1; // "Слово доступа"
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;
    QTimer *Timer1;

    // The summary-reports screen, once the program has one; the login's
    // restrictions reach it through here.
    QWidget *ReportsScreen = nullptr;

    void Button1Click();
    void Button2Click();
    void Timer1Timer();

    // Disables what the mode forbids, on the main window and the reports screen.
    void ApplyMode(AccessMode mode);
    // The title names the build: "Авторизация (build: 20260305.50829)".
    void ShowBuild(const BuildStamp &stamp);
    // An asterisk per typed character, whatever the style would draw. A style
    // sheet costs a style engine, so the box gets it once it has shown (empty).
    void UseAsterisks();

protected:
    void FormActivate() override;
};

extern TForm23 *Form23;
