// Prints how long the program takes from its start to the first window a
// user can type into (the login box), next to a bare Qt dialog of the same
// shape (bench_bare_dialog): each a fresh process, timed from its launch to
// its window's first paint, the two taking turns, median of 15:
//   bench_startup <database> <server>
//   bench_startup --open <database> <server>   (one start; prints the clock at the first paint)
#include "Application.h"
#include "BenchSupport.h"
#include "Screens.h"
#include "Unit23.h"

#include <QEvent>
#include <QProcess>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Prints the clock when the watched window first paints, and ends the program.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            printf("%lld\n", nowNs());
            fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }
};

// The launch of `program` to its window's first paint, in ms.
double startupMs(const QString &program, const QStringList &args)
{
    QProcess p;
    const long long start = nowNs();
    p.start(program, args);
    p.waitForFinished(60000);
    const long long painted = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLongLong();
    return (painted - start) / 1e6;
}
} // namespace

const char *const kCompileDate = __DATE__;
const char *const kCompileTime = __TIME__;

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--open") == 0) {
        // The program's own start, up to the login box's first paint.
        Application app(argc, argv);
        const ProgramStart start({QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])},
                                 QString::fromLatin1(kCompileDate), QString::fromLatin1(kCompileTime));
        FirstPaint watch;
        Form23->installEventFilter(&watch);
        return app.exec();
    }
    if (argc < 3) {
        fprintf(stderr, "usage: bench_startup <database> <server>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    // The two take turns, so a slow moment of the machine falls on both.
    std::vector<double> bare, ours;
    for (int i = 0; i < 15; ++i) {
        bare.push_back(startupMs(folder + QStringLiteral("/bench_bare_dialog"), {}));
        ours.push_back(startupMs(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--open"), QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])}));
    }
    printf("start-up to the login box: %.1f ms; a bare dialog: %.1f ms; start-up / bare = %.2f (medians of 15)\n",
           median(ours), median(bare), median(ours) / median(bare));
    return 0;
}
