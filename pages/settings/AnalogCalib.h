#pragma once
// The 4-20 mA calibration block: the DAC codes for 4 mA and 20 mA, written at once by their own Apply,
// and an output test that holds the output at a test code until it is stopped. Codes above 4096 or
// texts that are not whole numbers are refused on the console and nothing is written. Its fields do not
// enable the configuration form's Apply. Main thread; writes go through the client.
#include <QWidget>

#include <optional>

class Client;
class Language;
class LineLabel;
class QGridLayout;
class QPushButton;

class AnalogCalib : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxCode = 4096;

    explicit AnalogCalib(Client &client, QWidget *parent = nullptr);

    void on_CalibButton_clicked();
    void on_TestButton_clicked();
    void on_overrideButton_clicked();
    void update_text();

    // A text of decimal digits only as its number; nothing for any other text.
    static std::optional<qint64> codeFromText(const QString &text);

    Client &client;
    Language &langua;
    bool override_DAC = true; // true while no test runs
    int buttonBlockMs = 3000;

    QPushButton *applyCalibButton = nullptr;
    LineLabel *min_DAC = nullptr;
    LineLabel *max_DAC = nullptr;
    QPushButton *overrideDACButton = nullptr;
    QPushButton *applyDACButton = nullptr;
    LineLabel *test_DAC = nullptr;
    QGridLayout *grid = nullptr;

private:
    void geometry();
    void control();
    void appearance();
    std::optional<int> testCode(bool checkRange);
    void setTesting(bool testing);
};
