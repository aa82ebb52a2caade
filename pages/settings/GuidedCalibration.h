#pragma once
// Guided 4-20 mA calibration: the tool drives two test codes, the user types the milliamps a reference
// meter shows for each, and the straight line through both points gives the codes for 4 mA and 20 mA,
// offered to the calibration block's Apply. Refusals (a code outside 0 to 4096, a reading outside 0 to
// 25 mA, no line, codes out of range) show in the block's message line and nothing is written.
// Main thread; the drives go through the client, and each one the device took counts as an output test
// for the guard.
#include <QGroupBox>

#include <optional>

class Client;
class ForcedOutputGuard;
class Language;
class LineLabel;
class QLabel;
class QPushButton;

class GuidedCalibration : public QGroupBox
{
    Q_OBJECT
public:
    GuidedCalibration(Client &client, ForcedOutputGuard &guard, QWidget *parent = nullptr);

    void update_text();

    // "3.98" or "3,98" as milliamps; nothing for a text that is no number.
    static std::optional<double> readingFromText(const QString &text);

    LineLabel *codeA = nullptr;
    LineLabel *codeB = nullptr;
    LineLabel *readingA = nullptr;
    LineLabel *readingB = nullptr;
    QPushButton *driveA = nullptr;
    QPushButton *driveB = nullptr;
    QPushButton *computeButton = nullptr;
    QLabel *message = nullptr;

signals:
    void codesOffered(int code4mA, int code20mA);

private:
    void geometry();
    void control();
    void appearance();
    void drive(LineLabel *codeField);
    void compute();
    std::optional<int> code(LineLabel *field);
    void refuse(const QString &text);

    Client &client;
    ForcedOutputGuard &guard;
    Language &langua;
};
