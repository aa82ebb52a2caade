// The whole window against onx-sim: while a 4-20 mA test holds the output the "OUTPUT FORCED" strip
// shows on every tab, and closing the window releases the test in the device.
#include "Client.h"
#include "ConnectionFrame.h"
#include "DropDownLabel.h"
#include "ForcedOutputBanner.h"
#include "ForcedOutputGuard.h"
#include "Language.h"
#include "LineLabel.h"
#include "MemoryCredentialStore.h"
#include "MyQComboBox.h"
#include "OnxGUI.h"
#include "SimProcess.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

class tst_ForcedOutputWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir store;

private slots:
    void initTestCase()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path());
    }

    void bannerOnEveryTabAndCloseReleases()
    {
        const auto sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        window.show();
        ConnectionFrame &frame = *window.connection();
        frame.ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(1);
        frame.ipAddressTextBox->lineEdit->setText(QStringLiteral("127.0.0.1"));
        frame.tcpPortTextBox->lineEdit->setText(QString::number(sim->port()));
        frame.GUIPasswordBox->lineEdit->setText(QStringLiteral("ONXGUI"));
        frame.levelPasswordBox->lineEdit->setText(QStringLiteral("LEVEL5"));
        frame.loginButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.tabWidget()->isTabEnabled(1), 15000);

        auto *banner = window.findChild<ForcedOutputBanner *>();
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());
        window.outputGuard()->testStarted(1500);
        QVERIFY(Client::instance().set_DAC_test_code(1500, true));
        QCOMPARE(sim->control("get holding 32"), QString("ok 1"));
        for (int tab = 0; tab < window.tabWidget()->count(); ++tab) {
            window.tabWidget()->setCurrentIndex(tab);
            QVERIFY(banner->isVisible());
            QCOMPARE(banner->text(), Language::instance().translate("OutputForced"));
        }

        window.close();
        QCOMPARE(sim->control("get holding 32"), QString("ok 0"));
        QVERIFY(!window.outputGuard()->isForced());
        QVERIFY(!banner->isVisibleTo(&window));
    }
};

QTEST_MAIN(tst_ForcedOutputWindow)
#include "tst_ForcedOutputWindow.moc"
