#pragma once

#include <functional>
#include <future>

// Work beside the caller (a report laid out while its pages are drawn or
// shown) runs on threads kept while the program runs: a thread loads its own
// fonts the first time it measures a text, several milliseconds that a thread
// made for each report would pay every time. A thread is added when every
// kept one is busy, so one job never waits for another.
namespace SideThreads {
// Starts `job` beside the caller; the future is ready once it has ended.
std::future<void> start(std::function<void()> job);
// Ends the kept threads once their jobs are done. The application calls it
// while the fonts those threads hold can still be let go.
void stop();
} // namespace SideThreads
