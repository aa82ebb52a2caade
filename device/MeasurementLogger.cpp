#include "MeasurementLogger.h"

#include "Defines.h"
#include "Language.h"
#include "custom_print.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <stdexcept>

namespace {

// Appends `text` in one write; throws with the reason when the file cannot be opened or written.
void appendText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw std::runtime_error(QString("cannot open %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = text.toLocal8Bit();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(QString("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

const QStringList &minuteGranularities()
{
    static const QStringList list{"120", "180", "300", "600", "900", "1800", "3600"};
    return list;
}

} // namespace

MeasurementLogger::MeasurementLogger(const Language &language, qint64 sizeLimit)
    : language(language), formatter(language), chooser(sizeLimit)
{
}

bool MeasurementLogger::rowDue(const QString &time, int granularity)
{
    if (granularity == 1)
        return true;
    if (time.right(2) != QLatin1String("00"))
        return false;
    if (granularity == 60)
        return true;
    if (!minuteGranularities().contains(QString::number(granularity)))
        return false;
    const int lastColon = time.lastIndexOf(QLatin1Char(':'));
    const int minutes = time.mid(lastColon - 2, 2).toInt();
    return minutes % (granularity / 60) == 0;
}

void MeasurementLogger::step(const Records &records, const QString &date, const QString &time,
                             const LogSettings &settings)
{
    if (!(settings.identityOk && settings.logging && !records.DataDict->isEmpty() &&
          !records.ParamDict->isEmpty())) {
        state.averaging = Averaging{};
        return;
    }
    pending.push_back(Entry{records, date, time, false});
    try {
        while (!pending.empty()) {
            State next = state;
            processHead(pending.front(), settings, next);
            state = next;
            pending.pop_front();
        }
    } catch (const std::exception &e) {
        custom_print(e);
        custom_print(language.translate("WarnCSVOpen"));
    }
}

void MeasurementLogger::processHead(Entry &entry, const LogSettings &settings, State &next)
{
    if (settings.validation) {
        log(entry, *entry.records.DataDict, settings, next);
        next.averaging = Averaging{};
    } else {
        granularity_log(entry, settings, next);
    }
}

void MeasurementLogger::granularity_log(Entry &entry, const LogSettings &settings, State &next)
{
    Averaging &avg = next.averaging;
    if (avg.firstWrite) {
        log(entry, Record(), settings, next, true);
        avg.firstWrite = false;
    }
    const bool due = rowDue(entry.time, settings.granularity);
    for (const auto &[key, value] : entry.records.DataDict->entries()) {
        const int i = Defines::outputValues.indexOf(key);
        if (i >= 0)
            avg.means[i] += (recordNumber(value) - avg.means[i]) / avg.counter;
    }
    ++avg.counter;
    if (due) {
        log(entry, *meansRecord(avg), settings, next);
        const bool firstWrite = avg.firstWrite;
        avg = Averaging{};
        avg.firstWrite = firstWrite;
    }
}

RecordPtr MeasurementLogger::meansRecord(const Averaging &averaging) const
{
    RecordBuilder b;
    for (int i = 0; i < Defines::outputValues.size(); ++i)
        b.add(Defines::outputValues[i], averaging.means[i]);
    return b.build();
}

void MeasurementLogger::log(Entry &entry, const Record &values, const LogSettings &settings, State &next,
                            bool headerOnly)
{
    const LogFileChooser::Choice choice = chooser.choose(settings.fileName);
    currentFile = choice.path;
    next.validationSkip = settings.validation ? next.validationSkip + 1 : 0;
    const bool writeRow = !headerOnly && (!settings.validation || next.validationSkip > 5);

    if (!entry.mainWritten) {
        QString text;
        if (choice.starting)
            text += formatter.mainHeader(settings.comma, settings.validation);
        if (writeRow)
            text += LogFormatter::mainRow(values, *entry.records.ParamDict, entry.date, entry.time,
                                          settings.comma, settings.validation);
        appendText(choice.path, text);
        entry.mainWritten = !headerOnly;
    }

    const Record &raw = *entry.records.VELRawDict;
    if (raw.isEmpty() || raw.number("normTau") == 0.0)
        return;
    const QString rawPath = LogFileChooser::companionOf(currentFile);
    QString text;
    if (!QFileInfo::exists(rawPath))
        text += formatter.rawHeader(settings.comma);
    if (writeRow)
        text += LogFormatter::rawRow(raw, entry.date, entry.time, settings.comma);
    appendText(rawPath, text);
}
