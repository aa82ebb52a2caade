#pragma once
// Turns the 200 input registers of one complete poll into the measurement, parameter and raw-sensor
// records and the settings snapshot. Publishes the client's per-poll state (sensor identifier, serial
// number, hardware name, password result, boosting and calibration flags, board serial) as it goes,
// in decode order, so values decoded before a failure stay published. Throws DecodeError for register
// values it cannot use. Polling thread, after the poll's reads and off the bus lock.
#include "Records.h"
#include "SettingsList.h"
#include "registers/RegisterMap.h"

#include <QString>

#include <stdexcept>

class Client;

class DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PollDecoder
{
public:
    struct Result
    {
        Records records;
        SettingsList settings; // only when this poll takes the snapshot
        int passwordResult = 0;
    };

    // `regs` holds input registers 0 to 199.
    PollDecoder(Client &client, const Reg::Word *regs);
    Result run(bool validation);

    // Text forms, also used by tests.
    static QString firmwareVersionText(Reg::Word reg68, Reg::Word reg29); // empty: version 0
    static QString serialNumberText(double serial);
    static QString statusText(Reg::Word word);
    static QString sensorIdText(const Reg::Word *sixWords);
    static QString referenceText(double first, double second);

private:
    double real(int reg) const { return Reg::inputReal(regs, reg); }
    qint64 word(int reg) const { return regs[reg]; }
    double finiteReal(int reg, const char *what) const;
    qint64 wholeNumber(int reg, const char *what) const;
    QString listEntry(const char *const *keys, int size, int index, const char *what) const;

    RecordPtr measurements(bool validation) const;
    RecordPtr rawSensors() const;
    void decodeRawStep(RecordPtr &raw, qint64 &flag1, qint64 &flag2);

    Client &client;
    const Reg::Word *regs;
    bool firmwareMajor3 = false;
};
