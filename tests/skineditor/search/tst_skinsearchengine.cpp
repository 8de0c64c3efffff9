// The skin search engine: which fields each scope finds and in which order, the match rule,
// highlighting and excerpts, and the renaming of pasted element IDs.

#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementvideo.h"
#include "skineditor/search/skinsearchtesting.h"
#include "skineditor/search/wzskinsearch.h"

#include <QTest>

namespace {

// Every element but the root, breadth first, then every variable, as the search window runs them.
QStringList searchLines(WzSkinSearch &search, const SkinModel2 &model)
{
    // Works on an owner at a time and leaves out those without hits, so a search that finds
    // nothing gives an empty list and not a list of empty lines.
    QStringList lines;
    QList<SkinElementSPtr> pending = model.root()->children;
    // The list grows while it is walked, which is why the loop uses an index and asks for the size
    // each time; appending could invalidate iterators. With the fixture it starts as title,
    // btnCount, list, marker, and inner joins the end when list has been handled.
    for (qsizetype i = 0; i < pending.size(); ++i) {
        QList<SearchResult *> hits;
        search.searchElement(pending.at(i), hits);
        if (!hits.isEmpty())
            lines << searchHitsLine(hits);
        // The hits belong to the caller, and their line has to be written before they are deleted.
        qDeleteAll(hits);
        pending.append(pending.at(i)->children);
    }
    // The engine decides by its scope whether variables take part, so this asks it, where elements
    // are passed to it in any case.
    if (search.searchesVariables()) {
        for (SkinVariable *variable : model.variables) {
            QList<SearchResult *> hits;
            search.searchSkinVariable(variable, hits);
            if (!hits.isEmpty())
                lines << searchHitsLine(hits);
            qDeleteAll(hits);
        }
    }
    return lines;
}

} // namespace

// The tests drive WzSkinSearch directly, without a window. Those for searching set its scope, text
// and exact match and then read the hits, where a setting left alone keeps its default:
// everywhere, and parts of fields. Those for renaming build elements that refer to one another,
// rename once and check which references followed.
class TestSkinSearchEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { silenceUndoLog(); }

    void hitsPerScope_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("everywhere") << int(WzSkinSearch::Everywhere) << "count" << false
                                    << QStringList{QStringLiteral("title:26,2,8,11,10"), QStringLiteral("btnCount:1,3"),
                                                   QStringLiteral("list:17,18,15"),      QStringLiteral("marker:16"),
                                                   QStringLiteral("inner:11"),           QStringLiteral("$count:32,33"),
                                                   QStringLiteral("$label:34,8,10,9")};
        // Capitals find the variable even in an exact search, and $(*count) inside a longer text
        // counts as a use of it. The element inner is missing although its text is exactly
        // "count", because that is plain text and no reference. For title the kinds 12 and 13 take
        // the place of the 11 and 10 found everywhere.
        QTest::newRow("variables exact") << int(WzSkinSearch::Variables) << "COUNT" << true
                                         << QStringList{QStringLiteral("title:2,8,12,13"), QStringLiteral("$count:32"),
                                                        QStringLiteral("$label:8,9")};
        // Finds an element by its own ID and by what points to it: the second action of btnCount
        // and the clone ID of marker.
        QTest::newRow("elements") << int(WzSkinSearch::Elements) << "title" << true
                                  << QStringList{QStringLiteral("title:1"), QStringLiteral("btnCount:2"),
                                                 QStringLiteral("marker:20")};
        QTest::newRow("ids, letter case ignored")
            << int(WzSkinSearch::Ids) << "TITLE" << true << QStringList{QStringLiteral("title:1")};
        // Exact match is off, so a piece from the middle of "title" is enough. The action of title
        // itself aims at the variable count and does not match.
        QTest::newRow("action targets") << int(WzSkinSearch::ActionTargets) << "itl" << false
                                        << QStringList{QStringLiteral("btnCount:2")};
        // The ID btnCount is no value, so that element keeps just the hit in its URL, where a
        // search everywhere also gives kind 1.
        QTest::newRow("values") << int(WzSkinSearch::Values) << "count" << false
                                << QStringList{QStringLiteral("title:11,10"),  QStringLiteral("btnCount:3"),
                                               QStringLiteral("list:17,18"),   QStringLiteral("inner:11"),
                                               QStringLiteral("$count:32,33"), QStringLiteral("$label:34,8,10,9")};
        // Covers the filter tags of a cloner and the node ID of a marker. The cloner's second
        // filter tag, "x", does not match, so list has a single hit.
        QTest::newRow("tags") << int(WzSkinSearch::Tags) << "count" << false
                              << QStringList{QStringLiteral("list:15"), QStringLiteral("marker:16")};
        QTest::newRow("notes") << int(WzSkinSearch::Notes) << "count" << false
                               << QStringList{QStringLiteral("title:26")};
        QTest::newRow("nothing") << int(WzSkinSearch::Everywhere) << "zebra" << false << QStringList();
    }

    void hitsPerScope()
    {
        QFETCH(int, scope);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        SearchFixture f;
        WzSkinSearch search(f.model);
        search.scope = scope;
        search.searchText = text;
        search.exactMatch = exact;
        QTEST(searchLines(search, *f.model), "hits");
    }

    void hitTextsAndMembers()
    {
        SearchFixture f;
        WzSkinSearch search(f.model);
        // Scope and exact match keep their defaults, so the hits are those of the "everywhere"
        // row: 17, 18, 15 for list.
        search.searchText = QStringLiteral("count");
        QList<SearchResult *> hits;
        search.searchElement(f.list, hits);
        QCOMPARE(hits.size(), 3);
        // The entry "a|Count title|desc" is taken apart: the tag goes into the brackets, the title
        // after the colon, and the description is left out of this hit. The bold part keeps the
        // field's capital although the search text has none.
        QCOMPARE(hits.at(0)->text, QStringLiteral("Table Title - Tag (a): <b>Count</b> title"));
        QCOMPARE(hits.at(0)->tag, QStringLiteral("a"));
        QCOMPARE(hits.at(2)->text, QStringLiteral("Filter Tag: <b>count</b>"));
        // A hit starts out selected, so a replacement includes it unless its box is unticked.
        QVERIFY(hits.at(2)->selected);
        qDeleteAll(hits);
        // Deleting the hits leaves their pointers in the list, so it has to be emptied before it
        // is used again.
        hits.clear();

        search.searchElement(f.title, hits);
        // The hits of title come as 26, 2, 8: the notes at index 0, the action's target at 1, the
        // logic block's condition at 2.
        const SearchResult *target = hits.at(1);
        QCOMPARE(target->kind, int(SearchResult::ActionTarget));
        QCOMPARE(target->actionIndex, 0);
        // The expected text takes its labels from the tables, so it does not depend on their
        // wording. The target is called a variable here because this action sets one.
        QCOMPARE(target->text, QStringLiteral("Action (%1 -> %2) - Variable: <b>count</b>")
                                   .arg(skinActionSourceLabels.value(1), skinActionTypeLabels.value(62)));
        // The hit points to the very block it was found in, not to a copy.
        QCOMPARE(hits.at(2)->logicBlock, f.title->logicBlocks.first());
        qDeleteAll(hits);
    }

    // A placeholder in a field is shown as typed, not filled by the result's format.
    void fieldsWithPlaceholders()
    {
        SearchFixture f;
        // The tag holds %2 and the title %1. If the result were filled by one arg call after
        // another, a placeholder brought in by the first value would be replaced by the next.
        f.list->setClonerTitles({QStringLiteral("%2 tag|%1 count")});
        WzSkinSearch search(f.model);
        search.scope = WzSkinSearch::Values;
        search.searchText = QStringLiteral("count");
        QList<SearchResult *> hits;
        search.searchElement(f.list, hits);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first()->text, QStringLiteral("Table Title - Tag (%2 tag): %1 <b>count</b>"));
        qDeleteAll(hits);
    }

    void matchRule_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("reference");
        QTest::addColumn<bool>("matches");
        // Blanks at the ends are dropped and a run of blanks and line feeds counts as one space,
        // so the field reads "Hello World" before the letters are compared without regard to case.
        QTest::newRow("exact ignores case and blanks") << "  Hello \n  World "
                                                       << "hello world" << true << false << true;
        QTest::newRow("exact needs the whole field") << "Hello World"
                                                     << "hello" << true << false << false;
        // The text may run across a word boundary; the space in it has to match too.
        QTest::newRow("part") << "Hello World"
                              << "LO W" << false << false << true;
        QTest::newRow("reference in any case") << "a $(*COUNT) b"
                                               << "count" << false << true << true;
        // The field is longer than the reference, so a comparison of the whole field would fail;
        // in a search for references the exact setting is ignored.
        QTest::newRow("reference, exact plays no part") << "a $(*count) b"
                                                        << "count" << true << true << true;
        QTest::newRow("no asterisk") << "(count)"
                                     << "count" << false << true << false;
        // The name must end where the bracket closes, so "count" does not match the start of
        // "counter".
        QTest::newRow("other variable") << "$(*counter)"
                                        << "count" << false << true << false;
        // Fields are compared as typed, before any escaping for display.
        QTest::newRow("angle brackets") << "<div>"
                                        << "<div>" << true << false << true;
    }

    void matchRule()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(bool, reference);
        SearchFixture f;
        WzSkinSearch search(f.model);
        search.searchText = text;
        search.exactMatch = exact;
        QTEST(search.matches(field, reference), "matches");
    }

    // Both functions get the same text: highlight returns rich text in full length, excerpt
    // returns plain text and shortens it around the match.
    void highlightAndExcerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<QString>("excerpt");
        QTest::newRow("every occurrence in its own case") << "xAbyab"
                                                          << "ab"
                                                          << "x<b>Ab</b>y<b>ab</b>"
                                                          << "xAbyab";
        // Both results tidy the blanks: the line feed with its two spaces becomes one space, and
        // the two at the end go.
        QTest::newRow("blanks and line feeds") << "a\n  ab  "
                                               << "ab"
                                               << "a <b>ab</b>"
                                               << "a ab";
        // In highlight the brackets are escaped, so the label shows them and does not read them as
        // markup, and such a search text gets no bold. The excerpt is plain text and keeps them as
        // they are.
        QTest::newRow("brackets escaped, no bold") << "a <i> b"
                                                   << "<i>"
                                                   << "a &lt;i&gt; b"
                                                   << "a <i> b";
        QTest::newRow("match at 15") << "012345678901234X"
                                     << "x"
                                     << "012345678901234<b>X</b>"
                                     << "012345678901234X";
        // One character past the limit: up to 15 characters before the match are kept. With 16 the
        // first one, "0", gives way to the dots.
        QTest::newRow("match at 16") << "0123456789012345X"
                                     << "x"
                                     << "0123456789012345<b>X</b>"
                                     << "...123456789012345X";
        // The same limit holds behind the match: 20 letters follow the X, of which the 15 from a
        // to o stay.
        QTest::newRow("long tail") << "Xabcdefghijklmnopqrst"
                                   << "x"
                                   << "<b>X</b>abcdefghijklmnopqrst"
                                   << "Xabcdefghijklmno...";
    }

    void highlightAndExcerpt()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        SearchFixture f;
        WzSkinSearch engine(f.model);
        engine.searchText = search;
        QTEST(engine.highlight(text), "highlighted");
        QTEST(engine.excerpt(text), "excerpt");
    }

    void skippedFields()
    {
        SearchFixture f;
        // Replaces the node ID "count", the one field of marker that would match. A value in
        // braces is passed over, so marker drops out of the result altogether.
        f.marker->setNodeId(QStringLiteral("{count}"));
        // Were this value searched, btnCount would have a second hit of kind 3 and its line would
        // no longer read "btnCount:1,3".
        addSearchAction(f.button, SearchTestActionGoToUrl, QString(), QStringLiteral("{count}"));
        auto video = addElement<SkinElementVideo>(f.model, QStringLiteral("video"));
        video->videoType = 0;
        // Both file names contain "count", yet the video is expected to give a single hit, of kind
        // 24.
        video->setFileOrUrl(QStringLiteral("count.mp4"));
        video->setPosterFile(QStringLiteral("count.jpg"));
        WzSkinSearch search(f.model);
        search.searchText = QStringLiteral("count");
        search.scope = WzSkinSearch::Everywhere;
        const QStringList lines = searchLines(search, *f.model);
        QVERIFY(lines.contains(QStringLiteral("btnCount:1,3"))); // the value in braces not among them
        // Lines begin with the owner's ID, so the word would appear here if marker had any hit.
        QVERIFY(!lines.join(QLatin1Char(' ')).contains(QStringLiteral("marker")));
        QVERIFY(lines.contains(QStringLiteral("video:24")));
    }

    void renameElementIds_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("exact") << "btn"
                               << "btn_1";
        // Unlike a search, renaming minds the letter case: "BTN" is not the ID "btn".
        QTest::newRow("other letter case stays") << "BTN"
                                                 << "BTN";
        // The blanks are ignored in the comparison, and only the ID between them is replaced.
        QTest::newRow("blanks stay around") << " btn "
                                            << " btn_1 ";
        // A whole ID has to match, or "btn2" would become "btn_12".
        QTest::newRow("longer id") << "btn2"
                                   << "btn2";
    }

    void renameElementIds()
    {
        QFETCH(QString, reference);
        SearchFixture f;
        // Stands in the skin and refers to the same ID, but is not among the elements passed for
        // renaming.
        auto outside = addElement<SkinElementRectangle>(f.model, QStringLiteral("outside"));
        addSearchAction(outside, SearchTestActionShow, QStringLiteral("btn"));

        // A pasted group, not in the skin yet.
        auto group = carrier<SkinElementContainer>(f.model);
        group->setId(QStringLiteral("group"));
        auto button = carrier<SkinElementRectangle>(f.model);
        button->setId(QStringLiteral("btn"));
        group->children.append(button);
        auto other = carrier<SkinElementMarker>(f.model);
        other->setId(QStringLiteral("other"));
        other->setNormalCloneId(reference);
        const SkinElementActionSPtr action = addSearchAction(other, SearchTestActionShow, reference);
        // Uses the name "btn" for a variable, in the target and in the value, so that the type of
        // the action has to tell it from the element.
        const SkinElementActionSPtr setVariable = addSearchAction(
            other, SkinElementAction::SetVariableValueType, QStringLiteral("btn"), QString(), QStringLiteral("btn"));
        group->children.append(other);

        // The map leads from old to new ID. Only the group is passed; its children are reached
        // through it.
        WzSkinSearch(f.model).renameElementIds({{QStringLiteral("btn"), QStringLiteral("btn_1")}}, {group});
        QCOMPARE(button->id(), QStringLiteral("btn_1"));
        QTEST(action->actionTarget, "renamed");
        QTEST(other->normalCloneId(), "renamed");
        // A variable that the action sets, and references outside the group, stay.
        QCOMPARE(setVariable->actionTarget, QStringLiteral("btn"));
        QCOMPARE(setVariable->actionValue2, QStringLiteral("btn"));
        QCOMPARE(outside->actions.first()->actionTarget, QStringLiteral("btn"));
    }

    void renameWithEmptyMapChangesNothing()
    {
        SearchFixture f;
        auto button = carrier<SkinElementRectangle>(f.model);
        // The same ID as an element of the skin. The clash alone changes nothing, since IDs are
        // renamed by the map and by nothing else.
        button->setId(QStringLiteral("title"));
        WzSkinSearch(f.model).renameElementIds({}, {button});
        QCOMPARE(button->id(), QStringLiteral("title"));
    }

    // The value of a Set Value action names the video that a seek bar controls: it follows the
    // video's new ID whether the seek bar is in the skin already or comes with the paste.
    void renameSeekbarValues()
    {
        SearchFixture f;
        auto skinSeekbar = addElement<SkinElementSeekbar>(f.model, QStringLiteral("skinSeek"));
        auto group = carrier<SkinElementContainer>(f.model);
        group->setId(QStringLiteral("group"));
        auto seekbar = carrier<SkinElementSeekbar>(f.model);
        seekbar->setId(QStringLiteral("seek"));
        auto video = carrier<SkinElementVideo>(f.model);
        video->setId(QStringLiteral("vid"));
        auto button = carrier<SkinElementRectangle>(f.model);
        button->setId(QStringLiteral("play"));
        group->children = {seekbar, video, button};
        // The three actions carry the same value, "vid", and differ in their target: a seek bar in
        // the pasted group, a seek bar already in the skin, and a text element. The target
        // therefore decides whether the value is an element's ID, and it has to be looked up in
        // both places.
        const auto pastedSeek =
            addSearchAction(button, SearchTestActionSetValue, QStringLiteral("seek"), QStringLiteral("vid"));
        const auto skinSeek =
            addSearchAction(button, SearchTestActionSetValue, QStringLiteral("skinSeek"), QStringLiteral("vid"));
        const auto notSeek =
            addSearchAction(button, SearchTestActionSetValue, QStringLiteral("title"), QStringLiteral("vid"));

        WzSkinSearch(f.model).renameElementIds({{QStringLiteral("vid"), QStringLiteral("vid_1")}}, {group});
        QCOMPARE(video->id(), QStringLiteral("vid_1"));
        QCOMPARE(pastedSeek->actionValue, QStringLiteral("vid_1"));
        QCOMPARE(skinSeek->actionValue, QStringLiteral("vid_1"));
        // The target title is a text element, so "vid" is an ordinary value here and stays.
        QCOMPARE(notSeek->actionValue, QStringLiteral("vid"));
        QCOMPARE(skinSeekbar->id(), QStringLiteral("skinSeek"));
    }

    // Pasting copied elements: their element references follow their new IDs, while the names
    // of variables (set by an action, tested by a logic block) stay, even where a variable is
    // named like an element.
    void pastedElementsKeepTheirReferences()
    {
        ControllerFixture f;
        auto seekbar = addElement<SkinElementSeekbar>(f.model, QStringLiteral("seek"));
        auto video = addElement<SkinElementVideo>(f.model, QStringLiteral("vid"));
        // Has the ID "count", the name of the variable added below, so a rename that went by the
        // name alone would change the uses of the variable as well.
        auto button = addElement<SkinElementRectangle>(f.model, QStringLiteral("count"));
        addSearchAction(button, SearchTestActionShow, QStringLiteral("vid"));
        addSearchAction(button, SearchTestActionSetValue, QStringLiteral("seek"), QStringLiteral("vid"));
        addSearchAction(button, SkinElementAction::SetVariableValueType, QStringLiteral("count"), QString(),
                        QStringLiteral("1"));
        auto block = SkinElementLogicBlockSPtr::create(button, SkinLogicVisible);
        addVariableCondition(block, QStringLiteral("1"), QStringLiteral("count"), QStringLiteral("0"));
        button->logicBlocks.append(block);
        addVariable(f.model, QStringLiteral("count"));
        // The three are selected together, so that a single paste renames them all and their
        // references to one another can be checked.
        for (const SkinElementSPtr &element :
             {SkinElementSPtr(seekbar), SkinElementSPtr(video), SkinElementSPtr(button)})
            f.model->selectElement(element);
        // The originals stay in the skin and keep their IDs, so the copies have to take new ones:
        // "count" becomes "count_1".
        f.controller.slotCutCopy(false);

        QVERIFY(f.roundTrip([&f] { f.controller.slotPaste(); }));
        const SkinElementSPtr copy = f.model->root()->findElementsById(QStringLiteral("count_1"), false);
        QVERIFY(copy);
        QVERIFY(f.model->root()->findElementsById(QStringLiteral("seek_1"), false));
        QCOMPARE(copy->actions.at(0)->actionTarget, QStringLiteral("vid_1"));
        QCOMPARE(copy->actions.at(1)->actionTarget, QStringLiteral("seek_1"));
        QCOMPARE(copy->actions.at(1)->actionValue, QStringLiteral("vid_1"));
        // The element count was renamed in this same paste, but this action sets a variable, so
        // its target keeps the old name. The condition of the logic block, checked next, does so
        // too.
        QCOMPARE(copy->actions.at(2)->actionTarget, QStringLiteral("count"));
        QCOMPARE(copy->logicBlocks.first()->expressions.first()->conditions.first()->variableName,
                 QStringLiteral("count"));
        // The originals keep their own.
        QCOMPARE(button->actions.at(1)->actionValue, QStringLiteral("vid"));
    }
};

QTEST_MAIN(TestSkinSearchEngine)
#include "tst_skinsearchengine.moc"
