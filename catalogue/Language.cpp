#include "Language.h"

#include "custom_print.h"
#include "filePathLanguages.h"
#include "text/CsvDialect.h"

#include <QFile>

#include <algorithm>

namespace {

const QString hwPlaceholder = QStringLiteral("$HW_NAME$");

// Splits catalogue text into rows of cells. Quoted cells may hold commas, line breaks and "" for a quote.
class CsvSplitter
{
public:
    explicit CsvSplitter(const QString &text)
    {
        for (int i = 0; i < text.size(); ++i)
            i = take(text, i);
        if (!cell.isEmpty() || !row.isEmpty())
            endRow();
    }

    QList<QStringList> rows;

private:
    // Consumes the character at i (and a second one for "" or CR LF); returns the last index used.
    int take(const QString &text, int i)
    {
        const QChar c = text[i];
        const bool nextIsQuote = i + 1 < text.size() && text[i + 1] == QLatin1Char('"');
        if (inQuotes) {
            if (c != QLatin1Char('"'))
                cell += c;
            else if (nextIsQuote)
                cell += c, ++i;
            else
                inQuotes = false;
            return i;
        }
        if (c == QLatin1Char(',')) {
            endCell();
            skipSpaces = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRow();
        } else if (c == QLatin1Char(' ') && skipSpaces) {
            // dropped: space directly after a comma
        } else if (c == QLatin1Char('"') && atFieldStart) {
            inQuotes = true;
            atFieldStart = skipSpaces = false;
        } else {
            cell += c;
            atFieldStart = skipSpaces = false;
        }
        return i;
    }

    void endCell()
    {
        row.append(cell);
        cell.clear();
        atFieldStart = true;
    }

    void endRow()
    {
        endCell();
        skipSpaces = false;
        if (!isBlank(row) && !row.first().startsWith(QLatin1Char('#')))
            rows.append(row);
        row.clear();
    }

    static bool isBlank(const QStringList &cells)
    {
        for (const QString &c : cells)
            if (!c.trimmed().isEmpty())
                return false;
        return true;
    }

    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool atFieldStart = true;
    bool skipSpaces = false;
};

// A key followed by at least one text. A file separated by ";" reads as rows of one cell, or with a key
// holding the ";" where a text had a comma.
bool usableRow(const QStringList &row)
{
    return row.size() >= 2 && !row[0].isEmpty() && !row[0].contains(QLatin1Char(';')) &&
           std::any_of(row.cbegin() + 1, row.cend(), [](const QString &text) { return !text.isEmpty(); });
}

QStringList firstColumn(const QList<QStringList> &rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    for (const QStringList &row : rows)
        keys.append(row.first());
    return keys;
}

QHash<QString, int> indexFirstRows(const QStringList &keys)
{
    QHash<QString, int> index;
    index.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        if (!index.contains(keys[i]))
            index.insert(keys[i], i);
    return index;
}

} // namespace

Language &Language::instance(int profile)
{
    static Language &single = instance(profile, filePathLanguages::instance().csv_path + "Languages.csv");
    return single;
}

Language &Language::instance(int profile, const QString &csvPath)
{
    static Language single(profile, csvPath);
    return single;
}

Language::Language(int profile, const QString &csvPath)
    : current_distributor(profile), rows(read_csv_file(csvPath)), all_key_words(firstColumn(rows)),
      firstRowOfKey(indexFirstRows(all_key_words))
{
}

// Besides a file that cannot be opened, a file that is not UTF-8 or has no usable row is refused with one
// line naming the file and the fault: started anyway it would show "E!" texts or "?" boxes everywhere.
QList<QStringList> Language::read_csv_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CatalogueError(QStringLiteral("Cannot read the text catalogue %1: %2")
                                 .arg(path, file.errorString())
                                 .toStdString());
    // A catalogue saved in a legacy code page would show "?" boxes everywhere: refuse it by name.
    const std::optional<QString> text = CsvDialect::fromUtf8(file.readAll());
    if (!text)
        throw CatalogueError(QStringLiteral("The text catalogue %1 is not UTF-8 text; save it as UTF-8")
                                 .arg(path)
                                 .toStdString());
    QList<QStringList> rows = CsvSplitter(*text).rows;
    if (std::none_of(rows.cbegin(), rows.cend(), usableRow))
        throw CatalogueError(QStringLiteral("The text catalogue %1 has no usable row (a key, a comma and "
                                            "its texts)")
                                 .arg(path)
                                 .toStdString());
    return rows;
}

QString Language::translate(const QString &key) const
{
    return translate(QStringList{key}).first();
}

QStringList Language::translate(const QStringList &keys) const
{
    QStringList texts;
    texts.reserve(keys.size());
    if (!knownProfile()) {
        custom_print(QStringLiteral("Translation failed: no branding profile %1").arg(current_distributor));
        for (const QString &key : keys)
            texts.append(QStringLiteral("Ex!") + key);
        return texts;
    }
    const int language = current_language.load();
    for (const QString &key : keys)
        texts.append(lookUp(ParseKeyword(key), language));
    return texts;
}

bool Language::knownProfile() const
{
    return current_distributor >= 0 && current_distributor < name_distributor.size() &&
           current_distributor < device_name.size();
}

// An empty cell counts as missing: a blank text would hide the gap in the catalogue.
QString Language::lookUp(const QString &parsedKey, int language) const
{
    const auto found = firstRowOfKey.constFind(parsedKey);
    if (found != firstRowOfKey.constEnd() && language >= 1) {
        const QStringList &row = rows[found.value()];
        if (language < row.size() && !row[language].isEmpty())
            return withProfileNames(row[language]);
    }
    return QStringLiteral("E!") + parsedKey;
}

QString Language::keyOfText(const QString &text, const QStringList &keys) const
{
    if (!knownProfile())
        return {};
    for (const QString &key : keys) {
        const auto found = firstRowOfKey.constFind(key);
        if (found == firstRowOfKey.constEnd())
            continue;
        const QStringList &row = rows[found.value()];
        for (int language = 1; language < row.size(); ++language)
            if (!row[language].isEmpty() && withProfileNames(row[language]) == text)
                return key;
    }
    return {};
}

QString Language::withProfileNames(QString text) const
{
    const QString &newDevice = device_name[current_distributor];
    if (newDevice != device_name[0])
        text.replace(device_name[0], newDevice);
    const QString &newOrganization = name_distributor[current_distributor];
    if (newOrganization != name_distributor[0])
        text.replace(name_distributor[0], newOrganization);
    return text;
}

QString Language::ParseKeyword(const QString &key) const
{
    if (!key.contains(hwPlaceholder))
        return key;
    return QString(key).replace(hwPlaceholder, HardwareName());
}

// Deep copies on both sides: the stored text's data never has owners outside the lock, so no reference
// count is shared between threads.
QString Language::HardwareName() const
{
    std::lock_guard<std::mutex> guard(hardwareNameLock);
    return QString(hardwareName.constData(), hardwareName.size());
}

void Language::setHardwareName(const QString &name)
{
    QString own(name.constData(), name.size());
    std::lock_guard<std::mutex> guard(hardwareNameLock);
    hardwareName.swap(own);
}
