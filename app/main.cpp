/*
 * Starts the windowed program. When the first argument is --version, --help or -h, it prints on
 * the terminal and returns 0 with no window or connection. Otherwise ProgramStart runs the login
 * and the connection inside the event loop.
 */
#include "Application.h"
#include "Screens.h"
#include "Startup.h"

#include <cstdio>

extern const char *const kCompileDate;
extern const char *const kCompileTime;

namespace {
// --help and --version answer on the terminal, before any connection.
bool answersOnTheTerminal(int argc, char **argv, int *code)
{
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (first == "--version") {
        const BuildStamp stamp = ParseBuildStamp(QString::fromLatin1(kCompileDate), QString::fromLatin1(kCompileTime));
        printf("%s\n", qPrintable(VersionText(QStringLiteral(TABEL_VERSION), stamp)));
        *code = 0;
        return true;
    }
    if (first == "--help" || first == "-h") {
        printf("%s", qPrintable(UsageText()));
        *code = 0;
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    int code = 0;
    if (answersOnTheTerminal(argc, argv, &code))
        return code;
    Application app(argc, argv);
    // The program name is dropped so that the database and server are the first two words. start
    // lives until exec returns, and its destructor then deletes the windows.
    const ProgramStart start(app.arguments().mid(1), QString::fromLatin1(kCompileDate), QString::fromLatin1(kCompileTime));
    return app.exec();
}
