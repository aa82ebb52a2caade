#pragma once
// Test helper: a plain libmodbus client (unit 18, 0.35 s time-outs by default) and the recovery that a
// real client needs after an error (TCP: reconnect; RTU: flush once stray bytes had time to arrive).
#include <QString>
#include <cstdint>
#include <modbus.h>
#include <optional>
#include <vector>

class ModbusTestClient
{
public:
    using Words = std::vector<std::uint16_t>;

    static ModbusTestClient tcp(int port);
    static ModbusTestClient rtu(const QString &device);
    ModbusTestClient(ModbusTestClient &&other) noexcept;
    ~ModbusTestClient();
    ModbusTestClient(const ModbusTestClient &) = delete;
    ModbusTestClient &operator=(const ModbusTestClient &) = delete;

    bool isOpen() const { return open; }
    void setUnit(int unit);
    void setTimeoutMs(int ms);

    std::optional<Words> readInputs(int start, int count);
    std::optional<Words> readHolding(int start, int count);
    bool write(int start, const Words &words);
    // errno of the last failed call
    int lastError() const { return error; }
    // Call after an error other than an exception answer; `lateMs` is how long stray bytes may take.
    void recover(int lateMs = 0);

private:
    explicit ModbusTestClient(modbus_t *ctx, bool isRtu);
    void failed();

    modbus_t *ctx;
    bool isRtu;
    bool open = false;
    int timeoutMs = 350;
    int error = 0;
};
