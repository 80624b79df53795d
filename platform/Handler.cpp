/*
 * Turns exceptions from event handlers and post-commit steps into messages, choosing the text by
 * the exception's type.
 */
#include "Handler.h"

#include "DbError.h"
#include "Messages.h"

void showException(const std::exception &e)
{
    // Refusal is tested first, so its own text becomes the whole message.
    if (const auto *refusal = dynamic_cast<const Refusal *>(&e))
        Messages::error(refusal->text());
    else if (const auto *db = dynamic_cast<const DbError *>(&e))
        Messages::standardError(db->russianText(), db->message());
    else
        Messages::standardError(QStringLiteral("Ошибка в программе: команда не выполнена."), QString::fromUtf8(e.what()));
}

void runHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        showException(e);
    } catch (...) {
        Messages::standardError(QStringLiteral("Непредвиденная ошибка."));
    }
}

void afterCommit(const std::function<void()> &step)
{
    QString what;
    QString details;
    try {
        step();
        return;
    } catch (const DbError &e) {
        what = e.cause();
        details = e.message();
    } catch (const std::exception &e) {
        what = QStringLiteral("ошибка в программе.");
        details = QString::fromUtf8(e.what());
    }
    // The cause's first letter is lowercased so it continues the fixed sentence after the colon;
    // an exception not derived from std::exception is not caught here.
    if (!what.isEmpty())
        what[0] = what[0].toLower();
    Messages::error(QStringLiteral("Данные сохранены, но список не обновился: ") + what, QStringLiteral("Ошибка"), details);
}
