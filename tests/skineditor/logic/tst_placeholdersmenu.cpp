/*
 * Checks the menu that offers placeholder keys for skin texts. Triggering an entry in a submenu
 * makes the top menu emit insertPlaceholder with the bare key, and the text dialog puts that key
 * at its cursor. The fixed submenus are there from construction, while the Variables and Cloner
 * submenus are refilled from the model on request, each refill replacing the last one. Submenus
 * are reached by position, so their order matters to several tests.
 */
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinvariable.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "support/skineditortesting.h"
#include "widgets/text/wzmultilineinputdialog.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Compares the whole label, key included, and returns null if no entry matches. Submenus are not
// searched; callers pass the one they mean.
QAction *itemWithText(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Reads the key each entry carries as its data, in menu order. An entry without data would show up
// as an empty string, so an empty result means an empty menu.
QStringList insertions(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->data().toString();
    return texts;
}

} // namespace

class tst_PlaceholdersMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerConfigEnumerations();
        fillSkinVocabulary();
    }

    void fixedSubmenus();
    void variables();
    void clonerPlaceholders_data();
    void clonerPlaceholders();
    void dialogInsertsAtTheCursor();
};

void tst_PlaceholdersMenu::fixedSubmenus()
{
    PlaceholdersMenu menu(SkinModel2::create());
    QStringList titles;
    for (QAction *action : menu.actions())
        titles << action->text();
    // The order counts: position 0 is Loading, 1 Position and 2 Hotspots in the lookups by index
    // further down.
    QCOMPARE(titles, (QStringList{QStringLiteral("Loading"), QStringLiteral("Position"), QStringLiteral("Hotspots"),
                                  QStringLiteral("User Data"), QStringLiteral("Cloner"), QStringLiteral("Object"),
                                  QStringLiteral("Variables")}));

    QMenu *loading = menu.actions().first()->menu();
    QAction *percentage = itemWithText(loading, QStringLiteral("percentage loaded: $(p)"));
    QVERIFY(percentage);
    // The spy listens to the top menu although the action sits in a submenu, which is how users of
    // the menu are expected to connect.
    QSignalSpy spy(&menu, &PlaceholdersMenu::insertPlaceholder);
    percentage->trigger();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString(), QStringLiteral("$(p)"));
    // Keys are case-sensitive.
    QCOMPARE(insertions(loading), (QStringList{QStringLiteral("$(b)"), QStringLiteral("$(t)"), QStringLiteral("$(B)"),
                                               QStringLiteral("$(T)"), QStringLiteral("$(p)")}));
    QVERIFY(itemWithText(menu.actions().at(2)->menu(), QStringLiteral("player base path: $(r)")));
}

void tst_PlaceholdersMenu::variables()
{
    const SkinModel2SPtr model = SkinModel2::create();
    PlaceholdersMenu menu(model);
    QVERIFY(menu.variablesMenu()->actions().isEmpty());

    // Both variables join the model after the menu was built, so the submenu is filled by the call
    // to initVariablesPlaceholders(). They differ in property type: the one with user data gets an
    // icon, the one with none doesn't.
    addVariable(model, QStringLiteral("score"))->propertyType = SkinVariablePropertyUserData;
    addVariable(model, QStringLiteral("plain"))->propertyType = SkinVariablePropertyNone;
    menu.initVariablesPlaceholders();
    QCOMPARE(menu.variablesMenu()->actions().size(), 2);
    QAction *score = itemWithText(menu.variablesMenu(), QStringLiteral("Variable - score: $(*score)"));
    QVERIFY(score);
    QVERIFY(!score->icon().isNull());
    QVERIFY(itemWithText(menu.variablesMenu(), QStringLiteral("Variable - plain: $(*plain)"))->icon().isNull());
    QSignalSpy spy(&menu, &PlaceholdersMenu::insertPlaceholder);
    score->trigger();
    // The key has a star before the variable's name and leaves out the label, so "Variable -
    // score: $(*score)" inserts "$(*score)".
    QCOMPARE(spy.first().first().toString(), QStringLiteral("$(*score)"));

    // Rebuilding replaces the list instead of adding to it.
    menu.initVariablesPlaceholders();
    QCOMPARE(menu.variablesMenu()->actions().size(), 2);
}

void tst_PlaceholdersMenu::clonerPlaceholders_data()
{
    // Whether the submenu is enabled and what it offers are checked apart: source 1 is enabled
    // with no entry here, source 0 is disabled.
    QTest::addColumn<int>("clonerSource"); // -1: the element is in no cloner
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("no cloner") << -1 << false << QStringList{};
    QTest::newRow("nodes") << 0 << false << QStringList{};
    QTest::newRow("table") << 1 << true << QStringList{};
    QTest::newRow("translations") << 2 << true << QStringList{QStringLiteral("$(ctag)"), QStringLiteral("$(ctitle)")};
    QTest::newRow("hotspots") << 3 << true
                              << QStringList{QStringLiteral("$(ctag)"), QStringLiteral("$(ctitle)"),
                                             QStringLiteral("$(cdesc)")};
    QTest::newRow("floor plans") << 4 << true << QStringList{};
}

void tst_PlaceholdersMenu::clonerPlaceholders()
{
    QFETCH(int, clonerSource);
    QFETCH(bool, enabled);
    QFETCH(QStringList, offered);

    const SkinModel2SPtr model = SkinModel2::create();
    // Stays null for -1, which places the text at the top level, outside any cloner.
    SkinElementSPtr parent;
    if (clonerSource >= 0) {
        auto cloner = addElement<SkinElementCloner>(model, QStringLiteral("cloner"));
        cloner->clonerSource = clonerSource;
        // The container between cloner and text makes the lookup climb past the direct parent; a
        // check of that parent alone would find no cloner.
        parent = addElement<SkinElementContainer>(model, QStringLiteral("box"), cloner);
    }
    auto text = addElement<SkinElementText>(model, QStringLiteral("label"), parent);

    PlaceholdersMenu menu(model);
    // Filled once with the previous selection, to show that an update replaces it.
    menu.updateClonerPlaceholders(model);
    // The update reads the model's active element, so the selection has to be set before the
    // second call.
    model->setActiveElement(text);
    menu.updateClonerPlaceholders(model);
    QCOMPARE(menu.clonerMenu()->isEnabled(), enabled);
    QCOMPARE(insertions(menu.clonerMenu()), offered);
}

void tst_PlaceholdersMenu::dialogInsertsAtTheCursor()
{
    const SkinModel2SPtr model = SkinModel2::create();
    WzMultiLineInputDialog dialog(nullptr, QStringLiteral("Enter Value"), QStringLiteral("Value:"),
                                  QStringLiteral("Hello world"), false, true);
    addSkinPlaceholderButton(&dialog, model);
    // Finds the button by type alone, so it relies on the dialog having no other tool button ahead
    // of it.
    auto *button = dialog.findChild<QToolButton *>();
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Insert Placeholder"));
    auto *menu = qobject_cast<PlaceholdersMenu *>(button->menu());
    QVERIFY(menu);

    QTextCursor cursor = dialog.plainEditor()->textCursor();
    cursor.setPosition(5);
    // textCursor() returns a copy, so the moved cursor takes effect only once it is set back.
    // Position 5 lies between "Hello" and the blank, which gives "Hello$(col) world".
    dialog.plainEditor()->setTextCursor(cursor);
    itemWithText(menu->actions().at(1)->menu(), QStringLiteral("current column: $(col)"))->trigger();
    QCOMPARE(dialog.plainEditor()->toPlainText(), QStringLiteral("Hello$(col) world"));
}

QTEST_MAIN(tst_PlaceholdersMenu)
#include "tst_placeholdersmenu.moc"
