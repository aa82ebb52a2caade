/*
 * Checks FloatUtility's two-word encodings. Reals travel as IEEE single-precision bit patterns
 * split into a low and a high 16-bit word, and unsigned integers travel as a 32-bit value split
 * the same way. Each round-trip row encodes a value, compares both words with a known pattern,
 * then decodes the words again. The refusal tests expect EncodingError for reals beyond single
 * range and for integers outside 0 to 4294967295.
 */
#include "registers/FloatUtility.h"

#include <QtTest>
#include <cmath>
#include <limits>

class tst_FloatUtility : public QObject
{
    Q_OBJECT
private slots:
    void realRoundTrip_data();
    void realRoundTrip();
    void joinIsOrderSensitive();
    void specialRealsKeepTheirPatterns();
    void tooLargeRealIsRefused_data();
    void tooLargeRealIsRefused();
    void unsignedRoundTrip_data();
    void unsignedRoundTrip();
    void unsignedOutOfRangeIsRefused_data();
    void unsignedOutOfRangeIsRefused();
};

void tst_FloatUtility::realRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<quint16>("low");
    QTest::addColumn<quint16>("high");
    QTest::addColumn<double>("readBack");
    // 12.7 has no exact single, so the expected read-back is the nearest single widened to double,
    // not 12.7 itself.
    QTest::newRow("12.7") << 12.7 << quint16(0x3333) << quint16(0x414B) << 12.699999809265137;
    QTest::newRow("1.0") << 1.0 << quint16(0x0000) << quint16(0x3F80) << 1.0;
    QTest::newRow("30.0") << 30.0 << quint16(0x0000) << quint16(0x41F0) << 30.0;
    QTest::newRow("0.1") << 0.1 << quint16(0xCCCD) << quint16(0x3DCC) << 0.10000000149011612;
    QTest::newRow("-2.5") << -2.5 << quint16(0x0000) << quint16(0xC020) << -2.5;
    // Negative zero sets only the sign bit, which is 0x8000 in the high word, while the low word
    // stays zero.
    QTest::newRow("negative zero") << -0.0 << quint16(0x0000) << quint16(0x8000) << -0.0;
    // The largest single is 0x7F7FFFFF: biased exponent 254 with every mantissa bit set, split
    // into high 0x7F7F and low 0xFFFF.
    QTest::newRow("largest single") << double(std::numeric_limits<float>::max()) << quint16(0xFFFF)
                                    << quint16(0x7F7F) << double(std::numeric_limits<float>::max());
    // Below half a unit in the last place above the largest single it still rounds down to it.
    QTest::newRow("just above largest single")
        << double(std::numeric_limits<float>::max()) + 0x1p102 << quint16(0xFFFF) << quint16(0x7F7F)
        << double(std::numeric_limits<float>::max());
}

void tst_FloatUtility::realRoundTrip()
{
    QFETCH(double, value);
    QFETCH(quint16, low);
    QFETCH(quint16, high);
    QFETCH(double, readBack);
    // The low half of the single's bits goes to p.low and the high half to p.high, and
    // bits16_to_float takes them back in that same order.
    const WordPair p = float_to_16bits(value);
    QCOMPARE(p.low, low);
    QCOMPARE(p.high, high);
    const double back = bits16_to_float(p.low, p.high);
    QCOMPARE(back, readBack);
    // An equality test cannot tell 0.0 from -0.0, so the sign is compared on its own for the
    // negative zero row.
    QCOMPARE(std::signbit(back), std::signbit(readBack));
}

void tst_FloatUtility::joinIsOrderSensitive()
{
    // With 0x3F80 in the high word the exponent field is 127, giving 1.0; swapped into the low
    // word, the exponent field is zero.
    QCOMPARE(bits16_to_float(0x0000, 0x3F80), 1.0);
    // 0x00003F80 is a single-precision subnormal: 0x3F80 times the smallest one.
    QCOMPARE(bits16_to_float(0x3F80, 0x0000), 0x3F80 * double(std::numeric_limits<float>::denorm_min()));
}

void tst_FloatUtility::specialRealsKeepTheirPatterns()
{
    QCOMPARE(float_to_16bits(std::numeric_limits<double>::infinity()), (WordPair{0x0000, 0x7F80}));
    QCOMPARE(float_to_16bits(-std::numeric_limits<double>::infinity()), (WordPair{0x0000, 0xFF80}));
    const WordPair nan = float_to_16bits(std::numeric_limits<double>::quiet_NaN());
    // Only an all-ones exponent is required here; the sign and mantissa bits chosen for NaN are
    // left open.
    QCOMPARE(nan.high & 0x7F80, 0x7F80);
    QVERIFY(std::isnan(bits16_to_float(nan.low, nan.high)));
    QVERIFY(std::isnan(bits16_to_float(0x0001, 0x7F80))); // signalling pattern still yields a value
    QVERIFY(std::isinf(bits16_to_float(0x0000, 0xFF80)));
}

void tst_FloatUtility::tooLargeRealIsRefused_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("1e39") << 1e39;
    QTest::newRow("-1e39") << -1e39;
    QTest::newRow("largest double") << std::numeric_limits<double>::max();
    // The spacing of singles at the top is 2^104, so 0x1p103 is exactly half a unit, and
    // round-to-nearest would go up to infinity; unlike the 0x1p102 row, this one must be refused.
    QTest::newRow("halfway above largest single") << double(std::numeric_limits<float>::max()) + 0x1p103;
}

void tst_FloatUtility::tooLargeRealIsRefused()
{
    QFETCH(double, value);
    QVERIFY_EXCEPTION_THROWN(float_to_16bits(value), EncodingError);
}

void tst_FloatUtility::unsignedRoundTrip_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<quint16>("low");
    QTest::addColumn<quint16>("high");
    QTest::newRow("0") << qint64(0) << quint16(0) << quint16(0);
    QTest::newRow("1") << qint64(1) << quint16(1) << quint16(0);
    QTest::newRow("65535") << qint64(65535) << quint16(0xFFFF) << quint16(0);
    QTest::newRow("65536") << qint64(65536) << quint16(0) << quint16(1);
    QTest::newRow("0x12345678") << qint64(0x12345678) << quint16(0x5678) << quint16(0x1234);
    // The top of the accepted range sets both words to all ones; the 65536 row above shows the
    // carry into the high word.
    QTest::newRow("4294967295") << qint64(4294967295LL) << quint16(0xFFFF) << quint16(0xFFFF);
}

void tst_FloatUtility::unsignedRoundTrip()
{
    QFETCH(qint64, value);
    QFETCH(quint16, low);
    QFETCH(quint16, high);
    QCOMPARE(Int32To16Bits(value), (WordPair{low, high}));
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(qint64(bits16_to_ulong(low, high)), value);
}

void tst_FloatUtility::unsignedOutOfRangeIsRefused_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("-1") << qint64(-1);
    QTest::newRow("4294967296") << qint64(4294967296LL);
    // The low 32 bits of this value are all zero, so truncating it would give the valid value 0;
    // it must be refused instead.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min();
}

void tst_FloatUtility::unsignedOutOfRangeIsRefused()
{
    QFETCH(qint64, value);
    QVERIFY_EXCEPTION_THROWN(Int32To16Bits(value), EncodingError);
}

QTEST_APPLESS_MAIN(tst_FloatUtility)
#include "tst_FloatUtility.moc"
