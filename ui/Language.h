#pragma once
// The text catalogue ("Languages.csv" in the resource folder) and the branding profile's names.
// One instance per process: the first `instance(profile)` reads the catalogue and fixes the profile;
// later calls return the same object whatever they pass. Tests may build private instances from a
// catalogue file of their own.
// Thread use: rows never change after construction; current_language and HardwareName are read and
// written as whole values from any thread.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <stdexcept>

class CatalogueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Language
{
public:
    // Throws CatalogueError when the catalogue is missing or unreadable.
    static Language &instance(int profile = 0);
    Language(int profile, const QString &csvPath);

    QString translate(const QString &key) const;
    QStringList translate(const QStringList &keys) const;
    QString ParseKeyword(const QString &key) const;
    // Throws CatalogueError when the file cannot be opened.
    static QList<QStringList> read_csv_file(const QString &path);

    QString HardwareName() const;
    void setHardwareName(const QString &name);

    std::atomic<int> current_language{1};
    std::atomic<int> current_connection_type{2};
    const int current_distributor;
    const QStringList name_distributor{"Orvessa SA", "Dravik", "PMR"};
    const QStringList device_name{"Veldrin™ On-X", "KLT 5", "PMR On-X"};
    const QStringList contact_distributor{"ContactORV", "ContactDRV", "ContactPMR"};
    const QStringList info_figures;
    const QList<QStringList> rows;
    const QStringList all_key_words;

private:
    QHash<QString, int> firstRowOfKey;
    mutable QMutex hardwareNameLock;
    QString hardwareName{"ARVO"};
};
