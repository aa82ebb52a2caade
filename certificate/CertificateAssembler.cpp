/*
 * Fills a CertificateData from the last report row's parameters: serial, firmware, hardware and
 * the file settings always. The board serial, the device-only settings, the 4-20 mA codes and the
 * zero and span flags are added only when the given record's serial text equals the report's
 * serial. The configuration therefore lists the file settings first and then the device settings,
 * each group in list order, which is the order the document prints them in.
 */
#include "CertificateAssembler.h"

#include "registers/ParameterRecord.h"

namespace {

const QString SerialKey = QLatin1String(Reg::SerialNumberKey);

// Settings the report's rows carry, then those only the device's parameter record holds.
const QStringList FileSettings{"Unit",    "ReferenceConditions", "CorrelativeModel",
                               "MNModel", "ModbusMovingAverage", "ModbusMovingAverageCount"};
const QStringList DeviceSettings{"4-20mAOutputParameter", "4-20mAMovingAverage", "4-20mAMovingAverageCount"};

} // namespace

CertificateData CertificateAssembler::assemble(const ReportSummary &summary, const Record *device,
                                               const ZeroSpanFlags *flags, const QString &operatorName,
                                               const QDateTime &issued)
{
    CertificateData d;
    d.summary = summary;
    d.operatorName = operatorName.trimmed();
    d.issued = issued;
    const QMap<QString, QString> &row = summary.params;
    d.serial = row.value(SerialKey);
    d.firmware = row.value("FirmwareVersion");
    d.hardware = row.value("VeldrinOnxHardwareModel");
    for (const QString &key : FileSettings)
        d.configuration << qMakePair(key, row.value(key));

    // An empty report serial never counts as a match, so a report without a serial never takes
    // values from the device record, even when the record's serial is empty too.
    const bool sameDevice = device && !d.serial.isEmpty() && device->text(SerialKey) == d.serial;
    if (!sameDevice)
        return d;
    d.boardSerial = device->text("OnxBoardSerial");
    for (const QString &key : DeviceSettings)
        d.configuration << qMakePair(key, device->text(key));
    d.code4mA = device->text("4mACalibrationCounter");
    d.code20mA = device->text("20mACalibrationCounter");
    if (flags)
        d.zeroSpan = {{"ZeroedCO2", flags->co2Zeroed},
                      {"SpannedCO2", flags->co2Spanned},
                      {"ZeroedCH4", flags->ch4Zeroed},
                      {"SpannedCH4", flags->ch4Spanned}};
    return d;
}
