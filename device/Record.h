#pragma once
// One decoded record (measurements, parameters or raw-sensor values): text keys in a fixed order, each
// with a real, a whole number or a text. Built once by the poll, then published as
// std::shared_ptr<const Record> and never changed, so any thread may read it without a lock.
#include <QString>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

using RecordValue = std::variant<double, qint64, QString>;

class Record
{
public:
    using Entry = std::pair<QString, RecordValue>;

    Record() = default;
    explicit Record(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    bool isEmpty() const { return entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    const std::vector<Entry> &entries() const { return entries_; }

    // nullptr when the key is absent.
    const RecordValue *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }
    // Reals and whole numbers as a double; texts and absent keys give `fallback`.
    double number(const QString &key, double fallback = 0.0) const;
    // Text form of any value; empty for an absent key.
    QString text(const QString &key) const;

private:
    std::vector<Entry> entries_;
};

using RecordPtr = std::shared_ptr<const Record>;

// Builds a record entry by entry, then hands it out frozen.
class RecordBuilder
{
public:
    RecordBuilder() = default;
    explicit RecordBuilder(std::size_t expected) { entries_.reserve(expected); }

    RecordBuilder &add(const QString &key, RecordValue value)
    {
        entries_.emplace_back(key, std::move(value));
        return *this;
    }
    RecordPtr build() { return std::make_shared<const Record>(std::move(entries_)); }

private:
    std::vector<Record::Entry> entries_;
};

// A whole number or a real as a double; a text as NaN.
double recordNumber(const RecordValue &value);
