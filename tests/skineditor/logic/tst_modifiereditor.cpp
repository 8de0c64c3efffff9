/*
 * Checks the dialog that edits one modifier of a skin element by what it hands out on OK. The
 * dialog tests build a model with one text element, open a ModifierEditor on a stored modifier or
 * on none, and collect what arrives through signalCommitModifier. Stored values have to come back
 * unchanged when nobody edits them, even those the fields have no room or name for, while an
 * emptied number has to keep the dialog open. The last test looks up label names without a dialog.
 */
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementmodifier.h"
#include "skineditor/logic/modifiereditor.h"
#include "support/modalanswerer.h"
#include "support/skineditortesting.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Accepts the editor and returns what it committed.
QList<SkinElementModifierSPtr> commitsOf(ModifierEditor &editor)
{
    // The connection has to stand before accept(): the signal calls the lambda directly while
    // accept() runs, and the list is returned right after. An editor that refuses OK gives an
    // empty list.
    QList<SkinElementModifierSPtr> commits;
    QObject::connect(&editor, &ModifierEditor::signalCommitModifier,
                     [&commits](const SkinElementModifierSPtr &modifier) { commits << modifier; });
    editor.accept();
    return commits;
}
} // namespace

class tst_ModifierEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the _data slot of the same name and runs it once per row, so the
    // two names must stay in step.
    void unchangedOkKeepsTheModifier_data();
    void unchangedOkKeepsTheModifier();
    void newModifier();
    void anEmptiedNumberStopsOk_data();
    void anEmptiedNumberStopsOk();
    void labels();
};

void tst_ModifierEditor::unchangedOkKeepsTheModifier_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("source");
    QTest::addColumn<float>("factor");
    QTest::addColumn<float>("offset");
    QTest::newRow("plain") << 5 << 1 << 1.0f << 0.0f;
    // 12.34 needs more decimals than the offset box of a new modifier has. Rounded to one decimal
    // it would come back as 12.3 and fail the comparison.
    QTest::newRow("offset with two decimals") << 1 << 12 << 1.0f << 12.34f;
    QTest::newRow("factor beyond the range") << 2 << 8 << 1234.0f << -20000.5f;
    QTest::newRow("factor with four decimals") << 3 << 7 << -0.0125f << 0.0f;
    // Targets and sources without an entry of their own must survive too, so a plain OK may not
    // replace 9 or 40 with whatever the box happens to select.
    QTest::newRow("unknown target") << 9 << 4 << 1.0f << 0.0f;
    QTest::newRow("unknown source") << 6 << 40 << 2.0f << 3.0f;
}

void tst_ModifierEditor::unchangedOkKeepsTheModifier()
{
    QFETCH(int, type);
    QFETCH(int, source);
    QFETCH(float, factor);
    QFETCH(float, offset);

    const SkinModel2SPtr model = SkinModel2::create();
    const SkinElementSPtr element = addElement<SkinElementText>(model, QStringLiteral("label"));
    auto stored = SkinElementModifierSPtr::create(element);
    stored->type = type;
    stored->source = source;
    stored->factor = factor;
    stored->offset = offset;

    ModifierEditor editor(element, stored);
    const QList<SkinElementModifierSPtr> commits = commitsOf(editor);
    QCOMPARE(commits.size(), 1);
    const SkinElementModifierSPtr committed = commits.first();
    QCOMPARE(committed->type, type);
    QCOMPARE(committed->source, source);
    QCOMPARE(committed->factor, factor);
    QCOMPARE(committed->offset, offset);
    QCOMPARE(committed->element(), element);
}

void tst_ModifierEditor::newModifier()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const SkinElementSPtr element = addElement<SkinElementText>(model, QStringLiteral("label"));
    // An empty pointer in place of a stored modifier makes the editor start from its defaults:
    // factor 1, offset 0 and target 0.
    ModifierEditor editor(element, {});
    // The expected text is built with the default locale, since a spin box shows that locale's
    // decimal separator.
    QCOMPARE(editor.factorBox()->text(), QLocale().toString(1.0, 'f', 3));
    QCOMPARE(editor.offsetBox()->text(), QLocale().toString(0.0, 'f', 1));
    QCOMPARE(editor.targetBox()->currentData().toInt(), 0);

    editor.targetBox()->setCurrentIndex(editor.targetBox()->findData(1));
    editor.sourceBox()->setCurrentIndex(editor.sourceBox()->findData(12));
    editor.offsetBox()->setValue(12.34); // the box of a new modifier keeps one decimal
    // value(0) yields a null pointer if nothing was committed, so the next line fails the test
    // where first() on an empty list would abort it.
    const SkinElementModifierSPtr committed = commitsOf(editor).value(0);
    QVERIFY(committed);
    QCOMPARE(committed->type, 1);
    QCOMPARE(committed->source, 12);
    QCOMPARE(committed->offset, 12.3f);
}

void tst_ModifierEditor::anEmptiedNumberStopsOk_data()
{
    QTest::addColumn<bool>("factor"); // the field emptied: Factor or Offset
    QTest::addColumn<bool>("click");  // OK clicked, which takes the focus, or Return in the field
    QTest::newRow("Factor, OK clicked") << true << true;
    QTest::newRow("Factor, Return") << true << false;
    QTest::newRow("Offset, OK clicked") << false << true;
    QTest::newRow("Offset, Return") << false << false;
}

// Factor or Offset emptied, then OK: nothing is committed from the number shown before; the user
// is told which field is empty, and the field keeps the cursor. A number typed then is taken.
void tst_ModifierEditor::anEmptiedNumberStopsOk()
{
    QFETCH(bool, factor);
    QFETCH(bool, click);
    const SkinModel2SPtr model = SkinModel2::create();
    const SkinElementSPtr element = addElement<SkinElementText>(model, QStringLiteral("label"));
    auto stored = SkinElementModifierSPtr::create(element);
    // 3 and 4 differ from each other, from the defaults 1 and 0 and from the 2 typed later, so a
    // number taken from the wrong place shows up.
    stored->factor = 3.0f;
    stored->offset = 4.0f;
    ModifierEditor editor(element, stored);
    QList<SkinElementModifierSPtr> commits;
    connect(&editor, &ModifierEditor::signalCommitModifier,
            [&commits](const SkinElementModifierSPtr &modifier) { commits << modifier; });
    editor.show();
    // A widget gets keyboard focus only in an active window, and the focus checks below depend on
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QDoubleSpinBox *box = factor ? editor.factorBox() : editor.offsetBox();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QLineEdit *line = box->findChild<QLineEdit *>();
    QVERIFY(line);
    // Select all and Backspace go to the inner line edit as key events, because setValue() can't
    // leave the box empty.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());
    QPushButton *ok = editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    {
        // Has to exist before the click or the Return that opens the message. The block ends its
        // life before the second OK, which must go through without one.
        ModalAnswerer answerer;
        if (click)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(answerer.texts.size(), 1);
        const QString name = factor ? QStringLiteral("Factor") : QStringLiteral("Offset");
        QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("The field \"%1\" is empty.").arg(name)),
                 qPrintable(answerer.texts.first()));
    }
    QCOMPARE(commits.size(), 0);
    QVERIFY(editor.isVisible());
    QCOMPARE(box->text(), QString());
    QTRY_VERIFY(box->hasFocus());

    QTest::keyClicks(line, QStringLiteral("2"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(commits.size(), 1);
    // The typed field holds 2 and the other keeps its stored number: with Factor emptied the
    // commit is 2 and 4, with Offset emptied it is 3 and 2.
    QCOMPARE(factor ? commits.first()->factor : commits.first()->offset, 2.0f);
    QCOMPARE(factor ? commits.first()->offset : commits.first()->factor, factor ? 4.0f : 3.0f);
}

void tst_ModifierEditor::labels()
{
    QCOMPARE(modifierTypeName(5), QStringLiteral("Move X"));
    QCOMPARE(modifierSourceName(7), QStringLiteral("tan(FoV)"));
    // Numbers without a label give an empty string, on both sides of the valid range.
    QCOMPARE(modifierSourceName(13), QString());
    QCOMPARE(modifierTypeName(-1), QString());
}

QTEST_MAIN(tst_ModifierEditor)
#include "tst_modifiereditor.moc"
