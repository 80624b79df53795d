#pragma once

#include <functional>

// What the benchmarks share: the median time of runs, and the program's
// connection to a data set on the benchmarks' cluster.

// The median of `runs` runs of `work`, in milliseconds.
double medianMs(int runs, const std::function<void()> &work);
// Creates DataModule6 connected to `database` on `server` (a host or a socket folder).
void connectBench(const char *database, const char *server);
