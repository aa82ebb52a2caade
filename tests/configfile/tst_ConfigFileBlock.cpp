// The Settings page's configuration-file block and logbook view against onx-sim, offscreen: save,
// compare after a change, load into the form and the read-back after Apply (verified, and not verified
// under an exception answer), a foreign file refused without touching the form, and the logbook view's
// order, filter and CSV export.
#include "catalogue/Language.h"
#include "config/ConfigFile.h"
#include "config/ConfigReader.h"
#include "config/ConfigRestore.h"
#include "config/DeviceLogin.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "pages/configfile/ConfigFileBlock.h"
#include "pages/configfile/LogbookModel.h"
#include "pages/configfile/LogbookView.h"
#include "tests/support/SimProcess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Returns an empty string when the cell has no item, so a missing cell fails a comparison instead
// of being dereferenced as null.
QString cell(QTableWidget *t, int row, int column)
{
    const QTableWidgetItem *item = t->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// QtTest runs the private slots in declaration order, and these tests depend on it: the save test
// sets saved and leaves the device as it was saved, and each later test builds on the device state
// and the file left before it.
class TestConfigFileBlock : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    // Holds the saved configuration, the foreign and broken copies, the logbook database and the
    // exported CSV, all removed with the test object.
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Client> client;
    std::unique_ptr<ConfigFileBlock> block;
    // Set only by saveShowsTheFileValues; compare, load, exception and foreign-file tests reopen
    // this path, so they fail if the save test did not run first.
    QString saved;

    // The spy is created before the click because idle may already be emitted during click(); the
    // count is checked first, and only then does it wait up to 15 s, returning false on timeout.
    bool press(QPushButton *button)
    {
        QSignalSpy idle(block.get(), &ConfigFileBlock::idle);
        button->click();
        return idle.count() > 0 || idle.wait(15000);
    }

    // Two values changed through an ordinary Apply.
    void changeTwo()
    {
        // The current values are read first so the moving average changes relative to what is
        // held, for example 10 becomes 17. Unit 3 differs from the unit code 2 that the saved file
        // holds, so exactly these two values differ from the file afterwards.
        const ApplyDict held =
            ConfigRestore::applyDictOf(std::get<DeviceConfiguration>(ConfigReader::read(*client)));
        ApplyChoices d;
        d.moving_avg_number_modbus = held.moving_avg_number_modbus + 7;
        d.unit = 3;
        client->stage(d);
        client->apply_config(ConfigReader::held);
    }

private slots:
    void initTestCase()
    {
        // Port 0 lets the simulator pick a free port, which is read back through sim->port() for
        // the connection.
        sim = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0"});
        QVERIFY(sim->waitReady());
        client = std::make_unique<Client>(language);
        client->connect_tcp("127.0.0.1", QString::number(sim->port()));
        // std::get<int> throws if login answered with anything but an int, so a failed login stops
        // the suite here; 5 is the access level expected.
        QCOMPARE(std::get<int>(DeviceLogin::login(*client, "ONXGUI", "LEVEL5", 100ms)), 5);
        block = std::make_unique<ConfigFileBlock>(*client);
        // Stands in for the configuration form, which fills itself from the snapshot.
        connect(block.get(), &ConfigFileBlock::loadIntoForm, this, [] {});
        block->resize(1200, 500);
        block->show();
    }

    void saveShowsTheFileValues()
    {
        // Replaces the save dialog and keeps the suggested file name, which starts with the device
        // serial, so the glob below finds exactly the one file written.
        block->askSavePath = [this](const QString &suggested) { return dir.filePath(suggested); };
        QVERIFY(press(block->saveButton));
        const QStringList files = QDir(dir.path()).entryList({"1234567_*.onxcfg.json"});
        QCOMPARE(files.size(), 1);
        saved = dir.filePath(files.first());
        QVERIFY(block->messageLabel->text().contains(files.first()));
        // Four identity rows, then every configuration value.
        QCOMPARE(block->table->rowCount(), 4 + 15);
        // Names as the form titles them, and the unit of each value that has one.
        QCOMPARE(cell(block->table, 4, 0), language.translate("Units"));
        // Collects the unit column of every SetAvgGranularity row; a missing or duplicated row
        // changes the list and fails the comparison with {"s"}.
        QStringList units;
        for (int r = 0; r < block->table->rowCount(); ++r) {
            QVERIFY2(!cell(block->table, r, 0).startsWith("E!"), qPrintable(cell(block->table, r, 0)));
            if (cell(block->table, r, 0) == language.translate("SetAvgGranularity"))
                units << cell(block->table, r, 1);
        }
        QCOMPARE(units, QStringList{"s"});
        QVERIFY(block->saveButton->isEnabled());
    }

    // Runs after the save, so changeTwo leaves exactly two values differing from the file: four
    // identity rows plus two, with Units listed before ModbusMovingAverageCount.
    void compareListsTheChangedValues()
    {
        changeTwo();
        block->askOpenPath = [this](const QString &) { return saved; };
        QVERIFY(press(block->compareButton));
        QCOMPARE(block->table->rowCount(), 4 + 2);
        QCOMPARE(cell(block->table, 4, 0), language.translate("Units"));
        QCOMPARE(cell(block->table, 5, 0), language.translate("ModbusMovingAverageCount"));
        QCOMPARE(block->messageLabel->text(), language.translate("InfoConfigDifferences").arg(2));
    }

    void loadThenApplyIsVerified()
    {
        SettingsList snapshot;
        QStringList changed;
        // The lambda captures the locals by reference, so it is disconnected right after the load;
        // left connected, a later load would write into this finished stack frame.
        const auto loaded = connect(block.get(), &ConfigFileBlock::loadIntoForm, this,
                                    [&](const SettingsList &s, const QStringList &keys) {
                                        snapshot = s;
                                        changed = keys;
                                    });
        QSignalSpy checked(block.get(), &ConfigFileBlock::restoreChecked);
        block->askOpenPath = [this](const QString &) { return saved; };
        QVERIFY(press(block->loadButton));
        disconnect(loaded);
        QCOMPARE(changed, (QStringList{"Unit", "ModbusMovingAverageCount"}));
        QCOMPARE(int(snapshot.size()), int(SettingsIndex::Count));
        // The snapshot carries the file's unit code 2, not the 3 the device holds after changeTwo.
        QCOMPARE(std::get<qint64>(snapshot[SettingsIndex::UnitCode]), qint64(2));
        QCOMPARE(std::get<QString>(snapshot[SettingsIndex::SerialNumber]), QString("1234567"));

        // What the form's Apply writes for a loaded file.
        client->stage(ApplyChoices::all(
            ConfigRestore::applyDictOf(std::get<DeviceConfiguration>(ConfigFile::load(saved)))));
        // Writes the file's values the way the form's Apply would; formApplied then starts the
        // read-back that compares the device with the loaded file and ends in idle.
        client->apply_config(ConfigReader::held);
        QSignalSpy idle(block.get(), &ConfigFileBlock::idle);
        block->formApplied();
        QVERIFY(idle.wait(15000));
        QCOMPARE(checked.count(), 1);
        // Argument 1 of restoreChecked is the verified flag, true when the read-back matched the
        // file.
        QCOMPARE(checked.first().at(1).toBool(), true);
        QCOMPARE(block->messageLabel->text(), language.translate("InfoConfigVerified"));
        // Only once per load.
        block->formApplied();
        // A second formApplied without a new load emits nothing more.
        QCOMPARE(checked.count(), 1);
    }

    // changeTwo makes the device differ from the file again, so the load has something to restore.
    void exceptionDuringApplyIsNotVerified()
    {
        changeTwo();
        QSignalSpy checked(block.get(), &ConfigFileBlock::restoreChecked);
        block->askOpenPath = [this](const QString &) { return saved; };
        QVERIFY(press(block->loadButton));
        // From here the simulator answers with exceptions, so the read-back after Apply cannot
        // confirm the restore.
        QVERIFY(sim->control("fault exception on").startsWith("ok"));
        client->stage(ApplyChoices::all(
            ConfigRestore::applyDictOf(std::get<DeviceConfiguration>(ConfigFile::load(saved)))));
        client->apply_config(ConfigReader::held);
        QSignalSpy idle(block.get(), &ConfigFileBlock::idle);
        block->formApplied();
        QVERIFY(idle.wait(15000));
        // The fault is switched off before the assertions on the result, leaving the simulator
        // answering normally for the remaining tests.
        QVERIFY(sim->control("fault off").startsWith("ok"));
        QCOMPARE(checked.count(), 1);
        QCOMPARE(checked.first().at(1).toBool(), false);
        QVERIFY(block->messageLabel->text().startsWith(language.translate("ErrConfigNotVerified")));
        QVERIFY(!block->messageLabel->text().contains(language.translate("InfoConfigVerified")));
    }

    void foreignFileLeavesTheFormAlone()
    {
        QFile in(saved);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        // The replacement needs the saved JSON to hold exactly this spacing; the copy then claims
        // another hardware edition than the device.
        text.replace("\"HardwareEditionCode\": 1", "\"HardwareEditionCode\": 3");
        const QString foreign = dir.filePath("foreign.onxcfg.json");
        QFile out(foreign);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        int loads = 0;
        connect(block.get(), &ConfigFileBlock::loadIntoForm, this, [&] { ++loads; });
        block->askOpenPath = [&](const QString &) { return foreign; };
        QVERIFY(press(block->loadButton));
        QCOMPARE(loads, 0);
        QVERIFY(block->messageLabel->text().contains(language.translate("InfoConfigNoLoad")));
        QVERIFY(block->messageLabel->text().contains("Cirn"));

        const QString broken = dir.filePath("broken.onxcfg.json");
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not json");
        b.close();
        block->askOpenPath = [&](const QString &) { return broken; };
        // The broken file is refused synchronously, so there is no idle to wait for and the
        // message is checked at once.
        block->loadButton->click(); // refused before any device read
        QCOMPARE(loads, 0);
        QVERIFY(block->messageLabel->text().contains(language.translate("InfoConfigNoLoad")));
    }

    void logbookViewOrderFilterExport()
    {
        Logbook logbook(dir.filePath("view.sqlite"));
        client->getData(); // the serial number the view shows
        // Entries are added login, write, calibration; the view lists newest first, so the
        // calibration is row 0 and the login row 2.
        for (const auto &[kind, what] : {std::pair{LogbookEntry::Login, "Access level"},
                                         std::pair{LogbookEntry::Write, "AvgGranularity"},
                                         std::pair{LogbookEntry::Calibration, "4-20 mA calibration codes"}}) {
            LogbookEntry e;
            e.serial = "1234567";
            e.kind = kind;
            e.what = what;
            e.newValue = "12.5";
            QVERIFY(logbook.add(e));
        }
        LogbookView view(logbook, *client);
        view.show();
        const auto shown = [&view](int row, int column) {
            return view.model->index(row, column).data().toString();
        };
        QCOMPARE(view.model->rowCount(), 3);
        QCOMPARE(shown(0, 2), QString("4-20 mA calibration codes"));
        QCOMPARE(shown(2, 2), QString("Access level"));
        view.kindFilter->setCurrentIndex(2); // configuration writes
        QCOMPARE(view.model->rowCount(), 1);
        // The stored name AvgGranularity is shown under its translated form title.
        QCOMPARE(shown(0, 2), language.translate("SetAvgGranularity"));

        view.formatDropDown->setCurrentIndex(1);
        view.askExportPath = [&] { return dir.filePath("semicolon.csv"); };
        view.exportButton->click();
        QFile csv(dir.filePath("semicolon.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QVERIFY(lines.value(0).contains("onx")); // the tool's version first, then the header
        QVERIFY(lines.value(2).contains(";1234567;write;AvgGranularity;;12,5;"));
        QVERIFY(view.messageLabel->text().contains("semicolon.csv"));
    }

    void cleanupTestCase()
    {
        // The block is destroyed before the client disconnects because it was built on a reference
        // to the client; terminate must report exit code 0.
        block.reset();
        client->disconnect();
        QCOMPARE(sim->terminate(), 0);
    }
};

QTEST_MAIN(TestConfigFileBlock)
#include "tst_ConfigFileBlock.moc"
