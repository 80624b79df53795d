#include "Handler.h"

#include "DbError.h"
#include "Messages.h"

void showException(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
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
