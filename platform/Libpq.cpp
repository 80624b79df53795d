/*
 * Loads the PostgreSQL client library at run time and resolves each listed function into a Libpq
 * table.
 */
#include "Libpq.h"

#include "DbError.h"

#include <QLibrary>

#include <type_traits>

namespace {
Libpq found()
{
#ifdef Q_OS_WIN
    QLibrary library(QStringLiteral("libpq"));
#else
    QLibrary library(QStringLiteral("pq"), 5);
#endif
    if (!library.load())
        throw DbError(QStringLiteral("Не найдена библиотека клиента PostgreSQL libpq (в Debian — пакет libpq5, в Windows — "
                                     "libpq.dll из установки PostgreSQL в PATH): ") +
                          library.errorString(),
                      QStringLiteral("08001"));
    Libpq pq;
    const auto find = [&library](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        if (!function)
            throw DbError(QStringLiteral("В библиотеке PostgreSQL (libpq) нет функции %1.").arg(QLatin1String(name)),
                          QStringLiteral("08001"));
    };
#define TABEL_LIBPQ_FIND(name) find(pq.name, #name);
    // Expands to one find() per listed function, and each call casts the symbol to its member's
    // pointer type.
    TABEL_LIBPQ_FUNCTIONS(TABEL_LIBPQ_FIND)
#undef TABEL_LIBPQ_FIND
    return pq;
}
} // namespace

const Libpq &libpq()
{
    // Built once, by the first call; if found() throws, the static stays uninitialized and the
    // next call tries loading again.
    static const Libpq pq = found();
    return pq;
}
