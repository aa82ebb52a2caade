#pragma once
// The name under which libmodbus opens a serial port. libmodbus hands the name to the system as given;
// Windows opens COM10 and above only through its device namespace ("\\.\COM10"), a form that serves
// every COM port, so there each plain COM name gets it. Other systems take the device path unchanged.
#include <QString>

enum class PortNaming
{
    Posix,
    Windows
};

#ifdef _WIN32
constexpr PortNaming HostPortNaming = PortNaming::Windows;
#else
constexpr PortNaming HostPortNaming = PortNaming::Posix;
#endif

QString modbus_serial_device(const QString &port, PortNaming naming = HostPortNaming);
