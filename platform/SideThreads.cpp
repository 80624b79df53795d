/*
 * Runs jobs on a process-wide pool of threads that grows on demand and shrinks only in stop. start
 * queues each job as a packaged_task under one mutex, then wakes an idle thread or adds one. stop
 * lets every queued job finish, joins all threads and clears ending_ so that later starts work
 * again.
 */
#include "SideThreads.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
class Kept {
public:
    ~Kept() { stop(); }

    std::future<void> start(std::function<void()> job)
    {
        std::packaged_task<void()> task(std::move(job));
        std::future<void> done = task.get_future();
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(task));
        // Adds a thread only when queued plus running jobs exceed the threads. With 2 threads both
        // busy, 1 + 2 > 2 adds a third. With one idle, 1 + 1 is not more than 2, so the idle one
        // is woken instead.
        if (jobs_.size() + busy_ > threads_.size())
            threads_.emplace_back([this] { work(); });
        else
            changed_.notify_one();
        return done;
    }

    void stop()
    {
        std::vector<std::thread> ending;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
            // The threads are taken out under the lock but joined outside it, since each worker
            // needs the mutex to finish.
            ending.swap(threads_);
            changed_.notify_all();
        }
        // Joined, not only finished: a thread's own fonts are let go by then.
        for (std::thread &t : ending)
            t.join();
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = false;
    }

private:
    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !jobs_.empty() || ending_; });
            // A thread ends only once the queue is empty, so jobs queued before stop still run.
            if (jobs_.empty())
                return;
            std::packaged_task<void()> task = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
            lock.unlock();
            task();
            lock.lock();
            --busy_;
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::packaged_task<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t busy_ = 0;
    bool ending_ = false;
};

Kept &kept()
{
    static Kept threads;
    return threads;
}
} // namespace

std::future<void> SideThreads::start(std::function<void()> job)
{
    return kept().start(std::move(job));
}

void SideThreads::stop()
{
    kept().stop();
}
