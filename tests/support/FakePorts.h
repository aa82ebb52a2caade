#pragma once
// A serial-port list that the test sets; safe to read from the watcher's thread.
#include "connection/SerialPortEnumerator.h"

#include <mutex>

class FakePorts : public SerialPortEnumerator
{
public:
    explicit FakePorts(SerialPortList initial = {}) : list(std::move(initial)) {}

    SerialPortList ports() const override
    {
        std::lock_guard<std::mutex> hold(lock);
        return list;
    }
    void set(SerialPortList ports)
    {
        std::lock_guard<std::mutex> hold(lock);
        list = std::move(ports);
    }

private:
    mutable std::mutex lock;
    SerialPortList list;
};
