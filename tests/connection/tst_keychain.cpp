// The keychain-backed credential store. ONX_KEYCHAIN_MODE=live: against a private Secret Service (see
// keychain_live.sh). Otherwise the store is unreachable, and must say so without hanging or leaking.
#include "Client.h"
#include "ConsoleCapture.h"
#include "KeychainCredentialStore.h"
#include "Language.h"
#include "RememberedPasswords.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace std::chrono_literals;

class TstKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Language::instance();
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
    QVERIFY2(store.store("äöü123", "LEVEL0"), qPrintable(console.lines().join('|')));
    QVERIFY(store.store("ONXGUI", "LEVEL0")); // overwrites
    KeychainCredentialStore again("PMR", "PMR On-X");
    const RememberedEntries entries = again.load();
    QCOMPARE(entries.guiPassword, QStringLiteral("ONXGUI"));
    QCOMPARE(entries.level0Password, QStringLiteral("LEVEL0"));

    Client client(Language::instance());
    RememberedPasswords remembered(again);
    remembered.load_into(client);
    QCOMPARE(client.raw_GUI_password.get(), QStringLiteral("ONXGUI"));
    QVERIFY(console.lines().isEmpty());
}

void TstKeychain::missingEntriesReadAsNothing()
{
    if (!live)
        QSKIP("needs the private Secret Service of keychain_live.sh");
    ConsoleCapture console;
    KeychainCredentialStore store("PMR", "never written");
    const RememberedEntries entries = store.load();
    QVERIFY(!entries.guiPassword && !entries.level0Password);
    QVERIFY(console.lines().isEmpty());
}

void TstKeychain::unreachableStoreLeavesFieldsEmpty()
{
    if (live)
        QSKIP("the store is reachable here");
    ConsoleCapture console;
    KeychainCredentialStore store("PMR", "PMR On-X", 2s);
    QElapsedTimer clock;
    clock.start();
    Client client(Language::instance());
    RememberedPasswords remembered(store);
    remembered.load_into(client);
    QCOMPARE(client.raw_GUI_password.get(), QStringLiteral(" "));
    QCOMPARE(client.raw_level0_password.get(), QStringLiteral(" "));
    QVERIFY(console.count("Credential store") >= 2);

    QVERIFY(!store.store("SECRET", "HIDDEN"));
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(console.mentions("cannot write") || console.mentions("no answer writing"));
    QVERIFY(!console.mentions("SECRET") && !console.mentions("HIDDEN"));
}

QTEST_MAIN(TstKeychain)
#include "tst_keychain.moc"
