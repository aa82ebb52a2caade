#pragma once
// The machine's serial ports as Qt Serial Port finds them. The device name is the path that opens the
// port (e.g. /dev/ttyUSB0), or the short name (COM3) on Windows where the Modbus client adds the prefix
// itself. Stateless; any thread.
#include "SerialPortEnumerator.h"

class QtSerialPortEnumerator : public SerialPortEnumerator
{
public:
    SerialPortList ports() const override;
};
