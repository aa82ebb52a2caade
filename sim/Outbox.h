#pragma once
// Answers waiting to go out on one link. Sent without blocking, so a peer that stops reading holds up
// neither the server loop nor anyone else; holds at most Capacity bytes and never part of a frame.
#include <cstddef>
#include <cstdint>
#include <vector>

class Outbox
{
public:
    static constexpr std::size_t Capacity = 64 * 1024;

    // False (and nothing queued) when the frame does not fit: the peer has stopped reading.
    bool push(const std::vector<std::uint8_t> &frame);
    // Sends what the link takes now; false on a link error.
    bool flush(int fd);
    bool empty() const { return bytes.empty(); }
    void clear() { bytes.clear(); }

private:
    std::vector<std::uint8_t> bytes;
};
