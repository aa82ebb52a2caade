// onx-certificate-run HOST PORT OUTDIR [--certify-only]: a whole validation run (thirty minutes) through
// the real window against a running onx-sim, then, with a CO2 reference of 1.2 ± 0.1, the certificate of
// that run in English and in German, and the same report certified again from disk. Prints each verdict
// and PDF. With --certify-only no run is made: the last run is the logbook's (the same settings store and
// logbook as the run's), so a run's report can be certified again by a later build.
#include "app/OnxGUI.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "pages/validation/CertificatePanel.h"
#include "pages/validation/ProcedureGroups.h"
#include "pages/validation/Validation.h"
#include "tools/driver/WindowDriver.h"
#include "ui/LineLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace {

using WindowDriver::waitFor;
using WindowDriver::waitMs;

// Presses `button` and waits for the certificate; prints the block's message and the PDF's path under
// `tag`. False when no certificate was written.
bool certify(CertificatePanel &panel, QPushButton *button, const char *tag)
{
    QEventLoop loop;
    QString pdf;
    QObject::connect(&panel, &CertificatePanel::certificateWritten, &loop, [&](const QString &path) {
        pdf = path;
        loop.quit();
    });
    QObject::connect(&panel, &CertificatePanel::certificateFailed, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    button->click();
    loop.exec();
    std::printf("%s: %s\npdf %s %s\n", tag, qPrintable(panel.message->text()), tag, qPrintable(pdf));
    return !pdf.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    const bool certifyOnly = argc == 5 && QByteArray(argv[4]) == "--certify-only";
    if (argc != 4 && !certifyOnly) {
        std::fprintf(stderr, "usage: onx-certificate-run HOST PORT OUTDIR [--certify-only]\n");
        return 2;
    }
    QApplication app(argc, argv);
    WindowDriver::applyWindowLook();
    const QString outDir = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    QDir().mkpath(outDir);
    const QString report = outDir + "/validation_report.csv";

    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    window.resize(1450, 900);
    window.show();
    ConnectionFrame &frame = *window.connection();
    WindowDriver::fillConnection(frame, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    frame.levelPasswordBox->lineEdit->setText("LEVEL5");
    frame.on_loginButton_clicked();
    if (!waitFor(&frame, &ConnectionFrame::loginInfoSignalTabs, 15000)) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    waitMs(3000);

    Validation &page = *window.findChild<Validation *>();
    window.tabWidget()->setCurrentIndex(3);
    for (QCheckBox *box : page.groups->checkBoxes)
        box->setChecked(true);
    page.setFileDialog([report](QWidget *, const QString &) { return report; });
    CertificatePanel &panel = *page.certificatePanel;
    panel.referenceUsed[3]->setChecked(true); // CO2
    panel.referenceValue[3]->setText("1.2");
    panel.referenceTolerance[3]->setText("0.1");
    panel.operatorName->setText("A. Tester");
    if (!certifyOnly) {
        page.on_startValidationButton_clicked();
        std::printf("run started, report %s\n", qPrintable(report));
        std::fflush(stdout);
        if (!waitFor(&page, &Validation::validationRunEnded, (page.duration + 300) * 1000)) {
            std::fprintf(stderr, "the run did not end\n");
            return 1;
        }
    }

    Language &language = Language::instance();
    bool ok = certify(panel, panel.runButton, "run-en");
    language.current_language = 2;
    ok = certify(panel, panel.runButton, "run-de") && ok;
    language.current_language = 1;
    panel.chooseFile = [report] { return report; };
    ok = certify(panel, panel.fileButton, "disk-en") && ok;
    window.close();
    return ok ? 0 : 1;
}
