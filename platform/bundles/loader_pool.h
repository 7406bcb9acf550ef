// The loader's threads: a small fixed pool that runs the parts of asynchronous loads that touch
// no engine object (reading and checking a bundle file, parsing an asset's fields, decoding a
// picture), so that a frame never waits for them. Jobs start in the order they were handed in.
// The threads run below the main thread's priority, and the main thread never waits for their
// lock: a job it cannot hand over at once waits in its own list for the next Submit or Flush.
// A job owns what it works on, logs nothing and throws nothing: it leaves its outcome in its
// own data for the main thread to read once IsDone says so.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

class LoaderJob {
public:
    explicit LoaderJob(std::function<void()> work) : _work(std::move(work)) {}

    // True once the work has run; what it wrote is then visible to the caller. Any thread.
    bool IsDone() const { return _done.load(std::memory_order_acquire); }
    // Blocks until the work has run.
    void Wait();
    // Runs the work once and marks the job done; the pool's threads call it.
    void Run();

private:
    std::function<void()> _work;
    std::atomic<bool> _done{false};
    std::mutex _mutex;
    std::condition_variable _doneSignal;
};

class LoaderPool {
public:
    static constexpr int kThreads = 2;

    // Main thread: queues the job. The threads start with the first job and are joined at
    // process exit.
    static void Submit(std::shared_ptr<LoaderJob> job);
    // Main thread: hands over the jobs that Submit had to keep; with `wait`, waits for the
    // threads' lock to do so, else tries once.
    static void Flush(bool wait);
};

}  // namespace engine
