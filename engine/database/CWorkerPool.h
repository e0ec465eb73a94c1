// A few worker threads that run queued tasks in the order they were given.
// The caller waits for what it needs with Wait and a condition of its own,
// which the tasks make true before they return.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    // Starts up to nThreads workers; fewer when the system gives no more
    // threads (GetThreadCount says how many run; with none, Submit runs the
    // task at once on the calling thread).
    explicit CWorkerPool(int nThreads);
    // Drops the tasks not yet started and waits for the running ones.
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    int GetThreadCount() const { return static_cast<int>(m_threads.size()); }
    void Submit(std::function<void()> task);
    // Blocks until ready() holds; ready is asked again after every task.
    // While it waits, the calling thread runs queued tasks itself.
    void Wait(const std::function<bool()>& ready);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_bStop = false;
};
