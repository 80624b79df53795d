/*
 * Times benchmark work by repeating it and taking the median in milliseconds, and prepares the
 * shared data module for benchmarks. connectBench must run first, because setJournal issues its
 * trigger statements through the DataModule6 it creates.
 */
#include "BenchSupport.h"

#include "Unit6.h"

#include <QElapsedTimer>

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        // Dividing nanoseconds by 1e6 keeps fractions of a millisecond: 1500000 ns becomes 1.5.
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

void connectBench(const char *database, const char *server)
{
    DataModule6 = new TDataModule6;
    DataModule6->ADO_DB.setConnectionString(QStringLiteral("DATABASE=%1;SERVER=%2;PORT=5432;UID=sys;PWD=qmtvrok;")
                                                .arg(QString::fromLocal8Bit(database), QString::fromLocal8Bit(server)));
    DataModule6->ADO_DB.open();
}

void setJournal(bool on)
{
    // One statement per table, each switching only user triggers.
    for (const char *table : {"smena", "fatigue", "h_tabel"})
        DataModule6->Run(QStringLiteral("alter table accounts_dep.%1 %2 trigger user")
                             .arg(QString::fromLatin1(table), on ? QStringLiteral("enable") : QStringLiteral("disable")));
}
