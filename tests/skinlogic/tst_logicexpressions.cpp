/*
 * Drives the dialogs that edit logic blocks, action filters and their values, and checks what ends
 * up in the expressions, on the clipboard and on the undo stack. Most tests build an element in a
 * controller fixture, open an editor on it, act through its widgets and then read the editor's own
 * copy of the block. The element itself changes only when the editor's signals are connected to
 * the controller and the dialog is accepted or its delete button is clicked. Modal boxes and
 * dialogs block their caller, so whatever answers them has to be set up before the call that opens
 * them. Copy and paste tests share the one process-wide clipboard.
 */
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/expressions/actionfiltereditor.h"
#include "skineditor/logic/expressions/expressionblock.h"
#include "skineditor/logic/expressions/logicclipboard.h"
#include "skineditor/logic/expressions/logiceditor.h"
#include "skineditor/logic/expressions/logichelplink.h"
#include "skineditor/logic/expressions/splitvalueswidget.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "support/hostiletext.h"
#include "support/modalanswerer.h"
#include "support/skineditortesting.h"
#include "widgets/editors/defaultvaluespinbox.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"
#include "widgets/text/wzmultilineinputdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Closes the next message box once it runs and keeps its text.
void closeNextMessageBox(QString *text)
{
    // Call this before the action that opens the box: the zero timer fires inside the box's own
    // event loop, while the caller is still blocked. The string is written later through the
    // pointer, so it must outlive that moment.
    QTimer::singleShot(0, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failed check here leaves only the lambda. The test is marked as failed, but the
        // calling function continues.
        QVERIFY(box);
        *text = box->text();
        box->close();
    });
}

// Many tests just need an expression that has some condition, because accepting a block without
// one ends in a warning, as blockThroughController shows.
SkinElementLogicConditionSPtr someCondition()
{
    auto condition = SkinElementLogicConditionSPtr::create();
    condition->logicTrigger = 3;
    condition->compareValue = QStringLiteral("true");
    return condition;
}

// A text element at 40/20 with an absolute position block 100/50 under one condition.
struct PositionFixture
{
    PositionFixture()
    {
        // Position and block value differ on both axes, so the two modes can be told apart:
        // additive values are 100 - 40 = 60 and 50 - 20 = 30.
        element = addElement<SkinElementText>(f.model, QStringLiteral("label"));
        element->setX(40);
        element->setY(20);
        f.model->selectOnly(element);
        auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicPosition);
        auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicPosition);
        expression->setNewValue(QStringLiteral("100/50"));
        expression->addCondition(someCondition());
        block->addExpression(expression);
        // The block is put straight into the element's list and not through the controller, so
        // this setup step leaves nothing on the undo stack.
        element->logicBlocks.append(block);
    }
    // Declared before the element so that it is destroyed after it: the fixture lets go of its
    // element while the model still exists.
    ControllerFixture f;
    QSharedPointer<SkinElementText> element;
};

// Needed where a test expects the element or the undo stack to change. Tests that look only at the
// edited block or at the emitted signals leave it out.
void connectToController(LogicEditor &editor, ControllerFixture &f)
{
    QObject::connect(&editor, &LogicEditor::signalCreateLogicBlock, &f.controller,
                     &WzSkinController::slotCreateLogicBlock);
    QObject::connect(&editor, &LogicEditor::signalModifyLogicBlock, &f.controller,
                     &WzSkinController::slotModifyLogicBlock);
    QObject::connect(&editor, &LogicEditor::signalRemoveLogicBlock, &f.controller,
                     &WzSkinController::slotRemoveLogicBlock);
}

} // namespace

class TestLogicExpressions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the vocabulary and the
    // enumerations are registered before any editor is built.
    void initTestCase()
    {
        fillSkinVocabulary();
        registerConfigEnumerations();
    }

    // The bottom of the range stands for "no value" and is shown as empty text. With a minimum of
    // -10001 the lowest real number is therefore -10000, and empty text reads back as -10001.
    void defaultValueSpinBox()
    {
        DefaultValueSpinBox spin;
        spin.setDecimals(0);
        spin.setRange(-10001, 10000);
        QCOMPARE(spin.textFromValue(-10001), QString());
        QCOMPARE(spin.textFromValue(-10000), QStringLiteral("-10000"));
        QCOMPARE(spin.valueFromText(QString()), -10001.0);
        spin.setDecimals(2);
        spin.setMinimum(-1);
        // The empty state covers more than the exact minimum: with a minimum of -1, the value -0.5
        // lies less than one above it and still shows no text.
        QCOMPARE(spin.textFromValue(-0.5), QString());
        spin.setEmptyAllowed(false);
        QString empty;
        int position = 0;
        // validate() takes both arguments by non-const reference, hence the local variables.
        // Anything but Acceptable will do, since Intermediate also keeps the empty text from
        // counting as finished input.
        QVERIFY(spin.validate(empty, position) != QValidator::Acceptable);
    }

    // The setters stay silent, while a click on the mode button or a change in one of the inner
    // editors is reported. The three spies tell these cases apart.
    void splitValuesSignals()
    {
        SplitValuesWidget widget(SplitValuesWidget::WholeNumbers, 0);
        widget.setRange(0, 999);
        // Child widgets report isVisible() as false until their window is shown, so the visibility
        // checks below depend on this call.
        widget.show();
        QVERIFY(widget.singleEditor()->isVisible());
        QVERIFY(!widget.splitEditor(0)->isVisible());
        QSignalSpy modes(&widget, &SplitValuesWidget::valueModeChanged);
        QSignalSpy single(&widget, &SplitValuesWidget::singleValueChanged);
        QSignalSpy split(&widget, &SplitValuesWidget::splitValueChanged);
        widget.setSingleValue(5);
        widget.setSplitValues({1, 2, 3}); // too short: nothing changes
        // Four values are expected, one for each split editor. The list of three is dropped as a
        // whole, so even the first editor keeps 0 instead of taking 1.
        QCOMPARE(widget.splitValue(0).toInt(), 0);
        QCOMPARE(single.count(), 0);

        widget.modeButton()->click();
        QVERIFY(widget.isSplit());
        QVERIFY(!widget.singleEditor()->isVisible());
        QVERIFY(widget.splitEditor(3)->isVisible());
        QCOMPARE(modes.count(), 1);
        QCOMPARE(modes.at(0).at(0).toBool(), true);
        // Switching the mode from code emits nothing, so the count stays at the one signal from
        // the click.
        widget.setSplitMode(false);
        QCOMPARE(modes.count(), 1);

        // The signal carries the value first and the index second: 7 from editor 2 arrives as (7,
        // 2). The split editors report changes even while the single mode is on.
        qobject_cast<QSpinBox *>(widget.splitEditor(2))->setValue(7);
        QCOMPARE(split.count(), 1);
        QCOMPARE(split.at(0).at(0).toInt(), 7);
        QCOMPARE(split.at(0).at(1).toInt(), 2);
        widget.setSplitMode(true);
        QVERIFY(widget.hasValueOtherThan(0));
        // The argument order is again value, then index: this sets editor 2 back to 0. The single
        // value is still 5, so the false result also shows that only the split values count in
        // split mode.
        widget.setSplitValue(0, 2);
        QVERIFY(!widget.hasValueOtherThan(0));

        SplitValuesWidget colors(SplitValuesWidget::Colors, 0);
        // Colour editors that were never set count as holding no value, which compares equal to an
        // invalid QVariant.
        QVERIFY(!colors.hasValueOtherThan(QVariant()));

        // Read only: every spin box is disabled and the mode button hidden.
        widget.setEditable(false);
        QVERIFY(!widget.singleEditor()->isEnabled());
        QVERIFY(!widget.splitEditor(3)->isEnabled());
        QVERIFY(widget.modeButton()->isHidden());
    }

    // Each property writes its value in its own form and reads it back unchanged.
    void valueForms_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<QString>("stored");
        // Both columns hold the same text in every row, so the test is a strict round trip: 1.50
        // must keep its trailing zero and 12.5 must not gain one.
        QTest::addColumn<QString>("written");
        // A dash marks the half that has no value, so "120/-" changes x and leaves y alone. It
        // must not turn into 0, which is a real coordinate.
        QTest::newRow("position empty y") << int(SkinLogicPosition) << "120/-"
                                          << "120/-";
        QTest::newRow("position empty x") << int(SkinLogicPosition) << "-/7"
                                          << "-/7";
        QTest::newRow("position large") << int(SkinLogicPosition) << "9999/0"
                                        << "9999/0";
        QTest::newRow("scaling") << int(SkinLogicScaling) << "1.50/-"
                                 << "1.50/-";
        QTest::newRow("angle") << int(SkinLogicAngle) << "12.5"
                               << "12.5";
        QTest::newRow("alpha") << int(SkinLogicAlpha) << "0.125"
                               << "0.125";
        QTest::newRow("visible") << int(SkinLogicVisible) << "false"
                                 << "false";
        QTest::newRow("text colour") << int(SkinLogicTextColor) << "10/20/30/40"
                                     << "10/20/30/40";
        QTest::newRow("tab index") << int(SkinLogicTabIndex) << "3"
                                   << "3";
        QTest::newRow("css classes") << int(SkinLogicCssClasses) << "a b"
                                     << "a b";
        QTest::newRow("border radius") << int(SkinLogicBorderRadius) << "4"
                                       << "4";
    }
    void valueForms()
    {
        QFETCH(int, property);
        QFETCH(QString, stored);
        ControllerFixture f;
        auto element = addElement<SkinElementText>(f.model, QStringLiteral("label"));
        auto block = SkinElementLogicBlockSPtr::create(element, property);
        auto expression = SkinElementLogicExpressionSPtr::create(block.data(), property);
        expression->setNewValue(stored);
        block->addExpression(expression);
        // The widget reads the stored value into its editors while it is constructed, so the
        // expression must have its value by now.
        ExpressionBlock widget(f.model, expression, property);
        QSignalSpy edited(&widget, &ExpressionBlock::signalEdited);
        // Clearing the expression behind the widget's back means the expected text can only come
        // from the editors. Without this the comparison would also pass if newValueEdited() wrote
        // nothing.
        expression->setNewValue(QString());
        widget.newValueEdited();
        QTEST(expression->newValue, "written");
        QCOMPARE(edited.count(), 1);
        widget.newValueEdited(); // the same text again is no edit
        QCOMPARE(edited.count(), 1);
    }

    void cssAndSeparateValues()
    {
        ControllerFixture f;
        auto element = addElement<SkinElementText>(f.model, QStringLiteral("label"));
        element->setUseXPosCss(true);
        element->setXPosCss(QStringLiteral("calc(50%/2)"));
        auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicPosition);
        auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicPosition);
        // The slash separates x from y, so a slash inside a CSS expression is stored as a pipe.
        // Here "calc(50%|2)" is the x half, shown in the editor as "calc(50%/2)", and 5 is the y
        // half.
        expression->setNewValue(QStringLiteral("calc(50%|2)/5"));
        block->addExpression(expression);
        ExpressionBlock position(f.model, expression, SkinLogicPosition);
        QCOMPARE(qobject_cast<QLineEdit *>(position.firstValueEditor())->text(), QStringLiteral("calc(50%/2)"));
        QCOMPARE(position.firstValueSizeHint().width(), 120);

        // An element with separate border colours writes four, even from one stored colour.
        element->splitBorderColor = true;
        auto colorBlock = SkinElementLogicBlockSPtr::create(element, SkinLogicBorderColor);
        auto colorExpression = SkinElementLogicExpressionSPtr::create(colorBlock.data(), SkinLogicBorderColor);
        colorExpression->setNewValue(QStringLiteral("1/2/3/4"));
        colorBlock->addExpression(colorExpression);
        ExpressionBlock colors(f.model, colorExpression, SkinLogicBorderColor);
        // Cleared after construction as in valueForms, so the four colours must come from the
        // widget.
        colorExpression->setNewValue(QString());
        colors.newValueEdited();
        // Each colour already uses slashes between its own parts, so the four sides are joined
        // with pipes.
        QCOMPARE(colorExpression->newValue, QStringLiteral("1/2/3/4|1/2/3/4|1/2/3/4|1/2/3/4"));
    }

    // The text value's editor dialog inserts the skin's placeholders, and the edit reaches the expression.
    void textValueOffersPlaceholders()
    {
        ControllerFixture f;
        // The variable has to be in the model before the menu collects its entries, because the
        // first entry is the one triggered below.
        addVariable(f.model, QStringLiteral("score"));
        auto element = addElement<SkinElementText>(f.model, QStringLiteral("label"));
        auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicText);
        auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicText);
        expression->setNewValue(QStringLiteral("Score: "));
        block->addExpression(expression);
        ExpressionBlock widget(f.model, expression, SkinLogicText);
        auto *text = qobject_cast<WzMarkdownHtmlLineEdit *>(widget.firstValueEditor());
        QVERIFY(text);
        // Queued before the click, since the click returns only once the dialog is closed. The
        // lambda runs inside the dialog's event loop and plays the user.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<WzMultiLineInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The menu is reached through the dialog's tool buttons: the loop keeps the first
            // button menu that is a PlaceholdersMenu and passes over the others.
            PlaceholdersMenu *menu = nullptr;
            for (const QToolButton *button : dialog->findChildren<QToolButton *>())
                menu = menu ? menu : qobject_cast<PlaceholdersMenu *>(button->menu());
            QVERIFY(menu);
            // The placeholder goes in at the cursor, so the cursor is moved behind the existing
            // "Score: " first.
            dialog->plainEditor()->moveCursor(QTextCursor::End);
            // The menu is never opened on screen here, so its variable entries are filled by a
            // direct call before the first one is triggered.
            menu->initVariablesPlaceholders();
            menu->variablesMenu()->actions().first()->trigger();
            dialog->accept();
        });
        text->editButton()->click();
        QCOMPARE(expression->newValue, QStringLiteral("Score: $(*score)"));
    }

    // The display and the stored text differ on purpose: 2.5 is shown with two decimals as "2.50",
    // while 1234567 is stored without decimals, group separators or an exponent. Setting the spin
    // box is enough to update the expression.
    void numberVariable()
    {
        ControllerFixture f;
        SkinVariable *variable = addVariable(f.model, QStringLiteral("amount"));
        auto block = SkinElementLogicBlockSPtr::create(variable);
        auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicVariable);
        expression->setNewValue(QStringLiteral("2.5"));
        block->addExpression(expression);
        ExpressionBlock widget(f.model, expression, SkinLogicVariable);
        auto *spin = qobject_cast<QDoubleSpinBox *>(widget.firstValueEditor());
        QCOMPARE(spin->text(), QStringLiteral("2.50"));
        spin->setValue(1234567);
        QCOMPARE(expression->newValue, QStringLiteral("1234567"));
    }

    // Switching the mode converts the values with the element's own; back restores them.
    void additiveConversion()
    {
        PositionFixture p;
        // The last argument tells whether the block is new. It is false here because the fixture's
        // element already has a position block; tests that start without one pass true.
        LogicEditor editor(p.f.model, p.element, nullptr, SkinLogicPosition, false);
        QVERIFY(editor.modeBox());
        QCOMPARE(editor.defaultValueLabel()->text(), QStringLiteral("Default Value"));
        // Index 1 is the additive mode. The absolute target becomes an offset from the element's
        // position: 100 - 40 = 60 and 50 - 20 = 30.
        editor.modeBox()->setCurrentIndex(1);
        QCOMPARE(editor.defaultValueLabel()->text(), QStringLiteral("Start Value"));
        QCOMPARE(editor.editedBlock()->expressions.first()->newValue, QStringLiteral("60/30"));
        // In additive mode the value label starts with a Greek capital delta, which marks the
        // number as a change and not as a target.
        QVERIFY(editor.expressionBlocks().first()->firstValueLabel()->text().startsWith(QChar(0x0394)));
        // Going back adds the position again, 60 + 40 = 100 and 30 + 20 = 50, so nothing is lost
        // by switching there and back.
        editor.modeBox()->setCurrentIndex(0);
        QCOMPARE(editor.editedBlock()->expressions.first()->newValue, QStringLiteral("100/50"));
        // The element's own block is untouched until OK.
        QCOMPARE(p.element->logicBlock(SkinLogicPosition)->expressions.first()->newValue, QStringLiteral("100/50"));
    }

    // A text element's Markdown is shown as that document, never read a second time as HTML: a font
    // family that closes its quote would come back from Qt's exporter as a style whose background
    // loads the file, in the pipe's place a device that ends the program.
    void markdownTextOpensNothingItNames()
    {
        // The directory is declared before the canary, so the canary is destroyed first and the
        // directory it sits in is removed afterwards.
        QTemporaryDir dir;
        HostileText::FifoCanary canary(dir.filePath(QStringLiteral("canary")));
        QVERIFY(canary.isValid());
        ControllerFixture f;
        auto element = addElement<SkinElementText>(f.model, QStringLiteral("label"));
        element->setText(QStringLiteral("<!-- /md --><font face=\"x'&quot;; background-image:url(%1); "
                                        "font-family:&quot;y\">T</font>")
                             .arg(canary.path()));
        f.model->selectOnly(element);
        LogicEditor editor(f.model, element, nullptr, SkinLogicText, true);
        editor.show();
        // grab() renders the whole editor at once. show() alone only schedules painting, and the
        // check below could then pass before any text had been laid out or drawn.
        editor.grab();
        QVERIFY(!canary.opened());
    }

    // Create, modify and delete go through the controller as undo steps.
    void blockThroughController()
    {
        ControllerFixture f;
        auto element = addElement<SkinElementText>(f.model, QStringLiteral("label"));
        f.model->selectOnly(element);
        {
            // Each step gets its own scope and a fresh editor, so each one starts from what the
            // previous step left on the element.
            LogicEditor editor(f.model, element, nullptr, SkinLogicAlpha, true);
            connectToController(editor, f);
            QVERIFY(!editor.deleteButton()->isEnabled());
            // A new block opens with one empty expression, and there is nothing to delete yet.
            QCOMPARE(editor.expressionBlocks().size(), 1);
            QString warning;
            closeNextMessageBox(&warning);
            // The only expression has no condition, so accept() warns and emits nothing that would
            // create the block.
            editor.accept();
            QVERIFY(warning.contains(QLatin1String("without conditions")));
            QVERIFY(!element->logicBlock(SkinLogicAlpha));
            // The condition goes directly into the editor's working copy, after which the same
            // dialog can be accepted.
            editor.editedBlock()->expressions.first()->addCondition(someCondition());
            editor.accept();
        }
        QVERIFY(element->logicBlock(SkinLogicAlpha));
        // The stack size is taken here so that the next step can be measured alone: accepting an
        // existing block must add exactly one undo step.
        const int afterCreate = f.stack.count();
        {
            LogicEditor editor(f.model, element, nullptr, SkinLogicAlpha, false);
            connectToController(editor, f);
            QSignalSpy modified(&editor, &LogicEditor::signalModifyLogicBlock);
            editor.accept(); // unchanged still counts as a modification
            QCOMPARE(modified.count(), 1);
        }
        QCOMPARE(f.stack.count(), afterCreate + 1);
        {
            LogicEditor editor(f.model, element, nullptr, SkinLogicAlpha, false);
            connectToController(editor, f);
            QVERIFY(editor.deleteButton()->isEnabled());
            editor.deleteButton()->click();
        }
        QVERIFY(!element->logicBlock(SkinLogicAlpha));
        // Deleting was the last step, so a single undo brings the block back.
        f.stack.undo();
        QVERIFY(element->logicBlock(SkinLogicAlpha));
    }

    // The transition's Duration emptied, then OK: no block comes of the duration shown before
    // without the user's word. Correct keeps the dialog; Discard takes the duration it had.
    void anEmptiedDurationStopsOk()
    {
        for (const bool discard : {false, true}) {
            PositionFixture p;
            // The editor is not connected to the controller: the spy alone shows whether OK went
            // through.
            LogicEditor editor(p.f.model, p.element, nullptr, SkinLogicPosition, false);
            QSignalSpy modified(&editor, &LogicEditor::signalModifyLogicBlock);
            editor.transitionEnabledBox()->setChecked(true);
            editor.durationBox()->setValue(2.5);
            editor.show();
            // The click and the key presses need an active window and real focus, because the
            // field must be emptied the way a user does it and not through setValue().
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            QLineEdit *line = editor.durationBox()->findChild<QLineEdit *>();
            QTest::mouseClick(line, Qt::LeftButton);
            QTRY_VERIFY(editor.durationBox()->hasFocus());
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(line, Qt::Key_Backspace);
            QPushButton *ok = editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            {
                // Has to exist before OK is clicked, since the click blocks until the message is
                // answered. The scope ends its life before the next pass of the loop.
                ModalAnswerer answerer(discard ? QMessageBox::Discard : QMessageBox::Ok);
                QTest::mouseClick(ok, Qt::LeftButton);
                QCOMPARE(answerer.texts.size(), 1);
                QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The field \"Duration\" is empty.")),
                         qPrintable(answerer.texts.first()));
            }
            QCOMPARE(modified.count(), discard ? 1 : 0);
            QCOMPARE(editor.isVisible(), !discard);
            // With Discard the block takes the duration set before the field was emptied: 2.5
            // times 1000 gives 2500.
            if (discard)
                QCOMPARE(editor.editedBlock()->transitionTime, 2500);
        }
    }

    void transitionGroup()
    {
        PositionFixture p;
        LogicEditor position(p.f.model, p.element, nullptr, SkinLogicPosition, false);
        position.transitionEnabledBox()->setChecked(true);
        position.durationBox()->setValue(2.5);
        // Switching the transition off disables the duration field but does not clear it, so the
        // block keeps 2500.
        position.transitionEnabledBox()->setChecked(false);
        QVERIFY(!position.durationBox()->isEnabled());
        QCOMPARE(position.editedBlock()->transitionTime, 2500);
        LogicEditor visible(p.f.model, p.element, nullptr, SkinLogicVisible, true);
        // Visibility has neither a transition nor an additive mode: the group is there but
        // disabled, and modeBox() returns null. Callers must check the pointer before they use it.
        QVERIFY(!visible.transitionGroup()->isEnabled());
        QVERIFY(!visible.modeBox());
        QCOMPARE(visible.defaultValueLabel()->text(), QStringLiteral("Default Value:"));
        SkinVariable *flag = addVariable(p.f.model, QStringLiteral("flag"), SkinVariableBoolean);
        // A variable is edited with a null element and the variable in its place. Here the
        // transition group is hidden altogether and not just disabled.
        LogicEditor variable(p.f.model, SkinElementSPtr(), flag, SkinLogicVariable, true);
        QVERIFY(variable.transitionGroup()->isHidden());
        QVERIFY(!variable.modeBox());
    }

    void copyAndPasteBlock()
    {
        PositionFixture p;
        LogicEditor editor(p.f.model, p.element, nullptr, SkinLogicPosition, false);
        editor.slotCopyLogicBlock();
        // Pasting appends: the block's own expression stays first and the copy follows with its
        // value and condition.
        editor.slotPasteLogicBlock();
        QCOMPARE(editor.editedBlock()->expressions.size(), 2);
        QCOMPARE(editor.editedBlock()->expressions.last()->newValue, QStringLiteral("100/50"));
        QCOMPARE(editor.editedBlock()->expressions.last()->conditions.size(), 1);

        // A new block's empty expression gives way to the pasted ones.
        LogicEditor fresh(p.f.model, p.element, nullptr, SkinLogicAngle, true);
        // The clipboard still holds the position block from above. Its condition carries over to
        // the angle block, but "100/50" is not an angle and must not arrive as its value.
        fresh.slotPasteLogicBlock();
        QCOMPARE(fresh.editedBlock()->expressions.size(), 1);
        QVERIFY(!fresh.editedBlock()->expressions.first()->conditions.isEmpty());
        QVERIFY(fresh.editedBlock()->expressions.first()->newValue != QStringLiteral("100/50"));
    }

    // A pasted additive mode counts only where the block can be additive, and converts the
    // expressions already in the dialog.
    void pastedAdditiveMode()
    {
        PositionFixture p;
        // This block is never attached to the element. It serves only to produce the clipboard
        // text.
        auto source = SkinElementLogicBlockSPtr::create(p.element, SkinLogicPosition);
        source->additiveMode = true;
        auto pastedExpression = SkinElementLogicExpressionSPtr::create(source.data(), SkinLogicPosition);
        pastedExpression->setNewValue(QStringLiteral("5/5"));
        pastedExpression->addCondition(someCondition());
        source->addExpression(pastedExpression);
        setLogicClipboardText(logicBlockText(*source));

        LogicEditor editor(p.f.model, p.element, nullptr, SkinLogicPosition, false);
        // The block turns additive with the paste. The expression already there is converted from
        // 100/50 to 60/30, while the pasted 5/5 is an offset already and must not be converted a
        // second time.
        editor.slotPasteLogicBlock();
        QVERIFY(editor.editedBlock()->additiveMode);
        QCOMPARE(editor.modeBox()->currentIndex(), 1);
        QCOMPARE(editor.editedBlock()->expressions.at(0)->newValue, QStringLiteral("60/30"));
        QCOMPARE(editor.editedBlock()->expressions.at(1)->newValue, QStringLiteral("5/5"));
        QVERIFY(editor.expressionBlocks().at(1)->isAdditiveDisplay());

        LogicEditor visible(p.f.model, p.element, nullptr, SkinLogicVisible, true);
        // Visibility cannot be additive, so the mode in the same clipboard text is ignored.
        visible.slotPasteLogicBlock();
        QVERIFY(!visible.editedBlock()->additiveMode);
    }

    // A block copied in the block dialog pastes into the filter editor: conditions only.
    void filterFromBlock()
    {
        PositionFixture p;
        LogicEditor editor(p.f.model, p.element, nullptr, SkinLogicPosition, false);
        editor.copyButton()->click();

        QList<SkinElementLogicExpressionSPtr> filter;
        // The editor works directly on the list passed to it: an empty filter gets its first
        // expression on opening, before anything is accepted. The list must therefore outlive the
        // editor.
        ActionFilterEditor filterEditor(p.f.model, &filter, p.element);
        QVERIFY(!filterEditor.deleteButton()->isEnabled());
        QVERIFY(filterEditor.pasteButton()->isEnabled());
        QCOMPARE(filter.size(), 1);
        // The pasted expression replaces the empty one, so the size stays at 1. A filter only
        // decides whether something applies, so the new value is left behind.
        filterEditor.pasteButton()->click();
        QCOMPARE(filter.size(), 1);
        QCOMPARE(filter.first()->conditions.size(), 1);
        QVERIFY(filter.first()->newValue.isEmpty());

        // The added expression has no condition, which makes accept() stop with a warning that
        // speaks of an action filter instead of a logic block.
        filterEditor.addClicked();
        QString warning;
        closeNextMessageBox(&warning);
        filterEditor.accept();
        QVERIFY(warning.contains(QLatin1String("action filter")));
        QVERIFY(filterEditor.expressionBlocks().last()->hasOrLabel());
        // With two expressions the first may be deleted. The remaining one moves to the front,
        // where an "or" label would have nothing before it, so the label is hidden.
        filterEditor.expressionBlocks().first()->deleteClicked();
        QCOMPARE(filter.size(), 1);
        QVERIFY(filterEditor.expressionBlocks().last()->orLabel()->isHidden());

        // Copied from the filter, the document has no property and no new values.
        filterEditor.copyButton()->click();
        const QDomDocument copied = logicClipboardDocumentOf(LogicBlockRoot);
        QVERIFY(copied.documentElement().firstChildElement(QStringLiteral("logicproperty")).isNull());
        QVERIFY(copied.documentElement()
                    .firstChildElement(QStringLiteral("expression"))
                    .firstChildElement(QStringLiteral("newvalue"))
                    .isNull());
    }

    void lastExpressionStays()
    {
        PositionFixture p;
        LogicEditor editor(p.f.model, p.element, nullptr, SkinLogicPosition, false);
        QString warning;
        closeNextMessageBox(&warning);
        // The only expression cannot be deleted: the editor shows a warning, and the block still
        // has one expression afterwards.
        editor.expressionBlocks().first()->deleteClicked();
        QVERIFY(warning.contains(QLatin1String("logic block")));
        QCOMPARE(editor.editedBlock()->expressions.size(), 1);
    }

    void helpLinkSeam()
    {
        QSettings().setValue(QStringLiteral("network/docsite"), QStringLiteral("https://docs.example.org/base/"));
        QUrl opened;
        // Replaces the function that opens links, so no browser starts and the address can be
        // inspected. It captures a local by reference, which is why the opener is reset before the
        // test ends.
        setLogicHelpOpener([&opened](const QUrl &url) {
            opened = url;
            return true;
        });
        QVERIFY(openLogicDocumentation(QStringLiteral("skin-logic")));
        QCOMPARE(opened.host(), QStringLiteral("docs.example.org"));
        // The path of the configured address is kept and the documentation path is added behind
        // it. Only the start and the end are compared, so the part between them is free to change.
        QVERIFY(opened.path().startsWith(QLatin1String("/base/doc/")));
        QVERIFY(opened.path().endsWith(QLatin1String("/skin-logic/")));
        // A configured address with a scheme other than a web one is not taken over: the resulting
        // link is still https.
        QSettings().setValue(QStringLiteral("network/docsite"), QStringLiteral("javascript:alert(1)"));
        QCOMPARE(logicDocumentationUrl(QStringLiteral("x")).scheme(), QStringLiteral("https"));
        setLogicHelpOpener({});
        // Settings persist beyond this test, so the key is removed again.
        QSettings().remove(QStringLiteral("network/docsite"));
    }
};

// Supplies main() with an application object and runs the slots. The include after it is needed
// because a Q_OBJECT class defined in a source file has its generated code compiled into that same
// file.
QTEST_MAIN(TestLogicExpressions)
#include "tst_logicexpressions.moc"
