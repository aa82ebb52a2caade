#pragma once
// Collects what the program writes to its standard output (custom_print and friends) for the life of
// the object. Any thread may print; lines() may be read from the test thread at any time.
#include "custom_print.h"

#include <QStringList>

#include <memory>
#include <mutex>

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        install_stdout_writer([state = state](const QString &text) {
            std::lock_guard<std::mutex> hold(state->lock);
            state->lines.append(text);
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
    int count(const QString &fragment) const { return lines().filter(fragment).size(); }
    bool mentions(const QString &fragment) const { return count(fragment) > 0; }
    void clear()
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->lines.clear();
    }

private:
    struct State
    {
        std::mutex lock;
        QStringList lines;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};
