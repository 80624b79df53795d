#include "Handler.h"

#include "DbError.h"
#include "Messages.h"

void showException(const std::exception &e)
{
    if (const auto *refusal = dynamic_cast<const Refusal *>(&e))
        Messages::error(refusal->text());
    else if (const auto *db = dynamic_cast<const DbError *>(&e))
        Messages::standardError(db->userText());
    else
        Messages::standardError(QString::fromUtf8(e.what()));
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
    try {
        step();
        return;
    } catch (const DbError &e) {
        what = e.cause() + QStringLiteral("\n\n") + e.message();
    } catch (const std::exception &e) {
        what = QString::fromUtf8(e.what());
    }
    if (!what.isEmpty())
        what[0] = what[0].toLower();
    Messages::error(QStringLiteral("Данные сохранены, но список не обновился: ") + what);
}
