/*
 * Sends every message and question through one replaceable sink: a Qt message box, or the error
 * output when TABEL_NONINTERACTIVE is set. The sink is created on the first message, so the
 * variable is read at that moment, and setSink() swaps it for another.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace {
class BoxSink : public MessageSink {
public:
    bool show(const MessageRequest &r) override
    {
        // The box sits over the active modal dialog when there is one, so it shows above it;
        // otherwise it sits over the active window.
        QMessageBox box(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                          : QApplication::activeWindow());
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        if (!r.details.isEmpty())
            box.setDetailedText(r.details);
        switch (r.icon) {
        case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        }
        QPushButton *yes = nullptr;
        if (r.yesNo) {
            yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
            QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
            // No is both the default and the escape button, so Enter or Esc answers No.
            box.setDefaultButton(no);
            box.setEscapeButton(no);
        } else {
            yes = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            // With one button, Esc counts as clicking OK, so a plain message returns true however
            // it is closed.
            box.setEscapeButton(yes);
        }
        box.exec();
        return box.clickedButton() == yes;
    }
};

// For scripted runs (TABEL_NONINTERACTIVE set): messages go to the error
// output, questions are answered No.
class LogSink : public MessageSink {
public:
    bool show(const MessageRequest &r) override
    {
        fprintf(stderr, "%s: %s\n", qPrintable(r.caption), qPrintable(r.text));
        if (!r.details.isEmpty())
            fprintf(stderr, "  %s\n", qPrintable(r.details));
        // Questions answer false (No); plain messages return true.
        return !r.yesNo;
    }
};

std::unique_ptr<MessageSink> defaultSink()
{
    if (qEnvironmentVariableIsSet("TABEL_NONINTERACTIVE"))
        return std::make_unique<LogSink>();
    return std::make_unique<BoxSink>();
}

std::unique_ptr<MessageSink> &current()
{
    // A function-local static, created by the first message rather than at program start.
    static std::unique_ptr<MessageSink> sink = defaultSink();
    return sink;
}
} // namespace

namespace Messages {
void error(const QString &text, const QString &caption, const QString &details)
{
    current()->show({text, caption, MessageIcon::Error, false, details});
}

void info(const QString &text, const QString &caption)
{
    current()->show({text, caption, MessageIcon::Information, false});
}

bool question(const QString &text, const QString &caption)
{
    return current()->show({text, caption, MessageIcon::Question, true});
}

void standardError(const QString &text, const QString &details)
{
    current()->show({text, QStringLiteral("Табель"), MessageIcon::Error, false, details});
}

std::unique_ptr<MessageSink> setSink(std::unique_ptr<MessageSink> sink)
{
    std::unique_ptr<MessageSink> old = std::move(current());
    // A null sink restores the default; the old sink is handed back so the caller can put it back
    // later.
    current() = sink ? std::move(sink) : defaultSink();
    return old;
}
} // namespace Messages
