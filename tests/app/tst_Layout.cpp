// The window on a 1366 × 768 laptop screen, in each language, for the branding profile named by
// ONX_TEST_PROFILE (ctest runs one process per profile: the profile is fixed for a process). On every
// tab nothing scrolls sideways, no control lies outside the view and every text fits its widget; the
// widest texts that appear later (the "partly stale" note, the forced-output strip) are shown too.
#include "app/OnxGUI.h"
#include "app/Palette.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "pages/configfile/ConfigFileBlock.h"
#include "pages/login/LoginPage.h"
#include "pages/output/NumericalData.h"
#include "pages/output/OutputNumerical.h"
#include "pages/settings/AnalogCalib.h"
#include "pages/settings/Boosting.h"
#include "pages/settings/ForcedOutputBanner.h"
#include "pages/settings/ForcedOutputGuard.h"
#include "pages/settings/Logging.h"
#include "pages/settings/Menu.h"
#include "pages/settings/SetupFrame.h"
#include "pages/validation/CalibrationProcedure.h"
#include "pages/validation/Validation.h"
#include "tests/support/IsolatedSettings.h"
#include "ui/ConsolePane.h"
#include "ui/UI_helper.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// A 1366 × 768 screen less a 40-pixel task bar, less the title bar and borders of a framed window.
const QSize laptopClientArea(1350, 690);

int testProfile()
{
    bool ok = false;
    const int profile = qEnvironmentVariableIntValue("ONX_TEST_PROFILE", &ok);
    return ok ? profile : 0;
}

QString nameOf(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        text = group->title();
    return QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), text.left(60));
}

// The room a label's text needs: one line, or the height its wrapping takes at its width.
bool labelFits(const QLabel *label)
{
    const QRect room = label->contentsRect().adjusted(label->indent() > 0 ? label->indent() : 0, 0, 0, 0);
    if (label->wordWrap())
        return room.height() + 1 >= label->heightForWidth(label->width()) - 2 * label->frameWidth();
    if (Qt::mightBeRichText(label->text())) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        document.setDocumentMargin(0);
        return room.width() + 1 >= document.idealWidth();
    }
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &line : label->text().split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return room.width() >= widest &&
           room.height() >= metrics.height() * label->text().count('\n') + metrics.ascent();
}

bool buttonFits(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return true;
    return button->width() >= QFontMetrics(button->font()).horizontalAdvance(button->text());
}

// The title's box inside the group box: whole, and not above its top edge.
bool groupTitleFits(const QGroupBox *group)
{
    if (group->title().isEmpty())
        return true;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    const QRect title =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QFontMetrics metrics(group->font());
    return title.top() >= 0 && title.height() >= metrics.height() && title.right() <= group->width() &&
           title.width() >= metrics.horizontalAdvance(group->title());
}

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QProgressBar *>(widget);
}

// The part of `widget` that the scroll areas around it let through, in window coordinates.
QRect visiblePart(const QWidget *widget, const QWidget *window)
{
    QRect seen(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (up->objectName() == QLatin1String("qt_scrollarea_viewport"))
            seen &= QRect(up->mapTo(window, QPoint()), up->size());
    return seen & window->rect();
}

// How much of the widget's width the scroll areas around it and the window let through.
int seenAcross(const QWidget *widget, const QWidget *window)
{
    const QRect whole(widget->mapTo(window, QPoint()), widget->size());
    QRect seen = whole;
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (up->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            const QRect view(up->mapTo(window, QPoint()), up->size());
            seen.setLeft(std::max(seen.left(), view.left()));
            seen.setRight(std::min(seen.right(), view.right()));
        }
    seen.setLeft(std::max(seen.left(), 0));
    seen.setRight(std::min(seen.right(), window->width() - 1));
    return std::max(0, seen.width());
}

QStringList layoutProblems(QWidget *page, QWidget *window)
{
    QStringList problems;
    for (const QScrollArea *area : window->findChildren<QScrollArea *>())
        if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0)
            problems << QStringLiteral("sideways scroll bar of %1 px in %2 around %3")
                            .arg(area->horizontalScrollBar()->maximum())
                            .arg(area->parentWidget()->metaObject()->className())
                            .arg(area->widget() ? area->widget()->metaObject()->className() : "nothing");
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && !label->text().isEmpty() && !labelFits(label))
            problems << QStringLiteral("text does not fit: %1 (%2 × %3)")
                            .arg(nameOf(widget))
                            .arg(widget->width())
                            .arg(widget->height());
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (button && !buttonFits(button))
            problems
                << QStringLiteral("text does not fit: %1 (%2 px)").arg(nameOf(widget)).arg(widget->width());
        const auto *group = qobject_cast<const QGroupBox *>(widget);
        if (group && !groupTitleFits(group))
            problems << QStringLiteral("group title cut: %1").arg(nameOf(widget));
        // Sideways every control must be in view; downwards a page may scroll.
        if (isControl(widget)) {
            const int seen = seenAcross(widget, window);
            if (seen < widget->width())
                problems << QStringLiteral("outside the view: %1 (%2 of %3 px seen)")
                                .arg(nameOf(widget))
                                .arg(seen)
                                .arg(widget->width());
        }
    }
    return problems;
}

using Places = QHash<const QWidget *, QRect>;

// Where every visible widget of the page sits in the window, but `mover` and what it holds.
Places placesOn(const QWidget *page, const QWidget *window, const QWidget *mover)
{
    Places places;
    for (const QWidget *widget : page->findChildren<QWidget *>())
        if (widget->isVisible() && widget != mover && !mover->isAncestorOf(widget))
            places.insert(widget, QRect(widget->mapTo(window, QPoint()), widget->size()));
    return places;
}

QStringList movedBetween(const Places &before, const Places &after)
{
    QStringList moved;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            moved << QStringLiteral("%1 from %2,%3 %4×%5")
                         .arg(nameOf(it.key()))
                         .arg(it.value().x())
                         .arg(it.value().y())
                         .arg(it.value().width())
                         .arg(it.value().height());
    return moved;
}

} // namespace

class tst_Layout : public QObject
{
    Q_OBJECT
    IsolatedSettings settings;
    std::unique_ptr<OnxGUI> window;

    QStringList movesWhile(int tab, QWidget *mover, const std::function<void()> &change)
    {
        showTab(tab);
        QWidget *page = window->tabWidget()->widget(tab);
        const Places before = placesOn(page, window.get(), mover);
        change();
        settle();
        return movedBetween(before, placesOn(page, window.get(), mover));
    }

    // As the user picks it: the frame switches the catalogue and every page re-reads its texts.
    void useLanguage(int language)
    {
        window->connection()->LanguageDropDownLabel->dropDown->setCurrentIndex(language - 1);
        QCOMPARE(Language::instance().current_language.load(), language);
    }

    void showTab(int tab)
    {
        window->tabWidget()->setCurrentIndex(tab);
        settle();
    }

    // Nested layouts and scroll areas pass a change on one level per round.
    static void settle()
    {
        for (int round = 0; round < 5; ++round) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/Images/Languages.csv"))
            QSKIP("the catalogue is not beside the test binary");
        // Widths measured with a stand-in font would say nothing about the real window.
        QApplication::setStyle("Fusion");
        QApplication::setPalette(setup_color(testProfile()));
        install_font_fallbacks();
        // Qt may name a family with its foundry: "URW Gothic [UKWN]".
        const QStringList installed = QFontDatabase().families();
        for (const QString family : {"URW Gothic", "WenQuanYi Micro Hei", "DejaVu Sans"})
            QVERIFY2(std::any_of(installed.begin(), installed.end(),
                                 [&](const QString &name) { return name.startsWith(family); }),
                     qPrintable(family + " is not installed (scripts/setup)"));
        QVERIFY(QFontInfo(shared_font()).family().startsWith("URW Gothic"));

        window = std::make_unique<OnxGUI>(testProfile(), std::make_unique<MemoryCredentialStore>());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // After the first show, which fits the window to the offscreen screen (800 × 600).
        QApplication::processEvents();
        window->resize(laptopClientArea);
        window->accept(5, true);
        // The widest states the pages reach later.
        static_cast<QLabel *>(window->settingsPage()->setupFrame->applyNotification)
            ->setText(Language::instance().translate("WarnFormPartlyStale"));
        window->outputGuard()->adoptFound(800);
    }

    void cleanupTestCase() { window.reset(); }

    void everyTabFits_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("tab");
        for (int language = 1; language <= 3; ++language)
            for (int tab = 0; tab < 5; ++tab)
                QTest::addRow("profile %d, language %d, tab %d", testProfile(), language, tab)
                    << language << tab;
    }
    void everyTabFits()
    {
        QFETCH(int, language);
        QFETCH(int, tab);
        useLanguage(language);
        showTab(tab);
        const QStringList problems = layoutProblems(window->tabWidget()->widget(tab), window.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    // The values that matter most on site are not hidden below the panel's fold.
    void temperatureAndPressureInView_data()
    {
        QTest::addColumn<int>("language");
        for (int language = 1; language <= 3; ++language)
            QTest::addRow("language %d", language) << language;
    }
    void temperatureAndPressureInView()
    {
        QFETCH(int, language);
        useLanguage(language);
        showTab(2);
        auto *page = window->tabWidget()->findChild<OutputNumerical *>();
        QVERIFY(page);
        for (const QString &key : {QStringLiteral("Temperature"), QStringLiteral("Pressure")}) {
            const QLabel *row = page->numericalData->dataLabels.at(Defines::outputValues.indexOf(key));
            QCOMPARE(visiblePart(row, window.get()).size(), row->size());
        }
    }

    // Faults of blocks that another branch reworks; an unexpected pass says their exception above can go.
    // The configuration-file block keeps its title inside its margin; a console line longer than the
    // login page is shortened there, whole in the tooltip.
    void fileBlockTitleAndLongConsoleLine()
    {
        useLanguage(2);
        showTab(1);
        QVERIFY(groupTitleFits(window->settingsPage()->configFile));
        showTab(0);
        auto *console = window->loginPage()->findChild<ConsolePane *>();
        QVERIFY(console);
        const QString longLine = QString("Verbindung ").repeated(60).trimmed();
        QTextCursor end(console->view->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        end.insertText(longLine);
        QVERIFY(labelFits(console->newestLine));
        QVERIFY(console->newestLine->text() != longLine);
        QCOMPARE(console->newestLine->toolTip(), longLine);
    }

    // A button shows the progress or the outcome of what it started: the page around it stays put.
    void changingButtonTextsMoveNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QAbstractButton *>("button");
        QTest::addColumn<QStringList>("keys");
        Menu *menu = window->settingsPage();
        AnalogCalib *calib = menu->setupFrame->analogCalib;
        auto *validation = qobject_cast<Validation *>(window->tabWidget()->widget(3));
        QVERIFY(validation);
        QTest::newRow("login") << 0 << static_cast<QAbstractButton *>(window->connection()->loginButton)
                               << QStringList{"InfoLoginProcess", "Logout", "Login"};
        QTest::newRow("form apply") << 1 << static_cast<QAbstractButton *>(menu->setupFrame->applyButton)
                                    << QStringList{"ApplyingChanges", "Apply"};
        QTest::newRow("4-20 mA test") << 1 << static_cast<QAbstractButton *>(calib->overrideDACButton)
                                      << QStringList{"AnalogStopButton", "AnalogStartButton"};
        QTest::newRow("calibration apply") << 1 << static_cast<QAbstractButton *>(calib->applyCalibButton)
                                           << QStringList{"ApplyingValues", "Apply"};
        QTest::newRow("logging") << 1 << static_cast<QAbstractButton *>(menu->logging->startLoggingButton)
                                 << QStringList{"StopLogging", "StartLogging"};
        QTest::newRow("boost") << 1 << static_cast<QAbstractButton *>(menu->boostButton->boostButton)
                               << QStringList{"InfoBoostingSeconds", "Boost5Min"};
        QTest::newRow("validation") << 3 << static_cast<QAbstractButton *>(validation->startValidationButton)
                                    << QStringList{"ValidationRunning", "CheckListNotCompleted"};
        for (CalibrationProcedure *procedure : validation->findChildren<CalibrationProcedure *>()) {
            const ProcedureRow &row = procedure->row;
            QTest::addRow("%s", qPrintable(row.startKey))
                << 3 << static_cast<QAbstractButton *>(procedure->startButton)
                << QStringList{row.runningKey, row.successKey, row.failureKey, "CheckListNotCompleted"};
        }
    }
    void changingButtonTextsMoveNothing()
    {
        QFETCH(int, tab);
        QFETCH(QAbstractButton *, button);
        QFETCH(QStringList, keys);
        for (int language = 1; language <= 3; ++language) {
            useLanguage(language);
            const QString shown = button->text();
            const QStringList moved = movesWhile(tab, button, [&] {
                for (const QString &key : keys) {
                    const QString text = Language::instance().translate(key);
                    button->setText(text.contains("%1") ? text.arg(299.5) : text);
                    settle();
                }
            });
            button->setText(shown);
            QVERIFY2(moved.isEmpty(), qPrintable(QString("language %1: ").arg(language) + moved.join("\n")));
        }
    }

    void forcedOutputStripMovesNothing()
    {
        auto *banner = window->findChild<ForcedOutputBanner *>();
        QVERIFY(banner);
        for (int tab = 0; tab < window->tabWidget()->count(); ++tab) {
            const QStringList moved =
                movesWhile(tab, banner, [&] { banner->setVisible(!banner->isVisible()); });
            QVERIFY2(moved.isEmpty(), qPrintable(moved.join("\n")));
        }
    }
};

QTEST_MAIN(tst_Layout)
#include "tst_Layout.moc"
