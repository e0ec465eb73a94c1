#include "engine/database/CWorkerPool.h"

#include <system_error>

CWorkerPool::CWorkerPool(int nThreads)
{
    for (int i = 0; i < nThreads; ++i) {
        try {
            m_threads.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

CWorkerPool::~CWorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_tasks.clear();
    }
    m_work.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void CWorkerPool::Submit(std::function<void()> task)
{
    if (m_threads.empty()) {
        task();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_work.notify_one();
}

void CWorkerPool::Wait(const std::function<bool()>& ready)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!ready()) {
        if (m_tasks.empty()) {
            m_done.wait(lock);
            continue;
        }
        // Rather than sit idle (the workers may have no processor to run
        // on), the waiting thread takes the oldest task not yet started.
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        lock.lock();
        m_done.notify_all();
    }
}

void CWorkerPool::Run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [this] { return m_bStop || !m_tasks.empty(); });
            if (m_bStop)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        {
            // Taking the lock orders the task's results before the waiter's
            // next look at its condition.
            std::lock_guard<std::mutex> lock(m_mutex);
        }
        m_done.notify_all();
    }
}
