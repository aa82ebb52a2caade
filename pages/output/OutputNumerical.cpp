/*
 * Builds the Output page and feeds it. The constructor creates the widgets, wires them and lays
 * them out, then starts both acquisition threads, whose records come back to updateGraph through a
 * queued connection. Each record updates, in order, the freshness title, both panels, one graph
 * point for the selected key and the identity flag. The plot limits live in two optionals.
 * Restore, a new selection and a change of unit system empty them, and the next record refills
 * them from the min/max table and writes them into the fields. Apply sets them from the fields
 * instead.
 */
#include "OutputNumerical.h"

#include "registers/ParameterRecord.h"

#include "LinePlot.h"
#include "NumericalData.h"
#include "NumericalParam.h"
#include "OutputFormat.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/ImagePath.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "pages/common/PageHeader.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"
#include "ui/SharedFont.h"
#include "ui/sleep_x_msec.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fraction passed to setYRange only by Apply; default limits go in without a margin.
constexpr double applyMargin = 0.1;
// Bounds and decimal count for the validators of the minimum and maximum fields: ±1000000 with up
// to five decimals.
constexpr double fieldLimit = 1000000.0;
constexpr int fieldDecimals = 5;

// The %1 takes the label font size, which panelGroup fills in: 13 pt for the values and 9.5 pt for
// the parameters.
const QString panelStyle = QStringLiteral("QLabel { font-size: %1pt;} QGroupBox { border: 0.5px solid white; "
                                          "border-radius: 0px; margin-top: 15px; "
                                          "margin-bottom: 7px; padding: 0px}") +
                           Defines::groupTitleStyle;
const QString buttonBoxStyle =
    QStringLiteral(
        "QGroupBox { border: 0px solid white; border-radius: 0px; margin-top: 0px; margin-bottom: 0px}") +
    Defines::groupTitleStyle;

QString translate(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

// Limits as the user would type them: -10, 60, 0.0038.
QString plainNumber(double value)
{
    // 'g' with FloatingPointShortest gives the fewest digits that read back as the same double, so
    // a default of 0.0038 shows as 0.0038.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QScrollArea *scrolledPanel(QWidget *panel, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable so the panel takes the viewport's width; with the horizontal bar off, only rows
    // can overflow, and they scroll vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(panel);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The panel scrolls inside its frame when the screen is too low for all its rows, so the graph below it
// keeps a share of the height; a footer stays in view below it.
QGroupBox *panelGroup(QWidget *panel, const QString &labelSize, QWidget *parent, QWidget *footer = nullptr)
{
    auto *group = new QGroupBox(parent);
    group->setStyleSheet(panelStyle.arg(labelSize));
    group->setFont(shared_font());
    panel->setAutoFillBackground(false);
    auto *box = new QVBoxLayout(group);
    box->addWidget(scrolledPanel(panel, group));
    if (footer)
        box->addWidget(footer);
    return group;
}

// A button under an empty label, so that it lines up with the labelled fields beside it.
QGroupBox *alignedButtonBox(QPushButton *button, QWidget *parent)
{
    auto *group = new QGroupBox(parent);
    group->setStyleSheet(buttonBoxStyle);
    auto *box = new QVBoxLayout(group);
    box->addWidget(new QLabel(group));
    box->addWidget(button);
    return group;
}

int unitCodeOf(const Record &paramDict)
{
    // A record without "Unit" yields 0, which is outside 1..4; the cast truncates the stored
    // double toward zero.
    return static_cast<int>(paramDict.number(QStringLiteral("Unit"), 0.0));
}

bool boostingIn(const Record &paramDict)
{
    return OutputFormat::isBoosting(paramDict.text(QStringLiteral("Status1Register")));
}

} // namespace

// Uses default acquisition schedules and the limit table from the image resource folder.
OutputNumerical::OutputNumerical(Client &sharedClient, ConnectionFrame &frame, QWidget *parent)
    : OutputNumerical(sharedClient, frame, Schedules{},
                      ImagePath::instance().of(QStringLiteral("AnalogMinMax.csv")), parent)
{
}

OutputNumerical::OutputNumerical(Client &sharedClient, ConnectionFrame &frame, const Schedules &schedules,
                                 const QString &analogMinMaxPath, QWidget *parent)
    : QWidget(parent), client(sharedClient), connectionFrame(frame), pollPeriod(schedules.polling.period),
      dataDownloader(std::make_unique<DataDownloader>(sharedClient, schedules.polling)),
      dataProvider(std::make_unique<DataProvider>(sharedClient, schedules.distribution))
{
    // Records travels through a queued connection below, so its type is registered before any
    // record can be emitted.
    qRegisterMetaType<Records>();
    // Order matters: control and appearance use the widgets that geometry creates, and control's
    // update_text needs the group boxes and panels.
    geometry();
    control();
    appearance();
    // Queued, so even a record emitted in this thread waits for the event loop; updateGraph never
    // runs before the constructor has read the limit table below.
    connect(dataProvider.get(), &DataProvider::data_provided, this, &OutputNumerical::updateGraph,
            Qt::QueuedConnection);
    dataProvider->start();
    dataDownloader->start();
    analogMinMax = AnalogMinMax(AnalogMinMax::read_analog_min_max_csv(analogMinMaxPath));
}

// The threads go first: nothing they signal may arrive at a half-destroyed page.
OutputNumerical::~OutputNumerical()
{
    dataProvider.reset();
    dataDownloader.reset();
}

void OutputNumerical::geometry()
{
    header = new PageHeader(this);
    // Created without a parent; the scroll area built in panelGroup takes each one as its widget.
    numericalData = new NumericalData;
    numericalParam = new NumericalParam;
    // The values panel gets numericalData's apart widget as a footer, which stays outside the
    // scrolled area.
    valuesGroup = panelGroup(numericalData, QStringLiteral("13"), this, numericalData->apart);
    paramGroup = panelGroup(numericalParam, QStringLiteral("9.5"), this);
    outputDropDown = new DropDownLabel(translate("GraphicalOutput"), {}, this, false, true,
                                       QStringLiteral("InfoPlotOutput"));
    minLine = new LineLabel(translate("Minimum") + QLatin1Char(':'), {}, false, this, false, true,
                            QStringLiteral("InfoPlotMin"));
    maxLine = new LineLabel(translate("Maximum") + QLatin1Char(':'), {}, false, this, false, true,
                            QStringLiteral("InfoPlotMax"));
    MinMaxButton = new QPushButton(this);
    RestoreButton = new QPushButton(this);
    plot = new LinePlot(QColor(Defines::colors.at(1)), this);
}

void OutputNumerical::control()
{
    for (LineLabel *field : {minLine, maxLine}) {
        // Parented to the line edit. The C locale and standard notation make the field take a
        // point as decimal sign and no exponent, the same form isNumeric parses.
        auto *validator = new QDoubleValidator(-fieldLimit, fieldLimit, fieldDecimals, field->lineEdit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        field->lineEdit->setValidator(validator);
    }
    // Fills the drop-down before its selection is watched; the plot starts under the key itself.
    update_text();
    plot->setTitle(QStringLiteral("Hs"));

    // Connected after the first fill; every later fillDropDown clears and refills the list and so
    // fires outputSelectionChange.
    connect(outputDropDown->dropDown, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputNumerical::outputSelectionChange);
    connect(MinMaxButton, &QPushButton::clicked, this, &OutputNumerical::on_MinMaxButton_clicked);
    connect(RestoreButton, &QPushButton::clicked, this, &OutputNumerical::on_RestoreButton_clicked);
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignal, this, &OutputNumerical::updateLoginInfo);
    // Emitted in this thread only while the link they are about is current: act at once.
    connect(dataDownloader.get(), &DataDownloader::USB_signal, this, &OutputNumerical::perform_logout);
    connect(dataDownloader.get(), &DataDownloader::stale_data_signal, this,
            &OutputNumerical::perform_logout_stale_data);
}

void OutputNumerical::appearance()
{
    for (QGroupBox *group : {valuesGroup, paramGroup})
        group->setFont(shared_font());
    for (QPushButton *button : {MinMaxButton, RestoreButton}) {
        button->setStyleSheet(Defines::activeButtonStyle);
        // Reserves room for both the button's own text and the text sleep_x_msec gets during the
        // block, so the row does not shift while a press is applied.
        reserve_text_size(button, {button->text(), translate("ApplyingValues")});
    }

    auto *controls = new QHBoxLayout;
    controls->addWidget(outputDropDown);
    controls->addWidget(minLine);
    controls->addWidget(maxLine);
    controls->addWidget(alignedButtonBox(MinMaxButton, this));
    controls->addWidget(alignedButtonBox(RestoreButton, this));

    auto *grid = new QGridLayout(this);
    grid->addWidget(header, 0, 0, 1, 2);
    grid->addWidget(valuesGroup, 1, 0);
    grid->addWidget(paramGroup, 1, 1);
    grid->addLayout(controls, 2, 0, 1, 2);
    grid->addWidget(plot, 3, 0, 1, 2);
    // Only the graph row stretches; the panels keep their height and scroll inside it when the
    // window is too low.
    grid->setRowStretch(3, 1);
}

void OutputNumerical::fillDropDown()
{
    outputDropDown->dropDown->clear();
    // Items are the translations of Defines::outputValues in their order, so a combo index is also
    // an index into outputValues, which selectedKey relies on.
    outputDropDown->dropDown->addItems(Language::instance().translate(Defines::outputValues));
}

void OutputNumerical::set_windows_instances(QWidget *menu, QWidget *loginpage, QWidget *validation,
                                            QWidget *infopage)
{
    otherPages.set(menu, loginpage, validation, infopage);
}

void OutputNumerical::updateGraph(const Records &records)
{
    // Stale polls times the poll period in ms, cut down to whole seconds. Three stale polls at 500
    // ms give 1500 / 1000 = 1 s. A single stale poll at 500 ms gives 0 and still counts as fresh.
    showFreshness(int(client.staleCount() * pollPeriod.count() / 1000));
    setData(*records.DataDict, *records.ParamDict);
    identityStep(*records.ParamDict);
}

void OutputNumerical::setData(const Record &dataDict, const Record &paramDict)
{
    showRecord(dataDict, paramDict);
    addGraphPoint(dataDict, paramDict);
}

void OutputNumerical::showRecord(const Record &dataDict, const Record &paramDict)
{
    const int unitCode = unitCodeOf(paramDict);
    const bool boosting = boostingIn(paramDict);
    numericalData->showValues(dataDict, unitCode, boosting);
    // Unit labels change only when the record carries "Unit"; otherwise the previous ones stay.
    if (paramDict.contains(QStringLiteral("Unit")))
        numericalData->showUnits(unitCode);
    numericalParam->showParameters(paramDict);
    // Runs after showValues, so this text replaces the number it wrote into the CO2 label.
    if (OutputFormat::co2Unavailable(paramDict.text(QStringLiteral("Status2Register"))))
        numericalData->valuesLabels.at(Defines::outputValues.indexOf(QStringLiteral("CO2")))
            ->setText(OutputFormat::co2UnavailableText(boosting));
    // Last, once every label has its final text, the CO2 override included.
    numericalData->alignColumns();
}

void OutputNumerical::showFreshness(int seconds)
{
    // Skips the work on each record with the same count; update_text sets staleSeconds to -1 to
    // force one pass.
    if (seconds == staleSeconds)
        return;
    staleSeconds = seconds;
    const bool fresh = seconds == 0;
    valuesGroup->setEnabled(fresh);
    paramGroup->setEnabled(fresh);
    // With 4 seconds of stale data the title is the translated heading, a dash, then the
    // WarnNoFreshData text with 4 filled in.
    valuesGroup->setTitle(fresh ? translate("REPORTEDVALUES")
                                : translate("REPORTEDVALUES") + QStringLiteral("  —  ") +
                                      keyText("WarnNoFreshData", {QString::number(seconds)}));
}

void OutputNumerical::addGraphPoint(const Record &dataDict, const Record &paramDict)
{
    // Empty when no entry is selected; such a key finds nothing in the record below.
    const QString key = selectedKey();
    // limitsUnit is set only together with default limits, so a unit change also drops limits set
    // by Apply.
    if (limitsUnit && *limitsUnit != unitCodeOf(paramDict)) {
        // Limits and points of the old unit would pin every new point to one edge of the plot.
        graph.clear();
        plotMinValue.reset();
        plotMaxValue.reset();
    }
    // Defaults are taken even when the record lacks the selected value, so the fields fill as soon
    // as a record arrives.
    if (!plotMinValue || !plotMaxValue)
        takeDefaultLimits(key, paramDict);
    const RecordValue *value = dataDict.find(key);
    if (!value)
        return;
    // The key's index in outputValues decides how graphValue treats the value: clamped, converted
    // to mbar or passed as it comes.
    const double y = OutputFormat::graphValue(Defines::outputValues.indexOf(key), recordNumber(*value),
                                              unitCodeOf(paramDict), *plotMinValue, *plotMaxValue);
    // A point the plot cannot place is left out rather than drawn at a made-up height.
    if (!std::isfinite(y))
        return;
    graph.append(y);
    // exchange reads and clears the flag in one step, so one request empties the graph once; the
    // point appended just above goes with it.
    if (client.reset_graph.exchange(false))
        graph.clear();
    plot->setLine(graph.abscissa(), graph.values());
}

void OutputNumerical::takeDefaultLimits(const QString &key, const Record &paramDict)
{
    const QPair<double, double> limits = get_analog_min_max(key, paramDict);
    // The defaults go into the fields as well, so pressing Apply without edits keeps the same
    // limits.
    minLine->lineEdit->setText(plainNumber(limits.first));
    maxLine->lineEdit->setText(plainNumber(limits.second));
    plotMinValue = limits.first;
    plotMaxValue = limits.second;
    limitsUnit = unitCodeOf(paramDict);
    // No margin here, unlike Apply.
    plot->setYRange(limits.first, limits.second);
}

QPair<double, double> OutputNumerical::get_analog_min_max(const QString &key, const Record &paramDict) const
{
    // The default pair depends on the key, the unit system and the parameter record's
    // "ReferenceConditions" text.
    return analogMinMax.get_analog_min_max(key, unitCodeOf(paramDict),
                                           paramDict.text(QStringLiteral("ReferenceConditions")));
}

QString OutputNumerical::selectedKey() const
{
    const int index = outputDropDown->dropDown->currentIndex();
    // Index -1 means an empty list. The bound check also keeps a longer list from reading past
    // outputValues.
    return index >= 0 && index < Defines::outputValues.size() ? Defines::outputValues.at(index) : QString();
}

void OutputNumerical::identityStep(const Record &paramDict)
{
    // The counter is fed the serial number of every record. Its result goes to this page's flag,
    // which the identity watcher reads under lock, and to the client.
    const bool flag = identity.next(paramDict.text(QLatin1String(Reg::SerialNumberKey)));
    set_password_OK_for_VEL_ID(flag);
    client.set_password_OK(flag);
}

void OutputNumerical::set_password_OK_for_VEL_ID(bool flag)
{
    // Locked because the identity watcher's thread reads the flag through
    // get_password_OK_for_VEL_ID.
    std::lock_guard<std::mutex> guard(lock_CheckID);
    password_OK_for_VEL_ID = flag;
}

bool OutputNumerical::get_password_OK_for_VEL_ID()
{
    std::lock_guard<std::mutex> guard(lock_CheckID);
    return password_OK_for_VEL_ID;
}

double OutputNumerical::cappValue(double value, double min, double max)
{
    return OutputFormat::cappValue(value, min, max);
}

bool OutputNumerical::isNumeric(const QString &text)
{
    bool ok = false;
    // Parsed in the C locale, like the validator's input; isfinite then rejects any infinity or
    // NaN that parses.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

void OutputNumerical::on_MinMaxButton_clicked()
{
    // The block comes before the checks, so a rejected entry also blocks the button.
    sleep_x_msec(MinMaxButton, int(buttonBlock.count()), translate("ApplyingValues"));
    const QString minText = minLine->lineEdit->text().trimmed();
    const QString maxText = maxLine->lineEdit->text().trimmed();
    // The validator lets partial text such as "" or "-" stay in a field, so both texts are checked
    // again here.
    if (!isNumeric(minText) || !isNumeric(maxText)) {
        custom_print(translate("WarnPlotNum"));
        return;
    }
    const double minimum = QLocale::c().toDouble(minText);
    const double maximum = QLocale::c().toDouble(maxText);
    // Equal limits are refused too: min 5 and max 5 give WarnPlotMin.
    if (minimum >= maximum) {
        custom_print(translate("WarnPlotMin"));
        return;
    }
    // graphValue uses these from the next point on; points already in the graph keep their values.
    plotMinValue = minimum;
    plotMaxValue = maximum;
    // Only Apply adds the 0.1 margin.
    plot->setYRange(minimum, maximum, applyMargin);
    custom_print(keyText("InfoPlotMinMax", {plainNumber(minimum), plainNumber(maximum)}));
}

void OutputNumerical::on_RestoreButton_clicked()
{
    sleep_x_msec(RestoreButton, int(buttonBlock.count()), translate("ApplyingValues"));
    custom_print(translate("InfoSettingDefaultMinMax"));
    // Emptied limits make the next record take the defaults again; the graph itself is kept.
    plotMinValue.reset();
    plotMaxValue.reset();
}

void OutputNumerical::outputSelectionChange()
{
    plot->setTitle(outputDropDown->dropDown->currentText());
    // Sets the client flag on which addGraphPoint clears the graph; the new key's limits come with
    // the next record.
    client.reset_graph = true;
    plotMinValue.reset();
    plotMaxValue.reset();
}

void OutputNumerical::perform_logout()
{
    // With connection type 1 the message names the client's port; with any other it names the
    // address and port typed in the connection frame.
    const bool serial = Language::instance().current_connection_type.load() == 1;
    const QString link = serial ? client.portName()
                                : connectionFrame.ipAddressTextBox->lineEdit->text() + QStringLiteral(":") +
                                      connectionFrame.tcpPortTextBox->lineEdit->text();
    // The message gets the current time as HH:mm:ss and that link.
    connectionFrame.logout(keyText(serial ? "ErrLostCOMPort" : "ErrLostTCPPort",
                                   {QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), link}));
}

void OutputNumerical::perform_logout_stale_data()
{
    connectionFrame.logout(translate("ErrStaleData"));
}

void OutputNumerical::updateLoginInfo(const QString &text)
{
    header->updateLoginInfo(text);
    showFreshness(0); // a login or a logout starts without stale data
}

void OutputNumerical::update_text()
{
    valuesGroup->setTitle(translate("REPORTEDVALUES"));
    // -1 matches no count, so the next call always redraws, and the title and enabled state come
    // back in the new language.
    staleSeconds = -1;
    showFreshness(0);
    paramGroup->setTitle(translate("DEVICEINFORMATION"));
    numericalData->update_text();
    numericalParam->update_text();
    minLine->label->setText(translate("Minimum") + QLatin1Char(':'));
    maxLine->label->setText(translate("Maximum") + QLatin1Char(':'));
    MinMaxButton->setText(translate("Apply"));
    RestoreButton->setText(translate("RestoreDefaultValues"));
    for (QPushButton *button : {MinMaxButton, RestoreButton})
        reserve_text_size(button, {button->text(), translate("ApplyingValues")});
    outputDropDown->label->setText(translate("GraphicalOutput"));
    // After construction this runs with the selection watched, so a refill goes back to the first
    // entry, clears the graph and drops the limits through outputSelectionChange.
    fillDropDown();
}

void OutputNumerical::stopDistribution()
{
    dataProvider->stop();
}

void OutputNumerical::closeEvent(QCloseEvent *event)
{
    // Stops distribution before the sibling pages are closed with the client, then accepts the
    // close.
    stopDistribution();
    otherPages.closeAll(client);
    event->accept();
}
