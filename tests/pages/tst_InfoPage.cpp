// The information page: its description and standards lines, the figure of the current language, the
// login text and the language change.
#include "catalogue/ImagePath.h"
#include "pages/common/PageHeader.h"
#include "pages/info/InfoFrame.h"
#include "pages/info/InfoPage.h"
#include "tests/support/FrameHarness.h"

#include <QGroupBox>
#include <QLabel>
#include <QtTest>

// Each test builds its own InfoPage over a fresh FrameHarness, so no page state carries over from
// one test to the next; only the Language singleton is shared.
class tst_InfoPage : public QObject
{
    Q_OBJECT
private slots:
    // Touches Language::instance() once, before any test runs.
    void initTestCase() { Language::instance(); }
    // Each test starts in language 1, because figurePerLanguage sets codes 2 and 3 and never sets
    // them back.
    void init() { Language::instance().current_language = 1; }

    void linesInOrder();
    void figurePerLanguage_data();
    void figurePerLanguage();
    void languageChangeRereadsEverything();
    void loginTextReachesTheHeader();
};

namespace {

// Collects the text of each description label in the frame's own order, so that positions can be
// checked by index.
QStringList texts(const InfoFrame *frame)
{
    QStringList out;
    for (const QLabel *label : frame->descLabels)
        out << label->text();
    return out;
}

// Copies the figure label's pixmap and turns it into an image, so that it can be compared pixel by
// pixel.
QImage figureOf(const InfoPage &page)
{
    return page.figureLabel->pixmap(Qt::ReturnByValue).toImage();
}

QImage pictureFile(const QString &name)
{
    // Converting to ARGB32 gives the catalogue file the same format as the converted shown figure,
    // so both sides of a comparison share one format.
    return QImage(ImagePath::instance().of(name)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void tst_InfoPage::linesInOrder()
{
    FrameHarness h;
    InfoPage page(h.client, h.frame);
    const Language &langua = Language::instance();
    const QStringList output = texts(page.descLabels1);
    // The checks pin positions 6, 7 and 9 to keys 7, 9 and 11, and key 8 must not appear. The
    // output frame therefore skips that description, and the checked lines after it each sit one
    // key further on, so the ten lines end at key 11.
    QCOMPARE(output.size(), 10);
    QCOMPARE(output.at(6), langua.translate(QStringLiteral("OutputDescription7")));
    QCOMPARE(output.at(7), langua.translate(QStringLiteral("OutputDescription9")));
    QCOMPARE(output.at(9), langua.translate(QStringLiteral("OutputDescription11")));
    QVERIFY(!output.contains(langua.translate(QStringLiteral("OutputDescription8"))));
    QCOMPARE(texts(page.descLabels2),
             langua.translate(QStringList{"InfoStandards1", "InfoStandards2", "InfoStandards3",
                                          "InfoStandards4", "InfoStandards5"}));
    // All lines of both frames, ten and five, must carry the same 9 pt style sheet.
    for (const QLabel *line : page.descLabels1->descLabels + page.descLabels2->descLabels)
        QCOMPARE(line->styleSheet(), QStringLiteral("QLabel{font-size: 9pt;}"));
    QCOMPARE(page.propertiesGroup->title(), langua.translate(QStringLiteral("PROPERTIESINFORMATION")));
    QCOMPARE(page.standardsGroup->title(), langua.translate(QStringLiteral("STANDARDSINFORMATION")));
}

void tst_InfoPage::figurePerLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << 1 << "info_figure_en.png";
    QTest::newRow("German") << 2 << "info_figure_de.png";
    QTest::newRow("Chinese") << 3 << "info_figure_zh.png";
}

void tst_InfoPage::figurePerLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, file);
    // The language is set before the page is built, because here the figure is chosen in the
    // constructor and no update_text call follows.
    Language::instance().current_language = language;
    FrameHarness h;
    InfoPage page(h.client, h.frame);
    const QImage shown = figureOf(page).convertToFormat(QImage::Format_ARGB32);
    // The figure for every language is expected at 800 × 484 pixels.
    QCOMPARE(shown.size(), QSize(800, 484));
    QCOMPARE(shown, pictureFile(file));
}

void tst_InfoPage::languageChangeRereadsEverything()
{
    FrameHarness h;
    InfoPage page(h.client, h.frame);
    const QImage english = figureOf(page);
    const QString englishTitle = page.propertiesGroup->title();

    Language::instance().current_language = 2;
    // update_text alone must reread the figure, both group titles and both label lists for the new
    // language, without rebuilding the page.
    page.update_text();
    const Language &langua = Language::instance();
    QCOMPARE(figureOf(page).convertToFormat(QImage::Format_ARGB32),
             pictureFile(QStringLiteral("info_figure_de.png")));
    QVERIFY(figureOf(page) != english);
    QCOMPARE(page.propertiesGroup->title(), langua.translate(QStringLiteral("PROPERTIESINFORMATION")));
    QVERIFY(page.propertiesGroup->title() != englishTitle);
    QCOMPARE(page.standardsGroup->title(), langua.translate(QStringLiteral("STANDARDSINFORMATION")));
    QCOMPARE(page.descLabels1->descLabels.at(7)->text(),
             langua.translate(QStringLiteral("OutputDescription9")));
    QCOMPARE(page.descLabels2->descLabels.at(4)->text(), langua.translate(QStringLiteral("InfoStandards5")));

    // Switching back and calling update_text again must restore the exact English figure captured
    // at the start; no format conversion is needed, since both images come from the same label.
    Language::instance().current_language = 1;
    page.update_text();
    QCOMPARE(figureOf(page), english);
}

void tst_InfoPage::loginTextReachesTheHeader()
{
    FrameHarness h;
    InfoPage page(h.client, h.frame);
    QCOMPARE(page.header->loginInfoLabel->text(),
             Language::instance().translate(QStringLiteral("InfoNotLogin")));
    // The text of the frame's loginInfoSignal reaches the header label exactly as sent, with no
    // translation.
    emit h.frame.loginInfoSignal(QStringLiteral("Logged in"));
    QCOMPARE(page.header->loginInfoLabel->text(), QStringLiteral("Logged in"));
}

QTEST_MAIN(tst_InfoPage)
#include "tst_InfoPage.moc"
