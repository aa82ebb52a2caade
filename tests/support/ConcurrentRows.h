#pragma once
// Test helper: the rows of a data table run at once, each in a thread of its own, for scenarios that
// spend their time waiting on real time. Each row's fixture is set up in the test thread (processes
// belong to the thread that starts them), its scenario runs in its own thread and stops at the first
// check that fails (`rowCheck`, since QTest's macros are for the test thread only), and the test thread
// takes each row's outcome when QTest comes to that row, and drops the row's fixture there.
#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Thrown by rowCheck in a row's thread; the row's outcome.
struct RowCheckFailed
{
    QString what;
};

inline void rowCheck(bool ok, const QString &what)
{
    if (!ok)
        throw RowCheckFailed{what};
}

template <typename Fixture> class ConcurrentRows
{
public:
    ConcurrentRows() = default;
    ~ConcurrentRows() { joinAll(); }
    ConcurrentRows(const ConcurrentRows &) = delete;
    ConcurrentRows &operator=(const ConcurrentRows &) = delete;

    bool started() const { return !rows.empty(); }

    // The next row: `scenario` runs on `fixture` in a new thread. A null fixture stands for one whose
    // set-up failed as `setUpFailure` says; that is then the row's outcome.
    void add(std::unique_ptr<Fixture> fixture, std::function<void(Fixture &)> scenario,
             const QString &setUpFailure = {})
    {
        auto row = std::make_unique<Row>();
        row->fixture = std::move(fixture);
        row->failure = setUpFailure;
        if (row->fixture) {
            Row *r = row.get();
            r->worker = std::thread([r, run = std::move(scenario)] {
                try {
                    run(*r->fixture);
                } catch (const RowCheckFailed &failed) {
                    r->failure = failed.what;
                }
            });
        }
        rows.push_back(std::move(row));
    }

    // Waits for row `index` (in the order of add) and returns the check it failed, or an empty text.
    QString outcome(int index)
    {
        Row &row = *rows.at(std::size_t(index));
        if (row.worker.joinable())
            row.worker.join();
        row.fixture.reset();
        return row.failure;
    }

    // Waits for every row; a table run only in part leaves rows nobody asked for.
    void joinAll()
    {
        for (auto &row : rows)
            if (row->worker.joinable())
                row->worker.join();
    }

private:
    struct Row
    {
        std::unique_ptr<Fixture> fixture;
        std::thread worker;
        QString failure;
    };
    std::vector<std::unique_ptr<Row>> rows;
};
