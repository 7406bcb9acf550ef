#include "bundles/loader_pool.h"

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

    void Submit(std::shared_ptr<LoaderJob> job) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_threads.empty()) {
                for (int i = 0; i < LoaderPool::kThreads; ++i) _threads.emplace_back([this] { Serve(); });
            }
            _queue.push_back(std::move(job));
        }
        _wake.notify_one();
    }

private:
    void Serve() {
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
};

}  // namespace

void LoaderPool::Submit(std::shared_ptr<LoaderJob> job) {
    static Pool pool;
    pool.Submit(std::move(job));
}

}  // namespace engine
