#pragma once

#include <QObject>
#include <QStringList>

class TForm1;

// Creates the screens after the main window, in the program's fixed order.
void CreateScreens();

// The program's start: the login box at once, so it is there to type into;
// behind it, once it has painted, the connection, the build check and the
// screens. Without a connection the program ends with 1.
class ProgramStart : public QObject {
public:
    ProgramStart(const QStringList &args, const QString &compileDate, const QString &compileTime);
    ~ProgramStart() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startBehind();

    QStringList args_;
    QString compileDate_;
    QString compileTime_;
    TForm1 *form1_ = nullptr;
    bool started_ = false;
};
