#pragma once
// The CRC-16 of Modbus RTU frames, shared by the client's frame exchange and the simulator.
#include <cstdint>

namespace ModbusCrc {

// `crc` carries on from earlier bytes. Over a frame with its CRC appended it comes to 0.
std::uint16_t crc16(const std::uint8_t *data, int length, std::uint16_t crc = 0xFFFF);

} // namespace ModbusCrc
