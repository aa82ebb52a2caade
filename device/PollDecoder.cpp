#include "PollDecoder.h"

#include "Client.h"
#include "Defines.h"
#include "Language.h"
#include "NumberText.h"
#include "custom_print.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace In = Reg::Input;

namespace {

// Record keys of the measured reals, with their first input register.
const QHash<QString, int> &measuredRegisters()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (const Reg::MeasuredReal &r : Reg::measuredReals)
            m.insert(QString::fromLatin1(r.key), r.reg);
        m.insert("NormalizedViscosity", In::NormalizedViscosity);
        m.insert("NormalizedThermalConductivity", In::NormalizedThermalConductivity);
        m.insert("Time constant", In::TimeConstant);
        m.insert("Transfer", In::Transfer);
        return m;
    }();
    return map;
}

// The device has no O2 or H2S reading; the record carries this for them.
constexpr qint64 AbsentReading = -1;

QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

PollDecoder::PollDecoder(Client &client, const Reg::Word *regs) : client(client), regs(regs) {}

QString PollDecoder::firmwareVersionText(Reg::Word reg68, Reg::Word reg29)
{
    const QString digits = QString::number(reg68);
    if (digits.size() < 3)
        return {};
    return QStringLiteral("v%1.%2.%3b%4")
        .arg(digits[0])
        .arg(digits[1])
        .arg(digits[2])
        .arg(Reg::firmwareBuild(reg29));
}

QString PollDecoder::serialNumberText(double serial)
{
    return QString::asprintf("%.0f", std::trunc(serial)).rightJustified(7, QLatin1Char('0'));
}

QString PollDecoder::statusText(Reg::Word word)
{
    return QStringLiteral("0b%1 - 0x%2")
        .arg(word, 16, 2, QLatin1Char('0'))
        .arg(QString::number(word, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString PollDecoder::sensorIdText(const Reg::Word *sixWords)
{
    QString text = QStringLiteral("0x");
    for (int i = 0; i < Reg::Input::SensorIdWords - 1; ++i)
        text += QString::number(sixWords[i], 16).rightJustified(4, QLatin1Char('0'));
    return text + QString::number(sixWords[Reg::Input::SensorIdWords - 1] >> 8, 16).rightJustified(2, '0');
}

QString PollDecoder::referenceText(double first, double second)
{
    return QStringLiteral("[%1:%2]").arg(NumberText::general6(first), NumberText::general6(second));
}

double PollDecoder::roundTo5(double value)
{
    if (!std::isfinite(value))
        return value;
    // Rounds the exact binary value to 5 decimals, then reads the text back.
    return QString::number(value, 'f', 5).toDouble();
}

double PollDecoder::finiteReal(int reg, const char *what) const
{
    const double v = real(reg);
    if (!std::isfinite(v))
        throw DecodeError(QStringLiteral("%1 at input register %2 is not a number: %3")
                              .arg(what)
                              .arg(reg)
                              .arg(NumberText::shortest(v))
                              .toStdString());
    return v;
}

qint64 PollDecoder::wholeNumber(int reg, const char *what) const
{
    const double v = std::trunc(finiteReal(reg, what));
    constexpr double limit = 9223372036854775807.0;
    if (v >= limit || v < -limit)
        throw DecodeError(QStringLiteral("%1 at input register %2 is out of range: %3")
                              .arg(what)
                              .arg(reg)
                              .arg(NumberText::shortest(v))
                              .toStdString());
    return static_cast<qint64>(v);
}

QString PollDecoder::listEntry(const char *const *keys, int size, int index, const char *what) const
{
    if (index < 0 || index >= size)
        throw DecodeError(QStringLiteral("unknown %1 code %2").arg(what).arg(index).toStdString());
    return QString::fromUtf8(keys[index]);
}

RecordPtr PollDecoder::measurements(bool validation) const
{
    RecordBuilder b;
    for (const QString &key : validation ? Defines::outputValuesVal : Defines::outputValues) {
        const auto reg = measuredRegisters().constFind(key);
        if (reg == measuredRegisters().constEnd())
            b.add(key, AbsentReading);
        else
            b.add(key, real(*reg));
    }
    return b.build();
}

RecordPtr PollDecoder::rawSensors() const
{
    RecordBuilder b;
    for (const Reg::RawField &f : Reg::rawFields) {
        if (f.isReal)
            b.add(QString::fromLatin1(f.key), real(f.reg));
        else
            b.add(QString::fromLatin1(f.key), word(f.reg));
    }
    return b.build();
}

void PollDecoder::decodeRawStep(RecordPtr &raw, qint64 &flag1, qint64 &flag2)
{
    // A failure here costs only the raw-sensor record of this poll, never the poll.
    try {
        flag1 = word(In::FlagWord1);
        flag2 = word(In::FlagWord2);
        client.board_serial.set(QString::number(Reg::inputUnsigned(regs, In::BoardSerial)));
        raw = rawSensors();
        if (!QString::number(regs[In::FirmwareNumber]).startsWith(QLatin1Char('3')))
            client.tcd_sensor_id.set(sensorIdText(regs + In::SensorIdOther));
    } catch (const std::exception &e) {
        custom_print(e);
        raw = std::make_shared<const Record>();
    }
}

PollDecoder::Result PollDecoder::run(bool validation)
{
    Result out;
    out.records.DataDict = measurements(validation);

    const QString time = twoDigits(word(In::Hour)) + ':' + twoDigits(word(In::Minute)) + ':'
                         + twoDigits(word(In::Second));
    const QString date = QString::number(word(In::Year)) + '.' + twoDigits(word(In::Month)) + '.'
                         + twoDigits(word(In::Day));

    const QString firmwareNumber = QString::number(regs[In::FirmwareNumber]);
    const QString version = firmwareVersionText(regs[In::FirmwareNumber], regs[In::FirmwareBuild]);
    const RecordValue firmware = version.isEmpty() ? RecordValue(qint64(0)) : RecordValue(version);
    if (firmwareNumber.startsWith(QLatin1Char('3')))
        client.tcd_sensor_id.set(sensorIdText(regs + In::SensorIdFirmware3));

    const QString serial = serialNumberText(finiteReal(In::SerialNumber, "serial number"));
    client.set_Onx_serial_number(serial);

    const QString address = QString::number(regs[In::ModbusAddress]);

    const int edition = Reg::hardwareEdition(regs[In::HardwareEdition]);
    client.language.setHardwareName(QString::fromLatin1(Reg::hardwareEditionKey(edition)));
    const QString editionName = client.hardwareEditionNames.value(edition - 1);

    out.passwordResult = regs[In::PasswordResult];
    client.set_Onx_password_result(out.passwordResult);

    const qint64 unitCode = word(In::Unit);
    const qint64 granularity = wholeNumber(In::AvgGranularity, "averaging granularity");
    const QString reference = referenceText(real(In::ReferenceFirst), real(In::ReferenceSecond));
    const QString status1 = statusText(regs[In::Status1]);
    const QString status2 = statusText(regs[In::Status2]);
    const qint64 available = word(In::AvailableModels);
    const qint64 additional = wholeNumber(In::AdditionalModels, "additional models");
    const QString correlative = client.translate(listEntry(Reg::correlativeModelKeys.data(),
                                                           int(Reg::correlativeModelKeys.size()),
                                                           regs[In::CorrelativeModel], "correlative model"));
    const QString mnModel = listEntry(Reg::mnModelTexts.data(), int(Reg::mnModelTexts.size()),
                                      regs[In::MNModel], "methane-number model");
    const qint64 viscosityId = word(In::ViscositySensorID);

    client.set_sensor_boosting(Reg::hasBit(regs[In::Status1], Reg::Bits::Boosting));
    client.CO2Zeroed = Reg::hasBit(regs[In::Status2], Reg::Bits::CO2Zeroed);
    client.CO2Spanned = Reg::hasBit(regs[In::Status2], Reg::Bits::CO2Spanned);
    client.CH4Zeroed = Reg::hasBit(regs[In::CH4Flags], Reg::Bits::CH4Zeroed);
    client.CH4Spanned = Reg::hasBit(regs[In::CH4Flags], Reg::Bits::CH4Spanned);

    const double equivalent4 = roundTo5(real(In::Equivalent4mA));
    const double equivalent20 = roundTo5(real(In::Equivalent20mA));
    const qint64 dac4 = word(In::DAC4mA);
    const qint64 dac20 = word(In::DAC20mA);
    // Code 0 names the last entry of the code list.
    const int analogCode = regs[In::AnalogOutputParameter];
    const int analogIndex = analogCode == 0 ? Reg::AnalogParameterLast - 1 : analogCode - 1;
    const QString analogOutput = client.translate(listEntry(Reg::analogParameterKeys.data(),
                                                            int(Reg::analogParameterKeys.size()), analogIndex,
                                                            "analog output parameter"));
    const auto movingAverage = [&](int reg) {
        return client.translate(listEntry(Reg::movingAverageKeys.data(), int(Reg::movingAverageKeys.size()),
                                          regs[reg], "moving-average state"));
    };
    const QString modbusAverage = movingAverage(In::ModbusMovingAverage);
    const qint64 modbusAverageCount = word(In::ModbusMovingAverageCount);
    const QString analogAverage = movingAverage(In::AnalogMovingAverage);
    const qint64 analogAverageCount = word(In::AnalogMovingAverageCount);

    qint64 flag1 = 0;
    qint64 flag2 = 0;
    decodeRawStep(out.records.VELRawDict, flag1, flag2);

    out.records.ParamDict = RecordBuilder()
                                .add("ReferenceConditions", reference)
                                .add("ViscositySensorID", viscosityId)
                                .add("TCDSensorID", client.get_TCD_sensor_id())
                                .add("Status1Register", status1)
                                .add("Status2Register", status2)
                                .add("VeldrinOnxTime", time)
                                .add("VeldrinOnxDate", date)
                                .add("4mAEquivalent", equivalent4)
                                .add("20mAEquivalent", equivalent20)
                                .add("4mACalibrationCounter", dac4)
                                .add("20mACalibrationCounter", dac20)
                                .add("4-20mAOutputParameter", analogOutput)
                                .add("ModbusMovingAverage", modbusAverage)
                                .add("ModbusMovingAverageCount", modbusAverageCount)
                                .add("4-20mAMovingAverage", analogAverage)
                                .add("4-20mAMovingAverageCount", analogAverageCount)
                                .add("CorrelativeModel", correlative)
                                .add("Unit", unitCode)
                                .add("FirmwareVersion", firmware)
                                .add("VeldrinOnxSerialNumber", serial)
                                .add("OnxBoardSerial", client.get_board_serial())
                                .add("VeldrinOnxModbusAddress", address)
                                .add("VeldrinOnxHardwareModel", editionName)
                                .add("MNModel", mnModel)
                                .build();

    out.settings = {time,          date,          correlative,  reference,      unitCode,
                    address,       modbusAverage, modbusAverageCount, analogAverage, analogAverageCount,
                    analogOutput,  equivalent4,   equivalent20, dac4,           dac20,
                    available,     additional,    granularity,  mnModel,        serial,
                    firmwareNumber, flag1,        flag2};
    return out;
}
