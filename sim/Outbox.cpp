/*
 * Queues whole frames up to Capacity and writes them out without blocking, keeping any unsent tail
 * for the next flush.
 */
#include "Outbox.h"

#include <cerrno>
#include <unistd.h>

bool Outbox::push(const std::vector<std::uint8_t> &frame)
{
    if (bytes.size() + frame.size() > Capacity)
        return false;
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return true;
}

bool Outbox::flush(int fd)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::write(fd, bytes.data(), bytes.size()); // SIGPIPE is ignored by main()
        // Would-block and interrupted writes are not errors: the rest waits.
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        bytes.erase(bytes.begin(), bytes.begin() + sent);
    }
    return true;
}
