// The login page under branding profile 1: its pictures and texts, the login line following the frame,
// the German titles after a language change, and the close that takes the other pages along.
#include "catalogue/ImagePath.h"
#include "catalogue/KeyText.h"
#include "catalogue/Logos.h"
#include "pages/login/LoginPage.h"
#include "tests/support/FrameHarness.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QtTest>

// Both singletons are created with 1 before any page exists, so every test's page is built under
// profile 1; init then puts the language back to 1 before each test, so germanTitles switching it
// cannot leak into the next one.
class TstLoginPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Language::instance(1);
        Logos::instance(1);
    }
    void init() { Language::instance().current_language = 1; }

    void profilePicturesAndTexts();
    void loginLineFollowsTheFrame();
    void germanTitles();
    void closeTakesTheOtherPagesAlong();
};

// Builds a page over a harness frame and checks the pictures, the texts, the contact font and that
// constructing the page adopts the frame as its child.
void TstLoginPage::profilePicturesAndTexts()
{
    FrameHarness h;
    LoginPage page(h.client, h.frame);
    // Each picture is the profile's own, scaled down to leave the login form room on a laptop screen.
    const QList<QPair<const QLabel *, QString>> pictures{{page.logoLabel, "logo_long_p1.png"},
                                                         {page.onxLabel, "device_p1.png"},
                                                         {page.blankLabel, "blank_p1.png"}};
    // The shown pixmap must be no taller than 80 pixels and never enlarged. It must equal the
    // original scaled smoothly to that height, converted to the shown format so only the pixels
    // are compared.
    for (const auto &[label, file] : pictures) {
        const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
        const QImage original(ImagePath::instance().of(file));
        QVERIFY2(!original.isNull(), qPrintable(file));
        QVERIFY2(shown.height() <= 80 && shown.height() <= original.height(), qPrintable(file));
        QCOMPARE(shown, original.scaledToHeight(shown.height(), Qt::SmoothTransformation)
                            .convertToFormat(shown.format()));
    }
    QVERIFY(page.onxLabel->alignment() & Qt::AlignRight);
    // contact_info keeps the untranslated key, while the label shows its translation.
    QCOMPARE(page.contact_info, QStringLiteral("ContactDRV"));
    QCOMPARE(page.contact_label->text(), Language::instance().translate("ContactDRV"));
    QCOMPARE(page.copyrightLabel->text(), Language::instance().translate("CopyrightText"));
    QVERIFY(page.copyrightLabel->wordWrap());
    QCOMPARE(page.contact_label->font().pointSize(), 10);
    QCOMPARE(page.loginInfoLabel->text(), Language::instance().translate("InfoNotLogin"));
    QCOMPARE(h.frame.parentWidget(), &page);
}

// The login line shows whatever text the frame's signal carries, unchanged, and a logout puts the
// not-logged-in text back.
void TstLoginPage::loginLineFollowsTheFrame()
{
    FrameHarness h;
    LoginPage page(h.client, h.frame);
    emit h.frame.loginInfoSignal(keyText("InfoLogin", {"1234567", "2"}));
    QCOMPARE(page.loginInfoLabel->text(), keyText("InfoLogin", {"1234567", "2"}));
    h.frame.logout();
    QCOMPARE(page.loginInfoLabel->text(), Language::instance().translate("InfoNotLogin"));
}

void TstLoginPage::germanTitles()
{
    FrameHarness h;
    LoginPage page(h.client, h.frame);
    Language &langua = Language::instance();
    // A stale text first, so the comparison proves update_text rewrote the line rather than
    // leaving the constructor's text.
    page.loginInfoLabel->setText("stale");
    langua.current_language = 2;
    page.update_text();
    QCOMPARE(page.loginInfoLabel->text(), langua.translate("InfoNotLogin"));
    QCOMPARE(page.contact_label->text(), langua.translate("ContactDRV"));
    QCOMPARE(page.copyrightLabel->text(), langua.translate("CopyrightText"));
    QCOMPARE(h.frame.unitTextBox->label->text(), langua.translate("ModbusAddress"));
    QCOMPARE(h.frame.group->title(), langua.translate("LoginTitle"));
    // The address and port labels stay in fixed English whatever the language.
    QCOMPARE(h.frame.ipAddressTextBox->label->text(), QStringLiteral("IP Address"));
    QCOMPARE(h.frame.tcpPortTextBox->label->text(), QStringLiteral("Port"));
    // Switching back without calling update_text leaves the language-2 title in place, so titles
    // change only when the texts are re-read.
    langua.current_language = 1;
    QVERIFY(h.frame.group->title() != langua.translate("LoginTitle"));
}

// The other pages are shown first, so their being hidden afterwards can only come from the page's
// close; set_windows_instances has to run before close for it to reach them.
void TstLoginPage::closeTakesTheOtherPagesAlong()
{
    FrameHarness h;
    LoginPage page(h.client, h.frame);
    QWidget menu, output, validation, info;
    for (QWidget *other : {&menu, &output, &validation, &info})
        other->show();
    page.set_windows_instances(&menu, &output, &validation, &info);
    page.show();
    QVERIFY(page.close());
    for (QWidget *other : {&menu, &output, &validation, &info})
        QVERIFY(!other->isVisible());
}

QTEST_MAIN(TstLoginPage)
#include "tst_loginpage.moc"
