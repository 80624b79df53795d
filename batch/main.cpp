#include "Application.h"
#include "Batch.h"

#include <QTextStream>
#include <csignal>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {
// The job's output is its own messages; the toolkit's chatter stays out of it.
void quietToolkit(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietToolkit);
#ifdef SIGXFSZ
    // A file that outgrows its size limit fails its write, which is reported,
    // instead of ending the job without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // A scheduled job has no display; nothing here is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunBatch(app.arguments().mid(1), out, err, isatty(fileno(stderr)));
}
