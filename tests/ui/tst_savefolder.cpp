// Where the file dialogs start: the documents folder at first, then the folder of the last file
// chosen; never the working folder.
#include "ui/SaveFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

class tst_SaveFolder : public QObject
{
    Q_OBJECT

private slots:
    void startsInDocumentsThenInTheLastFolderChosen()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir work;
        QVERIFY(QDir::setCurrent(work.path()));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(!documents.isEmpty() && documents != work.path());

        QCOMPARE(SaveFolder::start("Veldrin_On-X.csv"), QDir(documents).filePath("Veldrin_On-X.csv"));
        QCOMPARE(SaveFolder::start(), documents);

        SaveFolder::remember(QString()); // a cancelled dialog
        QCOMPARE(SaveFolder::start(), documents);
        SaveFolder::remember("/media/usb/site 7/day1.csv");
        QCOMPARE(SaveFolder::start("7000001_logbook.csv"), QString("/media/usb/site 7/7000001_logbook.csv"));
        // A file chosen before keeps its own folder.
        QCOMPARE(SaveFolder::start("/home/eng/report.csv"), QString("/home/eng/report.csv"));
    }
};

QTEST_MAIN(tst_SaveFolder)
#include "tst_savefolder.moc"
