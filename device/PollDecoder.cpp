/*
 * Decodes one poll's register array into records and client state. run builds the measurement
 * record from per-key register layouts, turns time, date, firmware, serial, status words and list
 * codes into text, publishes per-poll values on the shared client, then builds the parameter
 * record and, when allowed, the settings snapshot. The static text helpers work only on the words
 * or numbers passed in. The checked readers turn non-finite reals, out-of-range whole numbers and
 * unknown list codes into DecodeError, which ends run. Raw-sensor decoding catches its own errors,
 * so a failure there empties only that record.
 */
#include "PollDecoder.h"

#include "registers/ParameterRecord.h"

#include "Client.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "text/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace In = Reg::Input;

namespace {

// The measurement record's layout: each key with its first input register, or Reg::NoRegister for a
// reading the device does not have. Built once; the decode then only copies shared key texts.
using Layout = std::vector<std::pair<QString, int>>;

// Looks up each key's register once, keeping the key list's order, which becomes the measurement
// record's entry order; the lookup result is dereferenced unchecked, so every listed key must be
// known to Reg::measuredValue.
Layout measurementLayout(const QStringList &keys)
{
    Layout layout;
    for (const QString &key : keys)
        layout.emplace_back(key, Reg::measuredValue(key)->reg);
    return layout;
}

const Layout &rawLayout()
{
    // Built on the first call as a function-local static, whose initialisation the language makes
    // thread-safe; entries follow Reg::rawFields, and rawSensors relies on that to pair layout[i]
    // with rawFields[i].
    static const Layout layout = [] {
        Layout l;
        for (const Reg::RawField &f : Reg::rawFields)
            l.emplace_back(QString::fromLatin1(f.key), f.reg);
        return l;
    }();
    return layout;
}

// The device has no O2 or H2S reading; the record carries this for them.
constexpr qint64 AbsentReading = -1;

// Three register words as text: the first as it is or in two digits, then the others in two digits.
QString threeFields(const Reg::Word *regs, const int (&fields)[3], char separator, bool firstPadded)
{
    char buf[24];
    char *p = buf;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            *p++ = separator;
        // Only values below 10 get a leading zero, so wider values print whole: hour 9, minute 5,
        // second 3 with ':' and padding give "09:05:03"; year 2024, month 3, day 7 with '.' and no
        // first padding give "2024.03.07".
        if (regs[fields[i]] < 10 && (i > 0 || firstPadded))
            *p++ = '0';
        p = std::to_chars(p, buf + sizeof buf, regs[fields[i]]).ptr;
    }
    return QString::fromLatin1(buf, int(p - buf));
}

} // namespace

PollDecoder::PollDecoder(Client &sharedClient, const Reg::Word *registerWords)
    : client(sharedClient), regs(registerWords)
{
}

QString PollDecoder::firmwareVersionText(Reg::Word reg68, Reg::Word reg29)
{
    char digits[8];
    const char *end = std::to_chars(digits, digits + sizeof digits, reg68).ptr;
    // Fewer than three decimal digits, i.e. any value below 100, gives no version text, and run
    // then stores the whole number 0 instead.
    if (end - digits < 3)
        return {};
    // Only the first three digits are used: 312 with a build number of 7 gives "v3.1.2b7", and any
    // digit past the third is dropped.
    char text[16] = {'v', digits[0], '.', digits[1], '.', digits[2], 'b'};
    end = std::to_chars(text + 7, text + sizeof text, Reg::firmwareBuild(reg29)).ptr;
    return QString::fromLatin1(text, int(end - text));
}

QString PollDecoder::serialNumberText(double serial)
{
    // Values between -1 and 0 are negative too and give "N/A"; -0.0 is not below zero and passes.
    if (serial < 0)
        return QStringLiteral("N/A");
    char buf[400]; // room for the largest finite double written out in full
    // Adding zero turns -0.0 into 0.0, which prints without a sign.
    const auto end =
        std::to_chars(buf, buf + sizeof buf, std::trunc(serial) + 0.0, std::chars_format::fixed, 0).ptr;
    // Truncates toward zero with no decimals, then pads to at least seven characters without
    // cutting longer text: 1234.9 gives "0001234", 12345678 stays "12345678". run passes only
    // values that finiteReal has checked.
    return QString::fromLatin1(buf, int(end - buf)).rightJustified(7, QLatin1Char('0'));
}

namespace {

void appendHex(QString &text, unsigned value, int digits, const char *symbols)
{
    // Emits `digits` nibbles, most significant first: 0x0A3F with 4 digits gives "0A3F"; bits
    // above the top nibble are ignored.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += QLatin1Char(symbols[(value >> shift) & 0xF]);
}

} // namespace

QString PollDecoder::statusText(Reg::Word word)
{
    QString text;
    // 27 characters: "0b", 16 bits, " - 0x" and four hex digits; word 5 gives "0b0000000000000101
    // - 0x0005".
    text.reserve(27);
    text += QLatin1String("0b");
    for (int bit = 15; bit >= 0; --bit)
        text += QLatin1Char((word >> bit) & 1 ? '1' : '0');
    text += QLatin1String(" - 0x");
    appendHex(text, word, 4, "0123456789ABCDEF");
    return text;
}

QString PollDecoder::sensorIdText(const Reg::Word *sixWords)
{
    QString text;
    text.reserve(24);
    text += QLatin1String("0x");
    // All words but the last give four lower-case hex digits each; the last gives only its high
    // byte, so its low byte never shows.
    for (int i = 0; i < Reg::Input::SensorIdWords - 1; ++i)
        appendHex(text, sixWords[i], 4, "0123456789abcdef");
    appendHex(text, sixWords[Reg::Input::SensorIdWords - 1] >> 8, 2, "0123456789abcdef");
    return text;
}

QString PollDecoder::referenceText(double first, double second)
{
    QString text;
    text.reserve(32);
    text += QLatin1Char('[');
    text += NumberText::general6(first);
    text += QLatin1Char(':');
    text += NumberText::general6(second);
    text += QLatin1Char(']');
    return text;
}

double PollDecoder::finiteReal(int reg, const char *what) const
{
    const double v = real(reg);
    // Rejects NaN and both infinities; the message carries the reading's name, its register and
    // the value.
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
    // This literal rounds to 2^63 as a double, so the accepted range is -2^63 up to but excluding
    // 2^63, exactly the qint64 range, and the cast cannot overflow; 2.9 gives 2, -2.9 gives -2.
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
    // Any index outside the key list throws instead of reading past it.
    if (index < 0 || index >= size)
        throw DecodeError(QStringLiteral("unknown %1 code %2").arg(what).arg(index).toStdString());
    return QString::fromUtf8(keys[index]);
}

RecordPtr PollDecoder::measurements(bool validation) const
{
    // Both layouts are built on the first call, whatever its flag, since control passes both
    // declarations; later calls only pick one.
    static const Layout normal = measurementLayout(Defines::outputValues);
    static const Layout withValidation = measurementLayout(Defines::outputValuesVal);
    const Layout &layout = validation ? withValidation : normal;
    RecordBuilder b(layout.size());
    for (const auto &[key, reg] : layout) {
        // These entries hold a qint64 while measured ones hold a double.
        if (reg == Reg::NoRegister)
            b.add(key, AbsentReading);
        else
            b.add(key, real(reg));
    }
    return b.build();
}

RecordPtr PollDecoder::rawSensors() const
{
    const Layout &layout = rawLayout();
    RecordBuilder b(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const int reg = layout[i].second;
        // Each field is either read as a real or kept as its bare register word, according to its
        // isReal flag.
        if (Reg::rawFields[i].isReal)
            b.add(layout[i].first, real(reg));
        else
            b.add(layout[i].first, word(reg));
    }
    return b.build();
}

void PollDecoder::decodeRawStep(RecordPtr &raw, qint64 &flag1, qint64 &flag2)
{
    // A failure here costs only the raw-sensor record of this poll, never the poll.
    try {
        // The flags are read first, so they keep their values even when a later step throws.
        flag1 = word(In::FlagWord1);
        flag2 = word(In::FlagWord2);
        client.board_serial.set(QString::number(Reg::inputUnsigned(regs, In::BoardSerial)));
        raw = rawSensors();
        if (!firmwareMajor3)
            client.tcd_sensor_id.set(sensorIdText(regs + In::SensorIdOther));
    } catch (const std::exception &e) {
        custom_print(e);
        // An empty record, not null, stands for the lost raw values; the board serial and sensor
        // identifier may already have been published.
        raw = std::make_shared<const Record>();
    }
}

PollDecoder::Result PollDecoder::run(bool validation)
{
    Result out;
    // A DecodeError anywhere below discards the whole result, this record included; only client
    // state published before it stays.
    out.records.DataDict = measurements(validation);

    const QString time = threeFields(regs, {In::Hour, In::Minute, In::Second}, ':', true);
    const QString date = threeFields(regs, {In::Year, In::Month, In::Day}, '.', false);

    const QString firmwareNumber = QString::number(regs[In::FirmwareNumber]);
    const QString version = firmwareVersionText(regs[In::FirmwareNumber], regs[In::FirmwareBuild]);
    const RecordValue firmware = version.isEmpty() ? RecordValue(qint64(0)) : RecordValue(version);
    // Judged on the decimal text, so any value whose first digit is 3 (3, 35, 312) counts;
    // decodeRawStep reads this flag to choose the sensor-identifier registers.
    firmwareMajor3 = firmwareNumber.startsWith(QLatin1Char('3'));
    if (firmwareMajor3)
        client.tcd_sensor_id.set(sensorIdText(regs + In::SensorIdFirmware3));

    // A non-finite serial throws here, after any firmware-3 sensor identifier has already been
    // published.
    const QString serial = serialNumberText(finiteReal(In::SerialNumber, "serial number"));
    client.set_Onx_serial_number(serial);

    const QString address = QString::number(regs[In::ModbusAddress]);

    const int edition = Reg::hardwareEdition(regs[In::HardwareEdition]);
    client.language.setHardwareName(QString::fromLatin1(Reg::hardwareEditionKey(edition)));
    const QString editionName = client.hardwareEditionNames.value(edition - 1);

    // Kept raw in the result, and it also decides below whether the settings snapshot is taken.
    out.passwordResult = regs[In::PasswordResult];
    client.set_Onx_password_result(out.passwordResult);

    const qint64 unitCode = word(In::Unit);
    // Granularity and additional models go only into the snapshot, yet they are range-checked on
    // every poll, so a bad value fails the poll even when no snapshot is taken.
    const qint64 granularity = wholeNumber(In::AvgGranularity, "averaging granularity");
    const QString reference = referenceText(real(In::ReferenceFirst), real(In::ReferenceSecond));
    const QString status1 = statusText(regs[In::Status1]);
    const QString status2 = statusText(regs[In::Status2]);
    const qint64 available = word(In::AvailableModels);
    const qint64 additional = wholeNumber(In::AdditionalModels, "additional models");
    // Correlative and moving-average codes are passed through pollTexts.text; the methane-number
    // model text is used as listed.
    const QString correlative = client.pollTexts.text(
        listEntry(Reg::correlativeModelKeys.data(), int(Reg::correlativeModelKeys.size()),
                  regs[In::CorrelativeModel], "correlative model"));
    const QString mnModel = listEntry(Reg::mnModelTexts.data(), int(Reg::mnModelTexts.size()),
                                      regs[In::MNModel], "methane-number model");
    const qint64 viscosityId = word(In::ViscositySensorID);

    client.set_sensor_boosting(Reg::hasBit(regs[In::Status1], Reg::Bits::Boosting));
    client.CO2Zeroed = Reg::hasBit(regs[In::Status2], Reg::Bits::CO2Zeroed);
    client.CO2Spanned = Reg::hasBit(regs[In::Status2], Reg::Bits::CO2Spanned);
    client.CH4Zeroed = Reg::hasBit(regs[In::CH4Flags], Reg::Bits::CH4Zeroed);
    client.CH4Spanned = Reg::hasBit(regs[In::CH4Flags], Reg::Bits::CH4Spanned);

    const double equivalent4 = NumberText::rounded(real(In::Equivalent4mA), 5);
    const double equivalent20 = NumberText::rounded(real(In::Equivalent20mA), 5);
    const qint64 dac4 = word(In::DAC4mA);
    const qint64 dac20 = word(In::DAC20mA);
    // Code 0 names the last entry of the code list.
    const int analogCode = regs[In::AnalogOutputParameter];
    // Other codes shift down by one: code 3 names index 2, and a code past the list's end throws
    // in listEntry.
    const int analogIndex = analogCode == 0 ? Reg::AnalogParameterLast - 1 : analogCode - 1;
    const QString analogOutput =
        client.pollTexts.text(listEntry(Reg::analogParameterKeys.data(), int(Reg::analogParameterKeys.size()),
                                        analogIndex, "analog output parameter"));
    const auto movingAverage = [&](int reg) {
        return client.pollTexts.text(listEntry(Reg::movingAverageKeys.data(),
                                               int(Reg::movingAverageKeys.size()), regs[reg],
                                               "moving-average state"));
    };
    const QString modbusAverage = movingAverage(In::ModbusMovingAverage);
    const qint64 modbusAverageCount = word(In::ModbusMovingAverageCount);
    const QString analogAverage = movingAverage(In::AnalogMovingAverage);
    const qint64 analogAverageCount = word(In::AnalogMovingAverageCount);

    qint64 flag1 = 0;
    qint64 flag2 = 0;
    // Must run after firmwareMajor3 is set and before the parameter record, which reads the board
    // serial and, for other firmware, the sensor identifier back from the client.
    decodeRawStep(out.records.VELRawDict, flag1, flag2);

    // 24 entries, matching the reserve; the order written here is the record's entry order.
    out.records.ParamDict = RecordBuilder(24)
                                .add(QStringLiteral("ReferenceConditions"), reference)
                                .add(QStringLiteral("ViscositySensorID"), viscosityId)
                                .add(QStringLiteral("TCDSensorID"), client.get_TCD_sensor_id())
                                .add(QStringLiteral("Status1Register"), status1)
                                .add(QStringLiteral("Status2Register"), status2)
                                .add(QStringLiteral("VeldrinOnxTime"), time)
                                .add(QStringLiteral("VeldrinOnxDate"), date)
                                .add(QStringLiteral("4mAEquivalent"), equivalent4)
                                .add(QStringLiteral("20mAEquivalent"), equivalent20)
                                .add(QStringLiteral("4mACalibrationCounter"), dac4)
                                .add(QStringLiteral("20mACalibrationCounter"), dac20)
                                .add(QStringLiteral("4-20mAOutputParameter"), analogOutput)
                                .add(QStringLiteral("ModbusMovingAverage"), modbusAverage)
                                .add(QStringLiteral("ModbusMovingAverageCount"), modbusAverageCount)
                                .add(QStringLiteral("4-20mAMovingAverage"), analogAverage)
                                .add(QStringLiteral("4-20mAMovingAverageCount"), analogAverageCount)
                                .add(QStringLiteral("CorrelativeModel"), correlative)
                                .add(QStringLiteral("Unit"), unitCode)
                                .add(QStringLiteral("FirmwareVersion"), firmware)
                                .add(QLatin1String(Reg::SerialNumberKey), serial)
                                .add(QStringLiteral("OnxBoardSerial"), client.get_board_serial())
                                .add(QStringLiteral("VeldrinOnxModbusAddress"), address)
                                .add(QStringLiteral("VeldrinOnxHardwareModel"), editionName)
                                .add(QStringLiteral("MNModel"), mnModel)
                                .build();

    // With the client's settings already refreshed, or a password result that grants no access
    // level, the snapshot stays empty.
    if (client.settings_refreshed || !Reg::accessLevel(out.passwordResult))
        return out;
    namespace S = SettingsIndex;
    SettingsList &settings = out.settings;
    // Sized to SettingsIndex::Count and filled by index; any slot not assigned below keeps its
    // default value.
    settings.resize(S::Count);
    settings[S::DeviceTime] = time;
    settings[S::DeviceDate] = date;
    settings[S::CorrelativeModel] = correlative;
    settings[S::ReferenceConditions] = reference;
    settings[S::UnitCode] = unitCode;
    settings[S::ModbusAddress] = address;
    settings[S::ModbusMovingAverage] = modbusAverage;
    settings[S::ModbusMovingAverageCount] = modbusAverageCount;
    settings[S::AnalogMovingAverage] = analogAverage;
    settings[S::AnalogMovingAverageCount] = analogAverageCount;
    settings[S::AnalogOutputParameter] = analogOutput;
    settings[S::Equivalent4mA] = equivalent4;
    settings[S::Equivalent20mA] = equivalent20;
    settings[S::DAC4mA] = dac4;
    settings[S::DAC20mA] = dac20;
    settings[S::AvailableModels] = available;
    settings[S::AdditionalModels] = additional;
    settings[S::AvgGranularity] = granularity;
    settings[S::MNModel] = mnModel;
    settings[S::SerialNumber] = serial;
    settings[S::FirmwareNumber] = firmwareNumber;
    settings[S::FlagWord1] = flag1;
    settings[S::FlagWord2] = flag2;
    return out;
}
