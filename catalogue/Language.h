#pragma once
// The text catalogue ("Languages.csv" in the resource folder) and the branding profile's names.
// One instance per process: the first `instance(profile)` reads the catalogue and fixes the profile;
// later calls return the same object whatever they pass. Tests may build private instances from a
// catalogue file of their own.
// Thread use: rows never change after construction; current_language and HardwareName are read and
// written as whole values from any thread.
#include "BrandingProfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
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
    // Same rule, but the first call reads the catalogue at `csvPath` (for tests and tools that run without
    // the resource folder beside them).
    static Language &instance(int profile, const QString &csvPath);
    // Throws CatalogueError when the catalogue is missing or unreadable.
    Language(int profile, const QString &csvPath);

    Language(const Language &) = delete;
    Language &operator=(const Language &) = delete;

    // Text of `key` in the current language; "E!" + key when the key or its cell is missing.
    QString translate(const QString &key) const;
    QStringList translate(const QStringList &keys) const;
    // The first of `keys` whose text in any of the languages is `text`; empty when none is. Turns a text
    // written in whatever language was current back into its key.
    QString keyOfText(const QString &text, const QStringList &keys) const;
    // `key` with every "$HW_NAME$" replaced by HardwareName().
    QString ParseKeyword(const QString &key) const;
    // UTF-8, comma separated, double-quote quoting ("" inside quotes is a quote), spaces directly after a
    // comma dropped; empty rows and rows whose first cell starts with "#" are left out.
    // Throws CatalogueError when the file cannot be opened.
    static QList<QStringList> read_csv_file(const QString &path);

    QString HardwareName() const;
    void setHardwareName(const QString &name);

    std::atomic<int> current_language{1};
    std::atomic<int> current_connection_type{2};
    const int current_distributor;
    const QStringList name_distributor = BrandingProfile::organizations();
    const QStringList device_name = BrandingProfile::deviceNames();
    const QStringList contact_distributor{"ContactORV", "ContactDRV", "ContactPMR"};
    // Figure per language (English, German, Chinese), indexed by current_language - 1.
    const QStringList info_figures{"info_figure_en.png", "info_figure_de.png", "info_figure_zh.png"};
    const QList<QStringList> rows;
    const QStringList all_key_words;

private:
    bool knownProfile() const;
    QString lookUp(const QString &parsedKey, int language) const;
    QString withProfileNames(QString text) const;

    const QHash<QString, int> firstRowOfKey;
    mutable std::mutex hardwareNameLock;
    QString hardwareName{"ARVO"}; // guarded by hardwareNameLock
};
