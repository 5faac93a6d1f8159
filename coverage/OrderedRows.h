#pragma once
// Rows of picture blocks computed ahead on worker threads and taken in order
// by the window thread, which records and paints them. The cartesian
// coverage engines (combined, interference) share it: each worker has a
// workspace of its own (profile and propagation record), and every row is
// computed from its index alone, so what the window thread receives, and
// therefore the picture, does not depend on the number of threads.
//
// With one workspace no thread is started: each row is computed on the
// calling thread when it is taken.
#include "vltdlx32/VectorState.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace coverage {

// Worker threads for the blocks of the cartesian plots; 0 (the default)
// uses every core the process may run on.
void SetCoverageThreadCount(int threads);
int CoverageThreadCount();
// The number of workers a plot starts: the setting, else every core (>= 1).
int CoverageWorkerCount();

template <class Row, class Workspace>
class OrderedRows {
public:
    using Compute = std::function<Row(int row, Workspace& workspace)>;

    // Rows 0..rows-1, one worker per workspace (none for a single one).
    OrderedRows(int rows, std::vector<Workspace>& workspaces, Compute compute)
        : m_rows(rows), m_compute(std::move(compute)), m_workspaces(workspaces), m_results(std::size_t(rows > 0 ? rows : 0)),
          m_ready(std::size_t(rows > 0 ? rows : 0), false) {
        // The loop over the rows starts here, clean of whatever the window
        // thread did before (vltdlx32/VectorState.h).
        vltdlx32::ClearUpperVectors();
        if (m_workspaces.size() <= 1) return;
        for (std::size_t t = 0; t < m_workspaces.size(); ++t) m_threads.emplace_back([this, t] { work(t); });
    }
    ~OrderedRows() { stop(); }
    OrderedRows(const OrderedRows&) = delete;
    OrderedRows& operator=(const OrderedRows&) = delete;

    // Row r; rows are taken in ascending order (rows may be skipped). A
    // worker's failure is thrown here.
    Row take(int r) {
        // The calling thread painted the last row and then yielded through
        // task control, which cleared the state: what it does with this one
        // (recording, combining levels) starts clean.
        vltdlx32::ExpectUpperVectorsClear("a row the window thread takes");
        if (m_threads.empty()) return m_compute(r, m_workspaces.front());
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready[std::size_t(r)] || m_failure; });
        if (m_failure) std::rethrow_exception(m_failure);
        m_ready[std::size_t(r)] = false;
        return std::move(m_results[std::size_t(r)]);
    }
    // Waits for the workers; rows not yet taken are dropped. After a stop
    // the workspaces belong to the caller again.
    void stop() {
        m_cancel = true;
        for (std::thread& t : m_threads) t.join();
        m_threads.clear();
    }

private:
    void work(std::size_t t) {
        // A new thread inherits the vector state of the one that started it
        // (vltdlx32/VectorState.h says why it is cleared).
        vltdlx32::ClearUpperVectors();
        Workspace& workspace = m_workspaces[t];
        for (;;) {
            const int r = m_next.fetch_add(1);
            if (r >= m_rows || m_cancel) return;
            vltdlx32::ExpectUpperVectorsClear("a row of a cartesian coverage worker");
            try {
                Row row = m_compute(r, workspace);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_results[std::size_t(r)] = std::move(row);
                m_ready[std::size_t(r)] = true;
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_failure) m_failure = std::current_exception();
                m_cancel = true;
            }
            m_changed.notify_all();
        }
    }

    int m_rows;
    Compute m_compute;
    std::vector<Workspace>& m_workspaces;
    std::vector<Row> m_results;
    std::vector<bool> m_ready;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_cancel{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::exception_ptr m_failure;
};

} // namespace coverage
