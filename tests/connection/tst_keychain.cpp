// The keychain-backed credential store. ONX_KEYCHAIN_MODE=live: against a private Secret Service (see
// keychain_live.sh). Otherwise the store is unreachable, and must say so without hanging or leaking.
#include "catalogue/Language.h"
#include "connection/KeychainCredentialStore.h"
#include "connection/RememberedPasswords.h"
#include "device/Client.h"
#include "tests/support/ConsoleCapture.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The store's answer to a load, once it has come.
std::optional<RememberedEntries> loaded(CredentialStore &store)
{
    // The answer sits in a shared pointer the callback also holds, so a callback that fires after
    // the wait has given up still writes to live memory.
    auto answer = std::make_shared<std::optional<RememberedEntries>>();
    store.load([answer](const RememberedEntries &entries) { *answer = entries; });
    // qWaitFor processes events while it waits, so an answer sent through the event loop can
    // arrive; nullopt means no answer at all, which differs from an answer with empty entries.
    if (!QTest::qWaitFor([answer] { return answer->has_value(); }, 15000))
        return std::nullopt;
    return *answer;
}

// The store's answer to a store, once it has come.
std::optional<bool> stored(CredentialStore &store, const QString &gui, const QString &level0)
{
    // nullopt means the store never answered; false means it answered that the write failed.
    auto answer = std::make_shared<std::optional<bool>>();
    store.store(gui, level0, [answer](bool written) { *answer = written; });
    if (!QTest::qWaitFor([answer] { return answer->has_value(); }, 15000))
        return std::nullopt;
    return *answer;
}

} // namespace

class TstKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Language::instance();
        // Only the exact value "live" selects the live tests; any other value, or none, runs the
        // unreachable case.
        live = qEnvironmentVariable("ONX_KEYCHAIN_MODE") == QLatin1String("live");
    }
    void roundTrip();
    void missingEntriesReadAsNothing();
    void unreachableStoreLeavesFieldsEmpty();

private:
    bool live = false;
};

void TstKeychain::roundTrip()
{
    if (!live)
        QSKIP("needs the private Secret Service of keychain_live.sh");
    ConsoleCapture console;
    KeychainCredentialStore store("PMR", "PMR On-X");
    // A first write with non-ASCII text must succeed; if it fails, the console lines are printed
    // with the failure.
    QVERIFY2(stored(store, "äöü123", "LEVEL0") == true, qPrintable(console.lines().join('|')));
    QVERIFY(stored(store, "ONXGUI", "LEVEL0") == true); // overwrites
    // A second store object reads back, so the check does not rest on anything kept in the first
    // one.
    KeychainCredentialStore again("PMR", "PMR On-X");
    const std::optional<RememberedEntries> entries = loaded(again);
    QVERIFY(entries);
    QCOMPARE(entries->guiPassword, QStringLiteral("ONXGUI"));
    QCOMPARE(entries->level0Password, QStringLiteral("LEVEL0"));

    Client client(Language::instance());
    RememberedPasswords remembered(again);
    bool filled = false;
    // load_into answers through the callback, so the client is read only after it has fired.
    remembered.load_into(client, [&filled] { filled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(filled, 15000);
    QCOMPARE(client.raw_GUI_password.get(), QStringLiteral("ONXGUI"));
    QVERIFY(console.lines().isEmpty());
}

void TstKeychain::missingEntriesReadAsNothing()
{
    if (!live)
        QSKIP("needs the private Secret Service of keychain_live.sh");
    ConsoleCapture console;
    // A name that was never written gives a load that answers, with both entries absent, rather
    // than no answer.
    KeychainCredentialStore store("PMR", "never written");
    const std::optional<RememberedEntries> entries = loaded(store);
    QVERIFY(entries);
    QVERIFY(!entries->guiPassword && !entries->level0Password);
    QVERIFY(console.lines().isEmpty());
}

void TstKeychain::unreachableStoreLeavesFieldsEmpty()
{
    if (live)
        QSKIP("the store is reachable here");
    ConsoleCapture console;
    // The 2 s given here must let both the load and the store give up well inside the 10 s checked
    // below.
    KeychainCredentialStore store("PMR", "PMR On-X", 2s);
    QElapsedTimer clock;
    clock.start();
    Client client(Language::instance());
    RememberedPasswords remembered(store);
    bool answered = false;
    remembered.load_into(client, [&answered] { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
    // An unanswered load leaves the client's blank texts, a single space each.
    QCOMPARE(client.raw_GUI_password.get(), QStringLiteral(" "));
    QCOMPARE(client.raw_level0_password.get(), QStringLiteral(" "));
    // The failed load must be reported on the console at least twice.
    QVERIFY(console.count("Credential store") >= 2);

    // The store answers false rather than not answering.
    QCOMPARE(stored(store, "SECRET", "HIDDEN"), std::optional<bool>(false));
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(console.mentions("cannot write") || console.mentions("no answer writing"));
    // The console messages about the failed write must not carry the passwords being written.
    QVERIFY(!console.mentions("SECRET") && !console.mentions("HIDDEN"));
}

QTEST_MAIN(TstKeychain)
#include "tst_keychain.moc"
