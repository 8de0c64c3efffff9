// Replacing the search text in the ticked hits of the search window, as one undo step.

#include "skineditor/search/searchdialogtesting.h"

#include <QCheckBox>
#include <QTest>

// Drives the search window from search to replacement and checks what the skin, the result list
// and the undo stack hold afterwards. Each test builds its own SearchDialogFixture, so the undo
// stack and the skin start fresh and an index such as command(0) means the replacement itself. The
// usual path is to change the skin, search, perhaps untick hits, replace, and then read the values
// again through the model. Whole skins are compared by their saved bytes, single fields by value.
// Ticks belong to the results of the latest search, so they have to be set between search and
// replace.
class TestSkinSearchReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { silenceUndoLog(); }

    void replaceAndUndo_data()
    {
        // The scope travels as an int, so the enum needs no registration as a metatype for QFETCH.
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("everywhere") << int(WzSkinSearch::Everywhere) << "count" << false << "total";
        QTest::newRow("variable") << int(WzSkinSearch::Variables) << "count" << true << "total";
        QTest::newRow("element") << int(WzSkinSearch::Elements) << "title" << true << "heading";
        // An empty replacement is valid: it cuts the found text out and still makes one undo step.
        QTest::newRow("values removed") << int(WzSkinSearch::Values) << "count" << false << "";
        QTest::newRow("tags") << int(WzSkinSearch::Tags) << "count" << false << "tag";
    }

    // One undo step takes the whole replacement back, byte for byte; the list then shows
    // the changed skin, where the text is found no more.
    void replaceAndUndo()
    {
        QFETCH(int, scope);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(QString, replacement);
        SearchDialogFixture f;
        const QByteArray before = savedSkin(*f.model);
        f.search(scope, text, exact);
        // A failed QVERIFY leaves the test function, so a search without hits stops here instead
        // of running on to the checks of the undo step.
        QVERIFY(!f.dialog.resultWidgets().isEmpty());
        f.replace(replacement);
        const QByteArray after = savedSkin(*f.model);
        QVERIFY(after != before);
        // Only the scope Everywhere must clear the text from the whole skin; a narrower scope may
        // leave it in places it does not cover. The byte search respects letter case, so a
        // leftover "Count" would not be noticed here.
        QVERIFY(!after.contains(text.toUtf8()) || scope != WzSkinSearch::Everywhere);
        QCOMPARE(f.stack.count(), 1);
        QCOMPARE(f.stack.text(0), QStringLiteral("Replace Text"));
        QCOMPARE(f.rows(), QStringList());
        f.stack.undo();
        QCOMPARE(savedSkin(*f.model), before);
        f.stack.redo();
        QCOMPARE(savedSkin(*f.model), after);
    }

    // The search ignores letter case, but the replacement goes in exactly as typed: "btn1" becomes
    // "Button1", not "button1", and the "my" before the second hit is kept.
    void replaceIgnoresLetterCase()
    {
        SearchDialogFixture f;
        auto first = addElement<SkinElementRectangle>(f.model, QStringLiteral("btn1"));
        auto second = addElement<SkinElementRectangle>(f.model, QStringLiteral("myBtn"));
        f.search(WzSkinSearch::Ids, QStringLiteral("Btn"), false);
        f.replace(QStringLiteral("Button"));
        QCOMPARE(first->id(), QStringLiteral("Button1"));
        QCOMPARE(second->id(), QStringLiteral("myButton"));
        f.stack.undo();
        QCOMPARE(first->id(), QStringLiteral("btn1"));
        QCOMPARE(second->id(), QStringLiteral("myBtn"));
    }

    void untickedHitStays()
    {
        SearchDialogFixture f;
        auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("box"));
        box->hotspotProxy = QStringLiteral("foo");
        box->cssClasses = QStringLiteral("foo bar");
        box->cssStyles = QStringLiteral("color: foo");
        f.search(WzSkinSearch::Values, QStringLiteral("foo"), false);
        f.dialog.setReplaceMode(true);
        const SearchResultWidget *row = f.dialog.resultWidgets().constLast();
        // Confirms that the last row is the box, with one hit per field set above. The hits follow
        // the order hotspotProxy, cssClasses, cssStyles, so at(1) below is the one in cssClasses.
        QCOMPARE(searchHitsLine(row->results()), QStringLiteral("box:28,29,30"));
        // isVisibleTo asks whether the box would show if the row did, so the check does not depend
        // on the window being on screen.
        for (const SearchResult *hit : row->results())
            QVERIFY(row->tickBox(hit)->isVisibleTo(row));
        row->tickBox(row->results().at(1))->setChecked(false);
        // Unticking the box must reach the hit's own flag.
        QVERIFY(!row->results().at(1)->selected);
        f.replace(QStringLiteral("baz"));
        QCOMPARE(box->hotspotProxy, QStringLiteral("baz"));
        QCOMPARE(box->cssClasses, QStringLiteral("foo bar"));
        QCOMPARE(box->cssStyles, QStringLiteral("color: baz"));
    }

    // Each changed place is one edit, however many of its hits were replaced.
    void onePlaceOneEdit()
    {
        SearchDialogFixture f;
        auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("box"));
        addSearchAction(box, SearchTestActionSetValue, QStringLiteral("old"), QStringLiteral("old value"));
        f.count->name = QStringLiteral("old");
        f.count->setDescription(QStringLiteral("the old one"));
        f.search(WzSkinSearch::Everywhere, QStringLiteral("old"), false);
        // Four hits in two places: target and value of one action, name and description of one
        // variable.
        QCOMPARE(f.rows(), QStringList({QStringLiteral("box:2,3"), QStringLiteral("$old:32,33")}));
        f.replace(QStringLiteral("new"));
        QCOMPARE(box->actions.first()->actionTarget, QStringLiteral("new"));
        QCOMPARE(box->actions.first()->actionValue, QStringLiteral("new value"));
        // Fetched from the model, not through f.count, so the check sees whatever object the list
        // holds after the edit.
        SkinVariable *renamed = f.model->variables.first();
        QCOMPARE(renamed->name, QStringLiteral("new"));
        QCOMPARE(renamed->description(), QStringLiteral("the new one"));
        const QUndoCommand *macro = f.stack.command(0);
        // Four replaced hits give two child commands, in the order of the rows: the action first,
        // then the variable.
        QCOMPARE(macro->childCount(), 2);
        QCOMPARE(macro->child(0)->text(), QStringLiteral("Modify Action"));
        QCOMPARE(macro->child(1)->text(), QStringLiteral("Modify Variable"));
        f.stack.undo();
        // Compares pointers: undo has to bring back the very same variable object, not an equal
        // one.
        QCOMPARE(f.model->variables.first(), f.count);
        QCOMPARE(box->actions.first()->actionTarget, QStringLiteral("old"));
    }

    // An exact search still ignores letter case, so $(*COUNT) is replaced too. In this scope the
    // bare word "count" and the "Count:" of the title are plain text and stay, while the
    // variable's own name, the action target and the condition follow the new name.
    void variableReferences()
    {
        SearchDialogFixture f;
        f.inner->setText(QStringLiteral("$(*count) and $(*COUNT) and count"));
        f.search(WzSkinSearch::Variables, QStringLiteral("count"), true);
        f.replace(QStringLiteral("total"));
        QCOMPARE(f.inner->text(), QStringLiteral("$(*total) and $(*total) and count"));
        QCOMPARE(f.title->text(), QStringLiteral("Count: $(*total) items"));
        QCOMPARE(f.title->logicBlocks.first()->expressions.first()->newValue, QStringLiteral("$(*total) left"));
        QCOMPARE(f.title->actions.first()->actionTarget, QStringLiteral("total"));
        QCOMPARE(f.model->variables.first()->name, QStringLiteral("total"));
        QCOMPARE(f.model->variables.last()->logicBlock->expressions.first()->conditions.first()->variableName,
                 QStringLiteral("total"));
    }

    void filterConditionsAreCopies()
    {
        SearchDialogFixture f;
        const SkinElementActionSPtr action = f.button->actions.first();
        auto filter = SkinElementLogicExpressionSPtr::create(action.data(), f.button);
        auto condition = SkinElementLogicConditionSPtr::create(filter);
        condition->logicTrigger = SearchTestTriggerVariable;
        condition->variableName = QStringLiteral("count");
        filter->addCondition(condition);
        // Copy-constructed from the first condition, so it brings the same trigger and variable
        // name, and the filter holds two separate objects to replace.
        auto second = SkinElementLogicConditionSPtr::create(*condition);
        filter->addCondition(second);
        action->filterExpressions.append(filter);
        const QByteArray before = savedSkin(*f.model);
        f.search(WzSkinSearch::Variables, QStringLiteral("count"), true);
        QVERIFY(f.rows().contains(QStringLiteral("btnCount:6")));
        f.replace(QStringLiteral("total"));
        // Reached through the button again, because the local pointers still lead to the action
        // and condition from before the replacement.
        const auto &replaced = f.button->actions.first()->filterExpressions.first()->conditions;
        QCOMPARE(replaced.at(0)->variableName, QStringLiteral("total"));
        QCOMPARE(replaced.at(1)->variableName, QStringLiteral("total"));
        // The conditions of the action the undo step keeps are untouched.
        QCOMPARE(condition->variableName, QStringLiteral("count"));
        f.stack.undo();
        QCOMPARE(savedSkin(*f.model), before);
    }

    void clonerTableEntryOfOneTag()
    {
        SearchDialogFixture f;
        f.list->setClonerTitles({QStringLiteral("a|My count|x"), QStringLiteral("b|Your count"), QStringLiteral("c")});
        f.search(WzSkinSearch::Values, QStringLiteral("count"), false);
        f.dialog.setReplaceMode(true);
        const SearchResultWidget *row = f.row(QStringLiteral("list"));
        // Both hits carry the number 17, one for each table entry containing "count"; only their
        // order tells them apart.
        QCOMPARE(searchHitsLine(row->results()), QStringLiteral("list:17,17"));
        row->tickBox(row->results().first())->setChecked(false);
        f.replace(QStringLiteral("sum"));
        // The unticked first entry stays as it was. The changed one is written back with all three
        // parts, so "b|Your count" gains a closing bar for its empty third part; "c", which had no
        // hit, gains none.
        QCOMPARE(f.list->clonerTitles(),
                 QStringList({QStringLiteral("a|My count|x"), QStringLiteral("b|Your sum|"), QStringLiteral("c")}));
    }

    // No hits, or none ticked: no undo step at all.
    void nothingToReplace()
    {
        SearchDialogFixture f;
        f.search(WzSkinSearch::Everywhere, QStringLiteral("zebra"), false);
        f.replace(QStringLiteral("horse"));
        QCOMPARE(f.stack.count(), 0);

        f.search(WzSkinSearch::Everywhere, QStringLiteral("count"), false);
        f.dialog.setReplaceMode(true);
        for (const SearchResultWidget *row : f.dialog.resultWidgets()) {
            for (const SearchResult *hit : row->results())
                row->tickBox(hit)->setChecked(false);
        }
        // Taken after the unticking, so the comparison below covers the replacement alone.
        const QByteArray before = savedSkin(*f.model);
        f.replace(QStringLiteral("horse"));
        QCOMPARE(f.stack.count(), 0);
        QCOMPARE(savedSkin(*f.model), before);
    }
};

// Supplies main() with the application object that widgets need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestSkinSearchReplace)
#include "tst_skinsearchreplace.moc"
