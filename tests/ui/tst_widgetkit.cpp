// The labelled widget kit: user edits versus programmatic changes, the controller contract, the bound
// fields of the 4-20 mA range, radio groups, password fields, connected-only labels and button blocking.
#include "ui/UI_helper.h"

#include "tests/support/TestCatalogue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// Stands for a page: writes down what its widgets report.
class FakeController : public QWidget, public FormController
{
public:
    // Appends one "edited" per call, so two typed keys must leave two entries in the log.
    void fieldEdited() override { calls.append(QStringLiteral("edited")); }
    // Logs the title and the entry joined by "=", for example "Units=Btu", so a test can see which
    // drop-down reported what.
    void entryPicked(const QString &title, const QString &entry) override
    {
        calls.append(title + '=' + entry);
    }

    // Every report in arrival order; tests compare the whole list, so both missing and extra
    // reports fail.
    QStringList calls;
};

// A link whose connection state the test flips directly through `connected`, to drive what
// NotificationLabel accepts.
class FakeLink : public LinkStatus
{
public:
    bool isConnected() const override { return connected; }
    bool connected = false;
};

// Sends one downward wheel notch (angle delta -120, one standard step) at local point (5, 5).
void turnWheel(QWidget *widget)
{
    // The same point is given in widget and screen coordinates, with no buttons, no modifiers, no
    // scroll phase and no inversion.
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the caller can check the current index right after this
    // returns.
    QApplication::sendEvent(widget, &wheel);
}

// Opens the drop-down's list and presses `row` with the mouse, as a user does.
void pressEntry(QComboBox *combo, int row)
{
    // QTRY_VERIFY polls until the list is visible, because the click below needs a shown viewport
    // to land on.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // The row's rectangle in the view; clicking its centre hits that entry and no neighbour.
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Closes the list in case the click left it open, so the next step starts from a closed
    // drop-down.
    combo->hidePopup();
}

// Linear search by label text; returns nullptr when no button matches, which the callers check
// before use.
QRadioButton *buttonLabelled(NRadioButtons *group, const QString &text)
{
    for (QRadioButton *button : group->radioButtons)
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class TestWidgetKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void wheelNeverChangesTheSelection();
    void dropDownToolTipIsTheWholeEntry();

    void typingIsReportedSetTextIsNot_data();
    void typingIsReportedSetTextIsNot();
    void lineLabelToggleStartsEmpty();

    void pressedEntryIsReportedKeyboardIsNot();
    void dropDownWithoutControllerDoesNothing();

    void radioTogglesDriveEntryAndController_data();
    void radioTogglesDriveEntryAndController();
    void radioGroupsAreIndependent();
    void disabledChoiceLosesItsGreen();
    void radioSetupStartsQuietlyThenReactsToClicks();

    void passwordShowHideSwapsIcon();
    void passwordWithoutActionStaysHidden();

    void notificationLabelNeedsConnection();
    void infoLabelOpensTranslatedText();

    void sleepVariants_data();
    void sleepVariants();
    void sleepOnButtonDeletedMeanwhile();

private:
    // The catalogue file is written here; as a member it lasts for the whole test run, not just
    // for initTestCase.
    QTemporaryDir dir;
    Language *language = nullptr;
};

void TestWidgetKit::initTestCase()
{
    QVERIFY(dir.isValid());
    // Language::instance hands back a reference, kept as a pointer for the tests that translate
    // catalogue keys.
    language = &Language::instance(0, writeCatalogue(dir, kitCatalogue()));
    install_font_fallbacks();
}

// A field narrower than its entry cuts the text; the tooltip follows the entry through a refill.
void TestWidgetKit::dropDownToolTipIsTheWholeEntry()
{
    // The tooltip starts at the first entry and follows setCurrentIndex.
    DropDownLabel titled("Device date and time", {"Use PC date and time", "Set manually"});
    QCOMPARE(titled.dropDown->toolTip(), QString("Use PC date and time"));
    titled.dropDown->setCurrentIndex(1);
    QCOMPARE(titled.dropDown->toolTip(), QString("Set manually"));
    // After clear and a refill, the first new entry becomes current and the tooltip follows it,
    // even without an explicit index change.
    titled.dropDown->clear();
    titled.dropDown->addItems({"PC-Datum und -Uhrzeit verwenden"});
    QCOMPARE(titled.dropDown->toolTip(), QString("PC-Datum und -Uhrzeit verwenden"));
}

void TestWidgetKit::wheelNeverChangesTheSelection()
{
    // A plain QComboBox as a control: if the synthetic wheel event did not move it, the checks on
    // MyQComboBox and DropDownLabel below would prove nothing.
    QComboBox plain;
    plain.addItems({"a", "b", "c"});
    plain.setCurrentIndex(1);
    turnWheel(&plain);
    QVERIFY2(plain.currentIndex() != 1, "the wheel event used here must move a plain combo box");

    // The same event must leave MyQComboBox on index 1.
    MyQComboBox combo;
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(1);
    turnWheel(&combo);
    QCOMPARE(combo.currentIndex(), 1);

    // The drop-down inside DropDownLabel must ignore the wheel too and stay on its first entry.
    DropDownLabel titled("Units", {"x", "y"});
    turnWheel(titled.dropDown);
    QCOMPARE(titled.dropDown->currentIndex(), 0);
}

void TestWidgetKit::typingIsReportedSetTextIsNot_data()
{
    QTest::addColumn<bool>("config");
    // Both values of the third constructor argument must report edits the same way.
    QTest::newRow("framed") << true;
    QTest::newRow("plain") << false;
}

void TestWidgetKit::typingIsReportedSetTextIsNot()
{
    QFETCH(bool, config);
    FakeController controller;
    auto *field = new LineLabel("Modbus address", "1", config, &controller);
    QCOMPARE(field->controller, &controller);
    QCOMPARE(field->lineEdit->text(), QString("1"));
    // A programmatic setText must not reach the controller; only the key clicks below do.
    field->lineEdit->setText("17");
    QVERIFY(controller.calls.isEmpty());
    // keyClicks types "4" then "2", two user edits, hence exactly two "edited" entries.
    QTest::keyClicks(field->lineEdit, "42");
    QCOMPARE(controller.calls, (QStringList{"edited", "edited"}));
}

void TestWidgetKit::lineLabelToggleStartsEmpty()
{
    // With the fifth argument true the field is a PasswordEdit with its toggle; the given default
    // text is not put into it, so it starts empty and masked.
    LineLabel secret("GUI password", "ignored default", false, nullptr, true);
    auto *edit = qobject_cast<PasswordEdit *>(secret.lineEdit);
    QVERIFY(edit);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(edit->togglepasswordAction);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
}

void TestWidgetKit::pressedEntryIsReportedKeyboardIsNot()
{
    FakeController form;
    auto *units = new DropDownLabel("Units", {"MJ", "kWh", "Btu"}, &form, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Index 1 to 2 by the Down key: a keyboard change moves the selection but reports nothing.
    units->dropDown->setCurrentIndex(1);
    units->dropDown->setFocus();
    QTest::keyClick(units->dropDown, Qt::Key_Down);
    QCOMPARE(units->dropDown->currentIndex(), 2);
    QVERIFY(form.calls.isEmpty());

    // Pressing the entry that is already selected still reports it, so reports come from the
    // press, not from an index change.
    pressEntry(units->dropDown, 2); // the entry already selected
    QCOMPARE(form.calls, QStringList{"Units=Btu"});
}

void TestWidgetKit::dropDownWithoutControllerDoesNothing()
{
    QWidget page;
    // No controller is given, so the pointer is null; a mouse press must still change the index
    // and must not try to report.
    auto *lonely = new DropDownLabel(language->translate("4-20mAOutputRange"), {"Default", "Manual"}, &page);
    QCOMPARE(lonely->controller, nullptr);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    pressEntry(lonely->dropDown, 1);
    QCOMPARE(lonely->dropDown->currentIndex(), 1);
}

void TestWidgetKit::radioTogglesDriveEntryAndController_data()
{
    QTest::addColumn<bool>("withNotification");
    QTest::addColumn<QStringList>("expectedCalls");
    // With a notification label the group reports every toggle: "On" once when checked, then "On"
    // again when unchecked, and "Off" when checked; without a label nothing is reported.
    QTest::newRow("with notification label")
        << true << QStringList{"Moving average=On", "Moving average=On", "Moving average=Off"};
    QTest::newRow("without notification label") << false << QStringList{};
}

void TestWidgetKit::radioTogglesDriveEntryAndController()
{
    QFETCH(bool, withNotification);
    QFETCH(QStringList, expectedCalls);
    FakeLink link;
    FakeController form;
    QLineEdit count;
    NotificationLabel note(&link);
    // The group is given the link, the controller, the title, the translated entries, the line
    // edit it enables, the optional notification label and its parent.
    NRadioButtons group(&link, &form, "Moving average",
                        language->translate(QStringList{"InactiveNoMA", "ActiveMA"}), &count,
                        withNotification ? &note : nullptr, &form);
    // The title label shows the title with a colon appended.
    QCOMPARE(group.titleLabel->text(), QString("Moving average:"));
    QRadioButton *off = buttonLabelled(&group, "Off");
    QRadioButton *on = buttonLabelled(&group, "On");
    QVERIFY(off && on);

    // Checking "On" by program enables the count field.
    on->setChecked(true); // by program, as when the form is filled from the device: one toggle
    QVERIFY(count.isEnabled());
    // Checking "Off" unchecks "On", so two toggles arrive and the count field is disabled again.
    off->setChecked(true); // two toggles: "On" reports first, then "Off"
    QVERIFY(!count.isEnabled());
    QVERIFY(!on->isChecked());
    QCOMPARE(form.calls, expectedCalls);
}

void TestWidgetKit::radioGroupsAreIndependent()
{
    QWidget page;
    // Two groups under one parent page: checking in one must not uncheck the other, as the last
    // check shows.
    NRadioButtons first(nullptr, nullptr, "First", {"a", "b"}, nullptr, nullptr, &page);
    NRadioButtons second(nullptr, nullptr, "Second", {"c", "d"}, nullptr, nullptr, &page);
    first.radioButtons[1]->setChecked(true);
    second.radioButtons[0]->setChecked(true);
    QVERIFY(first.radioButtons[1]->isChecked());
    first.radioButtons[0]->setChecked(true);
    QVERIFY(!first.radioButtons[1]->isChecked());
    QVERIFY(second.radioButtons[0]->isChecked());
}

// Drawn as a user sees it: the chosen entry shows the action green only while it can be changed.
void TestWidgetKit::disabledChoiceLosesItsGreen()
{
    // No parent, so the group is shown as its own window and can be grabbed.
    NRadioButtons group(nullptr, nullptr, "Moving average", {"On", "Off"}, nullptr, nullptr);
    group.radioButtons[0]->setChecked(true);
    group.resize(300, 60);
    group.show();
    // The chosen button counts as green when any pixel of its grab equals Defines::colors[1]
    // exactly; near colours do not count.
    const QColor green(Defines::colors[1]);
    const auto greenShown = [&] {
        const QImage image = group.radioButtons[0]->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == green)
                    return true;
        return false;
    };
    QVERIFY(greenShown());
    // Once the group is disabled, not a single pixel of that exact colour may remain.
    group.setEnabled(false);
    QVERIFY(!greenShown());
}

void TestWidgetKit::radioSetupStartsQuietlyThenReactsToClicks()
{
    FakeLink link;
    FakeController form;
    NotificationLabel note(&link);
    // Built with the link, two titles, the notification label, the form as controller, a flag and
    // an info key; setup must not report anything to the controller.
    auto *setup = new RadioSetup(&link, "Modbus", "Moving average", &note, &form, true, "InfoRange");
    QCOMPARE(setup->controller, &form);
    QVERIFY(form.calls.isEmpty());
    // The count starts at "60" and disabled, because the first button is checked.
    QCOMPARE(setup->averageNumberText->text(), QString("60"));
    QVERIFY(!setup->averageNumberText->isEnabled());
    QVERIFY(setup->averageRadioButtons->radioButtons[0]->isChecked());
    QVERIFY(setup->averageRadioButtons->info_label);

    int pos = 0;
    QString tooBig("10001");
    // "10001" validates as Intermediate, so the count field does not accept it as a finished
    // value.
    QCOMPARE(setup->averageNumberText->validator()->validate(tooBig, pos), QValidator::Intermediate);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QRadioButton *on = setup->averageRadioButtons->radioButtons[1];
    // A real mouse click near the left edge, vertically centred, checks "On", enables the count
    // and reaches the controller.
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, QPoint(5, on->height() / 2));
    QVERIFY(on->isChecked());
    QVERIFY(setup->averageNumberText->isEnabled());
    QVERIFY(!form.calls.isEmpty());
}

void TestWidgetKit::passwordShowHideSwapsIcon()
{
    PasswordEdit edit;
    // Set before any toggling; the last checks prove that showing and hiding the text leaves the
    // style sheet and the text untouched.
    edit.setStyleSheet("lineedit-password-character: 9679");
    edit.setText("abc123");
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
    // The toggle is the field's only action and shows visibleIcon while the text is masked.
    QCOMPARE(edit.actions(), QList<QAction *>{edit.togglepasswordAction});
    QCOMPARE(edit.togglepasswordAction->icon().cacheKey(), edit.visibleIcon.cacheKey());

    // Each trigger flips the echo mode, the password_shown flag and the icon together; two
    // triggers restore the start state.
    edit.togglepasswordAction->trigger();
    QCOMPARE(edit.echoMode(), QLineEdit::Normal);
    QVERIFY(edit.password_shown);
    QCOMPARE(edit.togglepasswordAction->icon().cacheKey(), edit.hiddenIcon.cacheKey());

    edit.togglepasswordAction->trigger();
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
    QVERIFY(!edit.password_shown);
    QCOMPARE(edit.togglepasswordAction->icon().cacheKey(), edit.visibleIcon.cacheKey());
    QCOMPARE(edit.styleSheet(), QString("lineedit-password-character: 9679"));
    QCOMPARE(edit.text(), QString("abc123"));
}

void TestWidgetKit::passwordWithoutActionStaysHidden()
{
    // Built with false: no toggle action exists, so the text stays masked with no way to reveal
    // it.
    PasswordEdit edit(false);
    QCOMPARE(edit.togglepasswordAction, nullptr);
    QVERIFY(edit.actions().isEmpty());
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
}

void TestWidgetKit::notificationLabelNeedsConnection()
{
    FakeLink link;
    // The text given to the constructor does not appear while the link is down.
    NotificationLabel label(&link, "never shown");
    QVERIFY(label.text().isEmpty());
    link.connected = true;
    // Text is taken only while the link reports connected; afterwards setText is ignored and the
    // last accepted text stays.
    label.setText("Logged in at level 3");
    QCOMPARE(label.text(), QString("Logged in at level 3"));
    link.connected = false;
    label.setText("while disconnected");
    QCOMPARE(label.text(), QString("Logged in at level 3"));

    // With no link at all, the label never takes any text.
    NotificationLabel noClient(nullptr);
    noClient.setText("no link at all");
    QVERIFY(noClient.text().isEmpty());
}

void TestWidgetKit::infoLabelOpensTranslatedText()
{
    InfoLabel info("InfoRange");
    // The info icon is laid out at 20 by 20 pixels.
    QCOMPARE(info.label->size(), QSize(20, 20));
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));

    QString shown;
    QObject *boxParent = nullptr;
    QMessageBox::StandardButtons buttons;
    // A timer started before the click finds the modal box through activeModalWidget, records its
    // text, parent and buttons, and rejects it, so the click can return without a user.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            boxParent = box->parent();
            buttons = box->standardButtons();
            box->reject();
        }
    });
    poll.start(10);
    QTest::mouseClick(&info, Qt::LeftButton);
    poll.stop();
    // The box shows the catalogue text for "InfoRange", is parented to the info label and offers
    // only Close.
    QCOMPARE(shown, QString("Pick Manual, then type both bounds"));
    QCOMPARE(boxParent, &info);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Close));
}

void TestWidgetKit::sleepVariants_data()
{
    QTest::addColumn<int>("hard");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QString>("styleDuring");
    QTest::addColumn<bool>("enabledAfter");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("styleAfter");

    const QString initial = "color: white";
    // A hard flag of 1 keeps the button disabled with the inactive style and the given end text,
    // whatever the grey flag says; grey alone greys it only meanwhile and restores the active
    // style; plain leaves the style sheet alone.
    QTest::newRow("hard_flag") << 1 << false << Defines::inactiveButtonStyle << false << "Apply"
                               << Defines::inactiveButtonStyle;
    QTest::newRow("hard_flag wins over grey_temp")
        << 1 << true << Defines::inactiveButtonStyle << false << "Apply" << Defines::inactiveButtonStyle;
    QTest::newRow("grey_temp") << 0 << true << Defines::inactiveButtonStyle << true << "Start"
                               << Defines::activeButtonStyle;
    QTest::newRow("plain") << 0 << false << initial << true << "Start" << initial;
}

void TestWidgetKit::sleepVariants()
{
    QFETCH(int, hard);
    QFETCH(bool, grey);
    QFETCH(QString, styleDuring);
    QFETCH(bool, enabledAfter);
    QFETCH(QString, textAfter);
    QFETCH(QString, styleAfter);

    QWidget window;
    // Focus is put on this other field first, so the final check proves the restored button takes
    // focus back.
    auto *elsewhere = new QLineEdit(&window);
    auto *button = new QPushButton("Start", &window);
    button->move(0, 40);
    button->setStyleSheet("color: white");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    elsewhere->setFocus();

    // Arguments: button, delay in ms, text meanwhile, text afterwards, hard flag, grey flag; the
    // button is disabled and relabelled at once.
    sleep_x_msec(button, 20, "Applying", "Apply", hard, grey);
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QString("Applying"));
    QCOMPARE(button->styleSheet(), styleDuring);

    // QTRY_COMPARE waits out the 20 ms delay before checking the restored state.
    QTRY_COMPARE(button->text(), textAfter);
    QCOMPARE(button->isEnabled(), enabledAfter);
    QCOMPARE(button->styleSheet(), styleAfter);
    if (enabledAfter)
        QTRY_VERIFY(button->hasFocus());
}

void TestWidgetKit::sleepOnButtonDeletedMeanwhile()
{
    // A unique_ptr lets the button be destroyed before its 20 ms restore comes due.
    auto button = std::make_unique<QPushButton>("Start");
    sleep_x_msec(button.get(), 20, "Applying", {}, 0, true);
    button.reset();
    // 60 ms is three times the delay, so the pending restore step has surely run by now.
    QTest::qWait(60); // the restore step must not touch the deleted button
    QPushButton survivor("Kept");
    // Without an end text, the button's own text "Kept" comes back after the delay.
    sleep_x_msec(&survivor, 20, "Applying");
    QTRY_COMPARE(survivor.text(), QString("Kept"));
}

QTEST_MAIN(TestWidgetKit)
#include "tst_widgetkit.moc"
