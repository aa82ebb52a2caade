#pragma once
// Collects what the program writes to its standard output (custom_print and friends) for the life of
// the object. Any thread may print; the lines may be read from the test thread at any time, and a
// thread may ask for its own lines (scenarios that run at once under one capture).
#include "catalogue/custom_print.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        install_stdout_writer([state = state](const QString &text) {
            std::lock_guard<std::mutex> hold(state->lock);
            state->lines.append(text);
            state->printers.push_back(std::this_thread::get_id());
        });
    }
    ~ConsoleCapture() { install_stdout_writer({}); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList lines() const
    {
        std::lock_guard<std::mutex> hold(state->lock);
        return state->lines;
    }
    // The lines so far, which are then forgotten.
    QStringList take()
    {
        std::lock_guard<std::mutex> hold(state->lock);
        QStringList out;
        out.swap(state->lines);
        state->printers.clear();
        return out;
    }
    void clear() { take(); }
    int count(const QString &fragment) const { return lines().filter(fragment).size(); }
    bool mentions(const QString &fragment) const { return count(fragment) > 0; }
    // Whether a printed piece ends with `text` (pieces carry a time stamp in front).
    bool printed(const QString &text) const
    {
        const QStringList all = lines();
        return std::any_of(all.cbegin(), all.cend(),
                           [&](const QString &line) { return line.endsWith(text); });
    }
    // The same for what the calling thread printed.
    bool printedHere(const QString &text) const
    {
        std::lock_guard<std::mutex> hold(state->lock);
        for (int i = 0; i < state->lines.size(); ++i)
            if (state->printers[std::size_t(i)] == std::this_thread::get_id() &&
                state->lines[i].endsWith(text))
                return true;
        return false;
    }

private:
    struct State
    {
        std::mutex lock;
        QStringList lines;
        std::vector<std::thread::id> printers; // who printed each line
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};
