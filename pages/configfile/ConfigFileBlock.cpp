/*
 * Runs the configuration-file buttons. Device work goes through BackgroundRead: the work lambda
 * captures only the Client pointer and copied values, and the done lambda runs on the GUI thread,
 * where it clears the busy state, shows the message and table, and emits idle. Save and compare
 * read the device through readDevice, while compare-files reads only two files. Load runs
 * ConfigRestore::prepare, sends a target snapshot to the form through loadIntoForm, and keeps the
 * load in pending until formApplied runs verify. Each message goes to the block's label and to the
 * result window.
 */
#include "ConfigFileBlock.h"

#include "registers/ParameterRecord.h"

#include "BackgroundRead.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "config/ConfigReader.h"
#include "config/ConfigSnapshot.h"
#include "connection/LoginTicket.h"
#include "device/Client.h"
#include "ui/SaveFolder.h"
#include "ui/SharedFont.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using ReadResult = std::variant<DeviceConfiguration, ConfigProblem>;
// The configuration suffix as a dialog filter; the open dialog also offers "*".
const QString FileFilter = QStringLiteral("*") + QLatin1String(ConfigFile::Suffix);

} // namespace

ConfigFileBlock::ConfigFileBlock(Client &sharedClient, QWidget *parent)
    : QGroupBox(parent), client(sharedClient), langua(Language::instance())
{
    // Default dialogs are set here, so tests can replace the members after construction.
    askSavePath = [this](const QString &suggested) {
        return SaveFolder::askSave(this, langua.translate("ConfigSave"), suggested, FileFilter);
    };
    askOpenPath = [this](const QString &title) {
        return SaveFolder::askOpen(this, title, QString(), FileFilter + QStringLiteral(";;*"));
    };
    // geometry creates every widget that the later steps use.
    geometry();
    control();
    appearance();
    update_text();
}

void ConfigFileBlock::geometry()
{
    saveButton = new QPushButton(this);
    compareButton = new QPushButton(this);
    compareFilesButton = new QPushButton(this);
    loadButton = new QPushButton(this);
    includeAddress = new QCheckBox(this);
    includeSerial = new QCheckBox(this);
    messageLabel = new QLabel(this);
    resultWindow = new QDialog(this);
    resultMessage = new QLabel(resultWindow);
    // Four columns: name, unit, then the left and right values.
    table = new QTableWidget(0, 4, resultWindow);
}

void ConfigFileBlock::control()
{
    connect(saveButton, &QPushButton::clicked, this, &ConfigFileBlock::on_saveButton_clicked);
    connect(compareButton, &QPushButton::clicked, this, &ConfigFileBlock::on_compareButton_clicked);
    connect(compareFilesButton, &QPushButton::clicked, this, &ConfigFileBlock::on_compareFilesButton_clicked);
    connect(loadButton, &QPushButton::clicked, this, &ConfigFileBlock::on_loadButton_clicked);
}

void ConfigFileBlock::appearance()
{
    setStyleSheet(Defines::fileBlockStyle);
    setFont(shared_font());
    messageLabel->setWordWrap(true);
    resultMessage->setWordWrap(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *window = new QVBoxLayout(resultWindow);
    window->addWidget(resultMessage);
    window->addWidget(table);
    resultWindow->resize(900, 520);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setVerticalSpacing(2);
    int column = 0;
    // Six widgets on row 0 leave column at 6, so the message line spans them all.
    for (QWidget *w : std::initializer_list<QWidget *>{saveButton, compareButton, compareFilesButton,
                                                       loadButton, includeAddress, includeSerial})
        grid->addWidget(w, 0, column++);
    grid->addWidget(messageLabel, 1, 0, 1, column);
    // Not busy: the buttons are enabled with the active style and the message is left alone.
    setBusy(false);
}

void ConfigFileBlock::update_text()
{
    setTitle(langua.translate("ConfigFileTitle"));
    // The result window takes the block's title again on each text update.
    resultWindow->setWindowTitle(title());
    saveButton->setText(langua.translate("ConfigSave"));
    compareButton->setText(langua.translate("ConfigCompare"));
    compareFilesButton->setText(langua.translate("ConfigCompareFiles"));
    loadButton->setText(langua.translate("ConfigLoad"));
    includeAddress->setText(langua.translate("ConfigIncludeAddress"));
    includeSerial->setText(langua.translate("ConfigIncludeSerial"));
}

void ConfigFileBlock::setBusy(bool busy)
{
    for (QPushButton *b : {saveButton, compareButton, compareFilesButton, loadButton}) {
        b->setEnabled(!busy);
        b->setStyleSheet(busy ? Defines::inactiveButtonStyle : Defines::activeButtonStyle);
    }
    // Finishing a read does not clear the busy text; the done callback's message replaces it.
    if (busy)
        showMessage(langua.translate("ConfigBusy"));
}

void ConfigFileBlock::showMessage(const QString &text)
{
    messageLabel->setText(text);
    resultMessage->setText(text);
}

void ConfigFileBlock::showRows(const QString &left, const QString &right,
                               const std::vector<ConfigRow> &identity, const std::vector<ConfigRow> &rows)
{
    // The rows are emptied and the headers set on each call, because the left and right labels
    // change with the action.
    table->setRowCount(0);
    table->setHorizontalHeaderLabels(
        {langua.translate("ConfigColName"), langua.translate("ConfigColUnit"), left, right});
    // Identity rows are greyed and added first, ahead of the counted rows.
    const auto add = [this](const ConfigRow &row, bool counted) {
        const int r = table->rowCount();
        table->insertRow(r);
        const QString cells[] = {ConfigFields::shownName(row.key), row.unit, row.left, row.right};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (!counted)
                item->setForeground(Qt::gray);
            table->setItem(r, c, item);
        }
    };
    for (const ConfigRow &row : identity)
        add(row, false);
    for (const ConfigRow &row : rows)
        add(row, true);
    // Raised as well as shown, so an open window comes forward again.
    resultWindow->show();
    resultWindow->raise();
}

std::optional<DeviceConfiguration> ConfigFileBlock::openFile(const QString &titleKey)
{
    const QString path = askOpenPath(langua.translate(titleKey));
    // A cancelled dialog returns nothing and leaves the message as it was.
    if (path.isEmpty())
        return std::nullopt;
    auto loaded = ConfigFile::load(path);
    if (const auto *problem = std::get_if<ConfigProblem>(&loaded)) {
        showMessage(problem->text(langua));
        // A file that fails to load also empties the table, so no earlier result stays beside the
        // error.
        table->setRowCount(0);
        return std::nullopt;
    }
    return std::get<DeviceConfiguration>(loaded);
}

void ConfigFileBlock::readDevice(const std::function<void(const DeviceConfiguration &)> &use)
{
    setBusy(true);
    // The work captures the client, not this, so the worker thread never touches the widget.
    Client *c = &client;
    BackgroundRead::run<ReadResult>(
        this, [c] { return ConfigReader::read(*c); },
        [this, use](const ReadResult &read) {
            setBusy(false);
            if (const auto *problem = std::get_if<ConfigProblem>(&read)) {
                showMessage(problem->text(langua));
            } else {
                // deviceRead goes out before `use`, for every good read; idle follows on success
                // and on failure alike.
                emit deviceRead(std::get<DeviceConfiguration>(read));
                use(std::get<DeviceConfiguration>(read));
            }
            emit idle();
        });
}

// Silent: no busy state, no message, no idle, and a failed read is dropped.
void ConfigFileBlock::learnDevice()
{
    Client *c = &client;
    BackgroundRead::run<ReadResult>(
        this, [c] { return ConfigReader::read(*c); },
        [this](const ReadResult &read) {
            if (const auto *config = std::get_if<DeviceConfiguration>(&read))
                emit deviceRead(*config);
        });
}

void ConfigFileBlock::on_saveButton_clicked()
{
    readDevice([this](const DeviceConfiguration &config) { saveFile(config); });
}

void ConfigFileBlock::saveFile(const DeviceConfiguration &config)
{
    const QString path = askSavePath(ConfigFile::suggestedName(config));
    if (path.isEmpty()) {
        // Cancelling clears the busy text.
        showMessage(QString());
        return;
    }
    const auto problem = ConfigFile::save(config, path);
    const QString saved = keyText(langua, "InfoConfigSaved", {QDir::toNativeSeparators(path)});
    showMessage(problem ? problem->text(langua) : saved);
    if (!problem)
        print_file_written(saved, path);
    // The table is shown even when saving failed: one row per field with the device value and an
    // empty right column.
    std::vector<ConfigRow> rows;
    for (const ConfigFields::Field &f : ConfigFields::all)
        rows.push_back({f.key,
                        ConfigComparison::unitText(config, f.key),
                        ConfigComparison::valueText(config, f.key),
                        {}});
    // Comparing the configuration with itself yields its identity rows; the right column is
    // cleared so only the device column shows.
    std::vector<ConfigRow> identity = ConfigComparison::compare(config, config).identity;
    for (ConfigRow &row : identity)
        row.right.clear();
    showRows(langua.translate("ConfigColDevice"), QString(), identity, rows);
}

void ConfigFileBlock::on_compareButton_clicked()
{
    // The file is chosen before the device read, so a cancel costs no bus transaction.
    const auto file = openFile("ConfigCompare");
    if (!file)
        return;
    readDevice([this, file = *file](const DeviceConfiguration &device) {
        showComparison(ConfigComparison::compare(file, device), langua.translate("ConfigColFile"),
                       langua.translate("ConfigColDevice"));
    });
}

void ConfigFileBlock::showComparison(const ConfigComparison &cmp, const QString &left, const QString &right)
{
    showMessage(keyText(langua, "InfoConfigDifferences", {QString::number(cmp.differences.size())}));
    showRows(left, right, cmp.identity, cmp.differences);
}

void ConfigFileBlock::on_compareFilesButton_clicked()
{
    const auto left = openFile("ConfigCompareFiles");
    // The second dialog opens only if the first gave a file; the device is not read.
    const auto right = left ? openFile("ConfigCompareFiles") : std::nullopt;
    if (!left || !right)
        return;
    const QString file = langua.translate("ConfigColFile");
    showComparison(ConfigComparison::compare(*left, *right), file + QStringLiteral(" 1"),
                   file + QStringLiteral(" 2"));
}

void ConfigFileBlock::on_loadButton_clicked()
{
    // Without any receiver for loadIntoForm, nothing is asked or read.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ConfigFileBlock::loadIntoForm))) {
        showMessage(langua.translate("ErrConfigNoForm"));
        return;
    }
    // The ticket is taken at the press, so the callback can tell whether the login ended while the
    // dialog or prepare ran.
    const std::optional<LoginTicket> ticket =
        login ? std::optional<LoginTicket>(LoginTicket(*login)) : std::nullopt;
    const QString path = askOpenPath(langua.translate("ConfigLoad"));
    if (path.isEmpty())
        return;
    auto loaded = ConfigFile::load(path);
    if (const auto *problem = std::get_if<ConfigProblem>(&loaded)) {
        showMessage(problem->text(langua) + ' ' + langua.translate("InfoConfigNoLoad"));
        return;
    }
    RestoreOptions options;
    // The checkboxes are read at the press; changing them during the read has no effect.
    options.includeAddress = includeAddress->isChecked();
    options.includeSerial = includeSerial->isChecked();
    const DeviceConfiguration file = std::get<DeviceConfiguration>(loaded);
    setBusy(true);
    Client *c = &client;
    BackgroundRead::run<RestoreResult>(
        this, [c, file, options] { return ConfigRestore::prepare(*c, file, options); },
        [this, file, name = QFileInfo(path).fileName(), ticket](const RestoreResult &r) {
            setBusy(false);
            // A stale login wins over a prepare problem; loadPlan runs only when both checks pass.
            if (ticket && !ticket->stillCurrent(langua.translate("ConfigLoad"))) {
                showMessage(langua.translate("InfoConfigNoLoad"));
            } else if (r.problem) {
                showMessage(r.problem->text(langua) + ' ' + langua.translate("InfoConfigNoLoad"));
            } else {
                loadPlan(name, file, r);
            }
            emit idle();
        });
}

void ConfigFileBlock::loadPlan(const QString &name, const DeviceConfiguration &file, const RestoreResult &r)
{
    // Reached only when r.problem is empty, with the device as it was before the restore.
    const DeviceConfiguration &device = *r.before;
    emit deviceRead(device);
    DeviceConfiguration target = device;
    // The target is the device with each planned key taken from the file; the serial number lives
    // in identity, not in values.
    for (const QString &key : r.plan.keys) {
        if (key == QLatin1String(Reg::SerialNumberKey))
            target.identity.serial = file.identity.serial;
        else
            target.values[key] = file.values.at(key);
    }
    const ConfigComparison change = ConfigComparison::compare(target, device);
    QStringList changed;
    for (const ConfigRow &row : change.differences)
        changed << row.key;
    // The serial is added by its own identity check, apart from the value differences.
    if (target.identity.serial != device.identity.serial)
        changed << QLatin1String(Reg::SerialNumberKey);
    // One line for the loaded file, then one per kept value with its translated reason.
    QStringList message{keyText(langua, "InfoConfigLoaded", {name})};
    for (const KeptValue &kept : r.plan.kept)
        message << keyText(langua, "InfoConfigKept", {kept.key, langua.translate(kept.reasonKey)});
    showMessage(message.join('\n'));
    showRows(langua.translate("ConfigColFile"), langua.translate("ConfigColDevice"), change.identity,
             change.differences);
    // pending is stored before the emit, so formApplied finds it even when a receiver applies at
    // once.
    pending = Pending{name, file, r};
    emit loadIntoForm(ConfigSnapshot::fromConfiguration(target, device, langua), changed);
}

void ConfigFileBlock::formApplied()
{
    if (!pending)
        return;
    // pending is emptied before the read starts, so a second Apply without a new load does
    // nothing.
    Pending p = std::move(*pending);
    pending.reset();
    setBusy(true);
    Client *c = &client;
    BackgroundRead::run<RestoreResult>(
        this,
        [c, p] {
            // verify fills a copy of the prepared result inside the worker.
            RestoreResult r = p.result;
            ConfigRestore::verify(*c, p.file, r);
            return r;
        },
        [this, name = p.fileName](const RestoreResult &r) {
            setBusy(false);
            // Any outcome other than Verified counts as not verified.
            const bool verified = r.outcome == RestoreResult::Outcome::Verified;
            QStringList notTaken;
            for (const ConfigRow &row : r.notTaken)
                notTaken << QStringLiteral("%1: %2 -> %3").arg(row.key, row.left, row.right);
            QStringList message{langua.translate(verified ? "InfoConfigVerified" : "ErrConfigNotVerified")};
            if (r.problem)
                message << r.problem->text(langua);
            showMessage(message.join('\n'));
            showRows(langua.translate("ConfigColFile"), langua.translate("ConfigColDevice"), {}, r.notTaken);
            // Receivers get the problem text when there is one, otherwise the values that did not
            // take.
            emit restoreChecked(name, verified, r.problem ? QStringList{r.problem->text(langua)} : notTaken);
            emit idle();
        });
}
