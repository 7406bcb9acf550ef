#include "platform/bundles/loader_pool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <deque>
#include <exception>
#include <thread>
#include <vector>

namespace engine {

void LoaderJob::Run() {
    try {
        _work();
    } catch (const std::exception&) {
        // Out of memory, say: the job leaves no outcome, which its completion reads as a failure.
    }
    _work = nullptr;  // what the work captured goes here, on the thread that used it
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _done.store(true, std::memory_order_release);
    }
    _doneSignal.notify_all();
}

void LoaderJob::Wait() {
    std::unique_lock<std::mutex> lock(_mutex);
    _doneSignal.wait(lock, [this] { return _done.load(std::memory_order_acquire); });
}

namespace {

// Batch scheduling keeps a woken loader thread from taking the CPU of the thread that woke it
// (the main thread, mid-frame), and the raised nice value gives the frame the CPU first when
// they contend. Neither needs privileges; a refusal leaves the thread as it was.
void BelowTheMainThread() {
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            _queue.clear();  // nobody is left to read what they would make
        }
        _wake.notify_all();
        for (auto& t : _threads) t.join();
    }

    // Main thread. A thread that holds the queue's lock may have been put off the CPU while it
    // does: rather than wait for it mid-frame, the jobs stay in the hand-over list.
    void Submit(std::shared_ptr<LoaderJob> job) {
        _handOver.push_back(std::move(job));
        Flush(false);
    }

    void Flush(bool wait) {
        if (_handOver.empty()) return;
        std::unique_lock<std::mutex> lock(_mutex, std::defer_lock);
        if (wait)
            lock.lock();
        else if (!lock.try_lock())
            return;
        if (_threads.empty())
            for (int i = 0; i < LoaderPool::kThreads; ++i) _threads.emplace_back([this] { Serve(); });
        for (auto& job : _handOver) _queue.push_back(std::move(job));
        _handOver.clear();
        lock.unlock();
        _wake.notify_all();
    }

private:
    void Serve() {
        BelowTheMainThread();
        for (;;) {
            std::shared_ptr<LoaderJob> job;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
                if (_stopping) return;
                job = std::move(_queue.front());
                _queue.pop_front();
            }
            job->Run();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<LoaderJob>> _queue;
    std::vector<std::thread> _threads;
    bool _stopping = false;
    std::vector<std::shared_ptr<LoaderJob>> _handOver;  // main thread only
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void LoaderPool::Submit(std::shared_ptr<LoaderJob> job) { ThePool().Submit(std::move(job)); }

void LoaderPool::Flush(bool wait) { ThePool().Flush(wait); }

}  // namespace engine
