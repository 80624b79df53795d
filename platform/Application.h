#pragma once

#include <QApplication>
#include <functional>

// The application object: Russian locale, and the last net for an exception
// that escapes an event (handlers catch their own through runHandler).
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    ~Application() override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Asks the program to end: every running event loop returns, and a loop
    // that has not started yet returns as soon as it starts.
    static void terminate();
    // Tests replace what terminate() does.
    static void setTerminateHook(std::function<void()> hook);

private:
    // Loads Qt's Russian translation, so its dialogs speak the program's language.
    void speakRussian();
    static void selectOnFocus(QObject *watched, QEvent *event);
};
