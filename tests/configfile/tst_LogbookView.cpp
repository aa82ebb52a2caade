// The logbook view over a logbook longer than a page, offscreen and without a device: nothing is read
// while the view is hidden, showing it reads the newest page, scrolling reads the next pages in order
// (also of a rare kind), and new entries go on top of what was read without reading it again.
#include "catalogue/Language.h"
#include "config/ConfigFields.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "pages/configfile/LogbookModel.h"
#include "pages/configfile/LogbookView.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Serial = QStringLiteral("7000001");

LogbookEntry entryOf(const QString &serial, const char *kind, int n)
{
    LogbookEntry e;
    e.serial = serial;
    e.kind = QString::fromLatin1(kind);
    e.what = QStringLiteral("entry %1").arg(n);
    return e;
}

// The ids shown, top to bottom.
std::vector<qint64> shownIds(const LogbookModel &model)
{
    std::vector<qint64> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.push_back(model.entry(r).id);
    return ids;
}

} // namespace

class TestLogbookView : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Logbook> logbook;
    std::unique_ptr<Client> client;
    std::vector<qint64> deviceIds;      // of Serial, oldest first
    std::vector<qint64> calibrationIds; // of Serial's calibration entries, oldest first

    void fetchAll(LogbookModel &model)
    {
        while (model.canFetchMore({}))
            model.fetchMore({});
    }

private slots:
    void initTestCase()
    {
        logbook = std::make_unique<Logbook>(dir.filePath("long.sqlite"));
        QVERIFY2(logbook->isOpen(), qPrintable(logbook->lastError()));
        // Two and a half pages of the device, a few calibrations among them, and another device's
        // entries in between that must never show.
        for (int n = 0; n < 5 * LogbookModel::PageSize / 2; ++n) {
            const bool calibration = n % 97 == 5;
            LogbookEntry e =
                entryOf(Serial, calibration ? LogbookEntry::Calibration : LogbookEntry::Write, n);
            QVERIFY(logbook->add(e));
            deviceIds.push_back(e.id);
            if (calibration)
                calibrationIds.push_back(e.id);
            LogbookEntry other = entryOf("7000002", LogbookEntry::Write, n);
            QVERIFY(logbook->add(other));
        }
        client = std::make_unique<Client>(Language::instance());
        client->set_Onx_serial_number(Serial);
    }

    void readsOnlyWhileShownAndPageByPage()
    {
        LogbookView view(*logbook, *client);
        view.refresh(); // a login while the window is closed
        view.add(entryOf(Serial, LogbookEntry::Login, -1));
        QCOMPARE(view.model->rowCount(), 0);

        view.show();
        QCOMPARE(view.model->rowCount(), LogbookModel::PageSize);
        QCOMPARE(view.model->entry(0).id, deviceIds.back());
        fetchAll(*view.model);
        const std::vector<qint64> newestFirst(deviceIds.rbegin(), deviceIds.rend());
        QCOMPARE(shownIds(*view.model), newestFirst); // no entry twice, none left out at a page's edge

        view.kindFilter->setCurrentIndex(3); // calibrations: fewer than a page, spread over all pages
        QCOMPARE(shownIds(*view.model), std::vector<qint64>(calibrationIds.rbegin(), calibrationIds.rend()));
        QVERIFY(!view.model->canFetchMore({}));
    }

    // In Chinese the view shows no stored English word and no register map name: every name and fixed
    // value has its translation, a code its meaning.
    void entriesReadInTheCurrentLanguage()
    {
        Language &language = Language::instance();
        QTemporaryDir own;
        Logbook book(own.filePath("words.sqlite"));
        const struct
        {
            const char *kind, *what, *oldValue, *newValue;
        } recorded[] = {{LogbookEntry::Login, "Access level", "", "3"},
                        {LogbookEntry::Write, "Unit", "1", "2"},
                        {LogbookEntry::Write, "AvgGranularity", "30", "60"},
                        {LogbookEntry::ZeroSpan, "CO2 zero", "", "passed"},
                        {LogbookEntry::Validation, "Validation output", "", "on"},
                        {LogbookEntry::Write, "Access lock", "unlocked", "relocked"}};
        for (const auto &r : recorded) {
            LogbookEntry e = entryOf(Serial, r.kind, 0);
            e.what = r.what;
            e.oldValue = r.oldValue;
            e.newValue = r.newValue;
            QVERIFY(book.add(e));
        }
        language.current_language = 3;
        LogbookView view(book, *client);
        view.show();
        language.current_language = 1;
        QCOMPARE(view.model->rowCount(), int(std::size(recorded)));
        const auto shown = [&view](int row, int column) {
            return view.model->index(row, column).data().toString();
        };
        for (int row = 0; row < view.model->rowCount(); ++row) {
            const auto &r = recorded[std::size(recorded) - 1 - row];
            language.current_language = 3;
            const QString what = shown(row, 2), newValue = shown(row, 4);
            language.current_language = 1;
            QVERIFY2(what != r.what && !what.startsWith("E!"), qPrintable(what));
            if (!QString(r.newValue).front().isDigit())
                QVERIFY2(newValue != r.newValue && !newValue.startsWith("E!"), qPrintable(newValue));
        }
        language.current_language = 3;
        QCOMPARE(shown(4, 4),
                 "2 (" + ConfigFields::shownMeaning("Unit", 2, 0) + ")"); // a code and its meaning
        language.current_language = 1;
    }

    void newEntriesGoOnTopOfWhatWasRead()
    {
        LogbookView view(*logbook, *client);
        view.show();
        view.model->fetchMore({});
        const std::vector<qint64> before = shownIds(*view.model);
        QCOMPARE(int(before.size()), 2 * LogbookModel::PageSize);

        LogbookEntry added = entryOf(Serial, LogbookEntry::Boost, 1000);
        QVERIFY(logbook->add(added));
        view.add(added);
        LogbookEntry otherDevice = entryOf("7000002", LogbookEntry::Boost, 1001);
        view.add(otherDevice);
        std::vector<qint64> expected{added.id};
        expected.insert(expected.end(), before.begin(), before.end());
        QCOMPARE(shownIds(*view.model), expected);

        // Filtered to configuration writes, a boost is not shown.
        view.kindFilter->setCurrentIndex(2);
        const int writes = view.model->rowCount();
        LogbookEntry boost = entryOf(Serial, LogbookEntry::Boost, 1002);
        QVERIFY(logbook->add(boost));
        view.add(boost);
        QCOMPARE(view.model->rowCount(), writes);

        // Hidden, an entry marks the view stale: shown again, it reads the newest page afresh.
        view.kindFilter->setCurrentIndex(0);
        view.hide();
        LogbookEntry whileHidden = entryOf(Serial, LogbookEntry::Clock, 1003);
        QVERIFY(logbook->add(whileHidden));
        view.add(whileHidden);
        QCOMPARE(view.model->entry(0).id, boost.id);
        view.show();
        QCOMPARE(view.model->rowCount(), LogbookModel::PageSize);
        QCOMPARE(view.model->entry(0).id, whileHidden.id);
        QCOMPARE(view.model->entry(1).id, boost.id);
    }
};

QTEST_MAIN(TestLogbookView)
#include "tst_LogbookView.moc"
