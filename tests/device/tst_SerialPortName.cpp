// The serial port name handed to libmodbus: Windows COM ports in the device-namespace form, which COM10
// and above need; everything else as given.
#include "device/SerialPortName.h"

#include <QtTest>

class TestSerialPortName : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a port text, whether Windows naming applies, and the device string expected
    // back; in these C++ literals "\\\\.\\COM10" is the text \\.\COM10. Only "COM" followed by
    // nothing but digits, in any letter case, gains the prefix. A name already prefixed, one with
    // no number, one with a trailing letter or one with a leading space is returned unchanged.
    // Under POSIX naming even COM10 stays as it is.
    void name_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM10") << "COM10" << true << "\\\\.\\COM10";
        QTest::newRow("COM256") << "COM256" << true << "\\\\.\\COM256";
        QTest::newRow("COM3 takes the same form") << "COM3" << true << "\\\\.\\COM3";
        QTest::newRow("lower case") << "com12" << true << "\\\\.\\com12";
        QTest::newRow("already in the namespace") << "\\\\.\\COM12" << true << "\\\\.\\COM12";
        QTest::newRow("no number") << "COM" << true << "COM";
        QTest::newRow("not a COM port") << "COM1x" << true << "COM1x";
        QTest::newRow("space around") << " COM10" << true << " COM10";
        QTest::newRow("POSIX device") << "/dev/ttyUSB0" << false << "/dev/ttyUSB0";
        QTest::newRow("COM name elsewhere") << "COM10" << false << "COM10";
    }
    void name()
    {
        QFETCH(QString, port);
        QFETCH(bool, windows);
        QFETCH(QString, device);
        // The boolean column picks the naming rule, so the same port text can be checked under
        // both.
        QCOMPARE(modbus_serial_device(port, windows ? PortNaming::Windows : PortNaming::Posix), device);
    }
};

QTEST_GUILESS_MAIN(TestSerialPortName)
#include "tst_SerialPortName.moc"
