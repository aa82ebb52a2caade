#pragma once
// The 4-20 mA calibration block: the DAC codes for 4 mA and 20 mA, written at once by their own Apply,
// and an output test that holds the output at a test code until it is stopped. Codes above 4096 or
// texts that are not whole numbers are refused on the console and nothing is written. Its fields do not
// enable the configuration form's Apply. With an output guard attached, the test reports to it, follows
// its releases, and a guided calibration with a reference meter offers codes for the Apply. Main thread;
// writes go through the client.
#include <QWidget>

#include <optional>

class Client;
class ForcedOutputGuard;
class GuidedCalibration;
class Language;
class LineLabel;
class QDialog;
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

    // Hands in the window's guard: shows the guided calibration's button and lets the guard end a test.
    void attachGuard(ForcedOutputGuard &outputGuard);
    void on_guidedButton_clicked();
    // Puts codes into the calibration fields; the user writes them with the calibration Apply.
    void offerCodes(int code4mA, int code20mA);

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
    QPushButton *guidedButton = nullptr; // hidden until a guard is attached
    QDialog *guidedDialog = nullptr;
    GuidedCalibration *guided = nullptr;
    QGridLayout *grid = nullptr;

private:
    void geometry();
    void control();
    void appearance();
    // Each button that changes its text keeps the width of its widest one.
    void fitButtonTexts();
    std::optional<int> testCode(bool checkRange);
    int stopCode() const;
    void setTesting(bool testing);

    ForcedOutputGuard *guard = nullptr;
};
