#pragma once
// Guided 4-20 mA calibration: the straight line through two converter codes and the milliamps a
// reference meter showed for each gives the codes for 4 mA and 20 mA, rounded to whole codes. Readings
// outside 0 to 25 mA, two equal readings or codes, and results outside 0 to 4096 are refused.
class CalibrationLine
{
public:
    static constexpr double MinReading = 0.0;
    static constexpr double MaxReading = 25.0;
    static constexpr int MaxCode = 4096;

    enum class Error
    {
        None,
        ReadingOutOfRange,
        SamePoint, // equal codes or equal readings: no line
        CodeOutOfRange
    };

    struct Result
    {
        Error error = Error::None;
        int code4mA = 0;
        int code20mA = 0;
    };

    static bool readingAccepted(double milliamps);
    static Result solve(int codeA, double milliampsA, int codeB, double milliampsB);
};
