#pragma once

#include <algorithm>
#include <functional>
#include <vector>

// What the benchmarks share: the median time of runs, and the program's
// connection to a data set on the benchmarks' cluster.

// The middle of the values (the upper one of an even count).
template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of `runs` runs of `work`, in milliseconds.
double medianMs(int runs, const std::function<void()> &work);
// Creates DataModule6 connected to `database` on `server` (a host or a socket folder).
void connectBench(const char *database, const char *server);
// Switches the change journal's triggers on the output, works and time-sheet
// tables: off while a benchmark writes its history, on and off to price the journal.
void setJournal(bool on);
