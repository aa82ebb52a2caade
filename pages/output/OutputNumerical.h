#pragma once
// The Output tab: the latest measurement and parameter records in two panels and one measured value as
// a rolling line graph with user-set or default limits. It owns the two acquisition threads (created and
// started with the page, running for the life of the program), ends the login on a lost link or stale
// data, and counts serial-number changes for the identity watch after showing each record.
// Main thread; records and link failures arrive as signals emitted in the main thread. The identity flag is
// also read by the identity watcher's thread, under lock_CheckID.
#include "AnalogMinMax.h"
#include "GraphWindow.h"
#include "connection/IdentityCounter.h"
#include "connection/IdentityFlagSource.h"
#include "device/DataDownloader.h"
#include "device/DataProvider.h"
#include "device/Records.h"
#include "pages/common/SiblingPages.h"

#include <QWidget>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class Client;
class ConnectionFrame;
class DropDownLabel;
class LineLabel;
class LinePlot;
class NumericalData;
class NumericalParam;
class PageHeader;
class QGroupBox;
class QPushButton;

class OutputNumerical : public QWidget, public IdentityFlagSource
{
    Q_OBJECT
public:
    struct Schedules
    {
        DataDownloader::Schedule polling;
        DataProvider::Schedule distribution;
    };

    OutputNumerical(Client &client, ConnectionFrame &connectionFrame, QWidget *parent = nullptr);
    // Same with acquisition schedules of its own (tests) and the graph-limit table at `analogMinMaxPath`
    // instead of the one in the resource folder.
    OutputNumerical(Client &client, ConnectionFrame &connectionFrame, const Schedules &schedules,
                    const QString &analogMinMaxPath, QWidget *parent = nullptr);
    ~OutputNumerical() override;

    void set_windows_instances(QWidget *menu, QWidget *loginpage, QWidget *validation, QWidget *infopage);
    // Stops the distribution thread, waiting for a pass under way: no log row is made after it.
    void stopDistribution();

    // One record triple from the distribution thread: display, then the identity step.
    void updateGraph(const Records &data);
    void setData(const Record &dataDict, const Record &paramDict);

    static double cappValue(double value, double min, double max);
    static bool isNumeric(const QString &text);
    QPair<double, double> get_analog_min_max(const QString &key, const Record &paramDict) const;

    void on_MinMaxButton_clicked();
    void on_RestoreButton_clicked();
    void outputSelectionChange();
    void perform_logout();
    void perform_logout_stale_data();
    void updateLoginInfo(const QString &text);
    void update_text();

    void set_password_OK_for_VEL_ID(bool flag);
    bool get_password_OK_for_VEL_ID() override;

    const GraphWindow &graphWindow() const { return graph; }
    std::optional<double> plotMinValue;
    std::optional<double> plotMaxValue;
    // The unit system the plot's limits are in; a record in another one brings its own default limits.
    std::optional<int> limitsUnit;
    // How long Apply and Restore stay blocked after a press (tests shorten it).
    std::chrono::milliseconds buttonBlock{3000};

    PageHeader *header = nullptr;
    QGroupBox *valuesGroup = nullptr;
    QGroupBox *paramGroup = nullptr;
    NumericalData *numericalData = nullptr;
    NumericalParam *numericalParam = nullptr;
    DropDownLabel *outputDropDown = nullptr;
    LineLabel *minLine = nullptr;
    LineLabel *maxLine = nullptr;
    QPushButton *MinMaxButton = nullptr;
    QPushButton *RestoreButton = nullptr;
    LinePlot *plot = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    void fillDropDown();
    void showRecord(const Record &dataDict, const Record &paramDict);
    void addGraphPoint(const Record &dataDict, const Record &paramDict);
    void takeDefaultLimits(const QString &key, const Record &paramDict);
    void identityStep(const Record &paramDict);
    // Greys the panels and says for how long while polls bring no fresh data (the last good record is
    // shown meanwhile); the logout for stale data ends it, as does the next fresh poll.
    void showFreshness(int seconds);
    QString selectedKey() const;

    Client &client;
    ConnectionFrame &connectionFrame;
    GraphWindow graph;
    AnalogMinMax analogMinMax;
    IdentityCounter identity;
    std::chrono::milliseconds pollPeriod;
    int staleSeconds = 0;
    std::mutex lock_CheckID;
    bool password_OK_for_VEL_ID = true; // guarded by lock_CheckID
    SiblingPages otherPages;
    std::unique_ptr<DataDownloader> dataDownloader;
    std::unique_ptr<DataProvider> dataProvider;
};
