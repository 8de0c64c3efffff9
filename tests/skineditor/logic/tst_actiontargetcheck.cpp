/*
 * Checks which warning the target of an action gets and which element is found for it, with the
 * action and the target inside or outside cloners and templates. A data row names the element that
 * holds the action and the target text, and warnings() builds the same model for every row and
 * asks check() about the pair. fix() takes the target that fixedTarget() rewrites and hands it
 * back to check(), to see that the warning is gone.
 */
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementtext.h"
#include "skineditor/logic/actiontargetcheck.h"
#include "support/skineditortesting.h"

#include <QtTest>

namespace Check = ActionTargetCheck;
using W = ActionTargetWarning;

// Qt Test keeps column values in a QVariant, so the enum has to be known as a meta type before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(ActionTargetWarning)

class tst_ActionTargetCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }
    void warnings_data();
    void warnings();
    void fix();
};

// The last column is the id of the element that check() found, empty if there is none. A warning
// does not exclude a find: Cloned and OtherScope both come with the element.
void tst_ActionTargetCheck::warnings_data()
{
    QTest::addColumn<QString>("from"); // the element whose action it is
    QTest::addColumn<QString>("target");
    QTest::addColumn<ActionTargetWarning>("warning");
    QTest::addColumn<QString>("highlighted");

    QTest::newRow("plain to plain") << "plain"
                                    << "other" << W::None << "other";
    QTest::newRow("unknown id") << "plain"
                                << "nothing" << W::NotFound << "";
    QTest::newRow("empty id") << "plain"
                              << "" << W::NotFound << "";
    // Gives a1 and not plain, because warnings() passes a1 to check() separately from the element
    // that holds the action.
    QTest::newRow("self form") << "plain"
                               << "$(self)" << W::None << "a1";
    // Keywords are case sensitive, so _Self is looked up as an ordinary id and not found.
    QTest::newRow("self form, other case") << "plain"
                                           << "_Self" << W::NotFound << "";
    // The parent is that of a1 as well, hence clonerA.
    QTest::newRow("parent form") << "plain"
                                 << "_parent" << W::None << "clonerA";
    // The pattern fits both a1 and a2, so there is no single element to highlight, and no warning.
    QTest::newRow("regular expression") << "plain"
                                        << "#a.*" << W::None << "";
    QTest::newRow("percent text") << "plain"
                                  << "%x" << W::None << "";
    QTest::newRow("into a cloner from outside") << "plain"
                                                << "a1" << W::Cloned << "a1";
    // a2 sits one level deeper, in innerA, but innerA is inside clonerA. The outermost cloner
    // decides, and both elements share it.
    QTest::newRow("same outer cloner") << "a1"
                                       << "a2" << W::None << "a2";
    QTest::newRow("other outer cloner") << "a1"
                                        << "b1" << W::OtherScope << "b1";
    QTest::newRow("from a cloner into a template") << "a1"
                                                   << "h1" << W::OtherScope << "h1";
    QTest::newRow("other template") << "h1"
                                    << "h2" << W::OtherScope << "h2";
    QTest::newRow("own template") << "h1"
                                  << "h1b" << W::None << "h1b";
    // From the same h1, the foreign hotspot itself gives Cloned, while its child h2 gives
    // OtherScope in the row above.
    QTest::newRow("a template itself") << "h1"
                                       << "template2" << W::Cloned << "template2";
    QTest::newRow("into a template from outside") << "plain"
                                                  << "h1" << W::Cloned << "h1";
}

void tst_ActionTargetCheck::warnings()
{
    QFETCH(QString, from);
    QFETCH(QString, target);
    QFETCH(ActionTargetWarning, warning);
    QFETCH(QString, highlighted);

    const SkinModel2SPtr model = SkinModel2::create();
    addElement<SkinElementText>(model, QStringLiteral("plain"));
    addElement<SkinElementText>(model, QStringLiteral("other"));
    auto clonerA = addElement<SkinElementCloner>(model, QStringLiteral("clonerA"));
    const auto a1 = addElement<SkinElementText>(model, QStringLiteral("a1"), clonerA);
    addElement<SkinElementText>(model, QStringLiteral("a2"),
                                addElement<SkinElementCloner>(model, QStringLiteral("innerA"), clonerA));
    addElement<SkinElementText>(model, QStringLiteral("b1"),
                                addElement<SkinElementCloner>(model, QStringLiteral("clonerB")));
    auto template1 = addElement<SkinElementHotspot>(model, QStringLiteral("template1"));
    addElement<SkinElementText>(model, QStringLiteral("h1"), template1);
    addElement<SkinElementText>(model, QStringLiteral("h1b"), template1);
    addElement<SkinElementText>(model, QStringLiteral("h2"),
                                addElement<SkinElementHotspot>(model, QStringLiteral("template2")));
    model->setActiveElement(a1);

    // The row's id must exist in the model; a mistyped one stops here instead of handing a null
    // element to check().
    const SkinElementSPtr element = model->root()->findElementsById(from, false);
    QVERIFY(element);
    const ActionTargetCheckResult result = Check::check(target, model->root(), a1, element);
    QCOMPARE(result.warning, warning);
    QCOMPARE(result.target ? result.target->id() : QString(), highlighted);
    QCOMPARE(Check::message(warning).isEmpty(), warning == W::None);
    // NotFound has a message but no details, while Cloned and OtherScope have both.
    QCOMPARE(Check::details(warning).isEmpty(), warning == W::None || warning == W::NotFound);
}

void tst_ActionTargetCheck::fix()
{
    const SkinModel2SPtr model = SkinModel2::create();
    const auto plain = addElement<SkinElementText>(model, QStringLiteral("plain"));
    addElement<SkinElementText>(model, QStringLiteral("a1"),
                                addElement<SkinElementCloner>(model, QStringLiteral("cloner")));
    // The id becomes a regular expression, a1 turning into #a1. Patterns are not checked for their
    // scope, so the Cloned warning that a plain a1 gets from outside no longer appears.
    const QString fixed = Check::fixedTarget(QStringLiteral("a1"));
    QCOMPARE(fixed, QStringLiteral("#a1"));
    QCOMPARE(Check::check(fixed, model->root(), plain, plain).warning, W::None);
}

QTEST_GUILESS_MAIN(tst_ActionTargetCheck)
#include "tst_actiontargetcheck.moc"
