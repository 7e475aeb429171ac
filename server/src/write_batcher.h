#pragma once

#include "sqlite_database.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tillwise {

/// Group commit for SQLite. With durable commits each transaction waits for the disk, so changes
/// that arrive together are run one after another on one connection, each in its own savepoint, and
/// committed together: one wait for the disk serves them all, and none is answered before its
/// commit is on disk.
class WriteBatcher
{
public:
    explicit WriteBatcher(const std::string &path);
    ~WriteBatcher();
    WriteBatcher(const WriteBatcher &) = delete;
    WriteBatcher &operator=(const WriteBatcher &) = delete;

    /// Runs `action` on the writer's connection and returns once its changes are committed. An
    /// exception from `action` undoes only its own changes and is rethrown here; a failed
    /// commit is thrown to every action of the batch.
    void run(const std::function<void(Database &)> &action);

private:
    struct Job
    {
        const std::function<void(Database &)> *action = nullptr;
        std::exception_ptr error;
        bool done = false;
    };
    void loop();

    SqliteDatabase m_db;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_finished;
    std::deque<Job *> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tillwise
