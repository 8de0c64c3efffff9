/*
 * Drives small input widgets with synthetic clicks, key presses and focus changes, then checks the
 * signals, text and validation that follow. Each test builds its widgets on its own stack, so
 * nothing carries over to the next. The tests that move the focus first wait until their window is
 * active, because Qt delivers focus changes only inside the active window.
 */
#include "widgets/editors/defaultvaluespinbox.h"
#include "widgets/editors/expertmodelineedit.h"
#include "widgets/editors/focuseventfilter.h"
#include "widgets/editors/focusspinbox.h"
#include "widgets/editors/skinpropstextedit.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wztextedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class TestEditors : public QObject
{
    Q_OBJECT
private slots:
    void clickEnablesADisabledSpinBox_data();
    void clickEnablesADisabledSpinBox();
    void textEditReportsChangedTextOnLeaving();
    void focusReports();
    void expertModeLineEditFollowsItsParent();
    void defaultValueSpinBox_data();
    void defaultValueSpinBox();
};

void TestEditors::clickEnablesADisabledSpinBox_data()
{
    QTest::addColumn<bool>("isDouble");
    QTest::newRow("integer") << false;
    QTest::newRow("double") << true;
}

void TestEditors::clickEnablesADisabledSpinBox()
{
    QFETCH(bool, isDouble);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QAbstractSpinBox *box = nullptr;
    // The spy needs the concrete class of the signal, so each branch creates its own, while the
    // shared steps go through the common base pointer.
    std::unique_ptr<QSignalSpy> spy;
    if (isDouble) {
        auto *doubleBox = new WzDoubleSpinBox;
        spy = std::make_unique<QSignalSpy>(doubleBox, &WzDoubleSpinBox::signalEnable);
        box = doubleBox;
    } else {
        auto *intBox = new WzEnableSpinBox;
        spy = std::make_unique<QSignalSpy>(intBox, &WzEnableSpinBox::signalEnable);
        box = intBox;
    }
    layout->addWidget(box);
    layout->addWidget(new QLineEdit);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    box->setEnabled(false);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(box->isEnabled());
    QVERIFY(box->hasFocus());
    QCOMPARE(spy->size(), 1);

    // The box is enabled by now, so a second click must not report again.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(spy->size(), 1);
}

void TestEditors::textEditReportsChangedTextOnLeaving()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new WzTextEdit;
    auto *other = new QLineEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setPlainText(QStringLiteral("before"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy finished(edit, &WzTextEdit::editingFinished);

    // Gaining and losing the focus with the text still "before" must stay silent.
    edit->setFocus();
    other->setFocus();
    QCOMPARE(finished.size(), 0);

    edit->setFocus();
    // One typed character makes the text differ, so leaving now reports, and only once.
    QTest::keyClicks(edit, QStringLiteral("x"));
    other->setFocus();
    QCOMPARE(finished.size(), 1);
}

void TestEditors::focusReports()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new FocusSpinBox;
    auto *text = new SkinPropsTextEdit;
    auto *watched = new QLineEdit;
    layout->addWidget(spin);
    layout->addWidget(text);
    layout->addWidget(watched);
    FocusEventFilter filter;
    watched->installEventFilter(&filter);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QSignalSpy spinFocus(spin, &FocusSpinBox::focusIn);
    QSignalSpy textDone(text, &SkinPropsTextEdit::editingFinished);
    QSignalSpy pressed(&filter, &FocusEventFilter::signalFocusIn);

    // The focus is parked elsewhere first: setFocus on a widget that already has it sends no
    // focus-in event.
    watched->setFocus();
    spin->setFocus();
    QCOMPARE(spinFocus.size(), 1);
    text->setFocus();
    watched->setFocus();
    QCOMPARE(textDone.size(), 1); // unchanged text still counts
    text->setFocus();
    // A context menu takes the focus as well.
    QFocusEvent popupFocus(QEvent::FocusOut, Qt::PopupFocusReason);
    // Sent straight to the widget, the popup focus-out raises the count from 1 to 2 without a real
    // menu.
    QApplication::sendEvent(text, &popupFocus);
    QCOMPARE(textDone.size(), 2);

    // The spy has been counting since before the two setFocus calls on this field, so a total of 1
    // leaves no room for reports of focus set by code.
    QTest::mousePress(watched, Qt::LeftButton);
    QCOMPARE(pressed.size(), 1);
    QTest::mouseRelease(watched, Qt::LeftButton);
    QCOMPARE(pressed.size(), 1);
}

void TestEditors::expertModeLineEditFollowsItsParent()
{
    QWidget window;
    auto *parent = new QWidget(&window);
    auto *edit = new ExpertModeLineEdit(parent);
    QSignalSpy shown(edit, &ExpertModeLineEdit::wasSetVisible);
    QSignalSpy hidden(edit, &ExpertModeLineEdit::wasSetInvisible);
    // The edit is never shown or hidden itself; it must notice what happens to its ancestors.
    window.show();
    QCOMPARE(shown.size(), 1);
    parent->hide();
    QCOMPARE(hidden.size(), 1);
    parent->show();
    QCOMPARE(shown.size(), 2);
}

void TestEditors::defaultValueSpinBox_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("minimum") << 0.0 << "";
    // Values less than 1 above the minimum of 0 read as empty too, so 0.5 shows nothing while 2.25
    // shows its digits.
    QTest::newRow("below minimum + 1") << 0.5 << "";
    QTest::newRow("set") << 2.25 << "2.25";
}

void TestEditors::defaultValueSpinBox()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    DefaultValueSpinBox box;
    QCOMPARE(box.toolTip(),
             QStringLiteral("You can leave this field empty.\nWhen left empty, the default value will be used."));
    box.setRange(0, 100);
    box.setValue(value);
    QCOMPARE(box.text(), text);

    // Typing nothing reads as the minimum.
    box.setValue(7);
    // The value was 7 just before, so the 0.0 below can come only from interpreting the empty
    // text.
    box.clear();
    QString empty;
    int pos = 0;
    QCOMPARE(box.validate(empty, pos), QValidator::Acceptable);
    box.interpretText();
    QCOMPARE(box.value(), 0.0);

    // Without the empty state the hint disappears and the 0 left by the previous step is spelled
    // out.
    box.setEmptyAllowed(false);
    QVERIFY(box.toolTip().isEmpty());
    QCOMPARE(box.text(), QStringLiteral("0.00"));
}

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
