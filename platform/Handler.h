#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>

// A command refused for a reason the user can mend (a day over 24 hours, a
// file that cannot be written): its text is the whole message, in Russian.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

// Shows what a caught exception says: a refusal in the error box, a database
// error in the standard box as its Russian explanation and the server's text.
void showException(const std::exception &e);

// Runs what follows a command that has committed, such as re-reading a list.
// A failure there is shown as what it is, "Данные сохранены, но список не
// обновился: …", never as if the command had not run.
void afterCommit(const std::function<void()> &step);

// Runs an event handler; whatever it throws is shown here, where it ran, and
// the screen stays as it was. Qt must never see an exception leave a slot.
void runHandler(const std::function<void()> &handler);

namespace detail {
template <class Receiver, class Method, class... Args>
void invokeHandler(Receiver *receiver, const Method &method, Args &&...args)
{
    if constexpr (!std::is_member_function_pointer_v<Method>) {
        if constexpr (std::is_invocable_v<Method, Args...>)
            method(std::forward<Args>(args)...);
        else
            method();
    } else if constexpr (std::is_invocable_v<Method, Receiver *, Args...>) {
        (receiver->*method)(std::forward<Args>(args)...);
    } else {
        (receiver->*method)();
    }
}
} // namespace detail

// connect() for event handlers: `method` is a member of `receiver` or a
// functor; the signal's arguments are passed when the handler takes them.
template <class Sender, class Signal, class Receiver, class Method>
QMetaObject::Connection handle(Sender *sender, Signal signal, Receiver *receiver, Method method,
                               Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, receiver,
        [receiver, method](auto &&...args) {
            runHandler([&] { detail::invokeHandler(receiver, method, std::forward<decltype(args)>(args)...); });
        },
        type);
}
