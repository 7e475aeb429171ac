#include "write_batcher.h"

#include <vector>

namespace tillwise {

namespace {

// Enough to share one disk wait among every till of a busy shop; small enough that one batch
// never keeps its first action waiting long.
constexpr size_t kMaxBatch = 64;

} // namespace

WriteBatcher::WriteBatcher(const std::string &path) : m_db(path)
{
    m_thread = std::thread([this] { loop(); });
}

WriteBatcher::~WriteBatcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_all();
    m_thread.join();
}

void WriteBatcher::run(const std::function<void(Database &)> &action)
{
    Job job;
    job.action = &action;
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        throw DbError(DbError::Kind::Busy, "the server is stopping");
    m_jobs.push_back(&job);
    m_queued.notify_one();
    m_finished.wait(lock, [&] { return job.done; });
    if (job.error)
        std::rethrow_exception(job.error);
}

void WriteBatcher::loop()
{
    for (;;) {
        std::vector<Job *> batch;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [&] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty())
                return;
            while (!m_jobs.empty() && batch.size() < kMaxBatch) {
                batch.push_back(m_jobs.front());
                m_jobs.pop_front();
            }
        }
        std::exception_ptr failed;
        try {
            Transaction all(m_db);
            for (Job *job : batch) {
                // A fault like a full disk makes SQLite roll back the whole transaction; the
                // actions left must not run outside it.
                if (!m_db.inTransaction()) {
                    job->error = std::make_exception_ptr(
                        DbError(DbError::Kind::Other,
                                "the change was rolled back with the rest of its batch"));
                    continue;
                }
                try {
                    Transaction one(m_db); // a savepoint: a failure undoes this action only
                    (*job->action)(m_db);
                    one.commit();
                } catch (...) {
                    job->error = std::current_exception();
                }
            }
            all.commit();
        } catch (...) {
            failed = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            for (Job *job : batch) {
                if (failed)
                    job->error = failed;
                job->done = true;
            }
        }
        m_finished.notify_all();
    }
}

} // namespace tillwise
