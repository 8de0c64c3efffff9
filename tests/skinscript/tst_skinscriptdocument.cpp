// The whole skin.js document, the element tree and event code, the keyboard, and the
// asset files.

#include "skinscripttestutil.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/media/skinpicturestore.h"
#include "skin/script/javascriptskinscopes.h"
#include "skin/script/skinscripthelpers.h"
#include "support/svgparses.h"
#include "support/warningfree.h"

#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace SkinScriptTest;

// Keeps no members, so each test builds its own skin and driver. Tests that check handler code use
// RecordingSkinScript, whose actions become recognisable window.skinLog.push(...) lines; the
// others run JavaScriptSkin itself or look at the files it collects and writes.
class tst_SkinScriptDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() before each test function and again before each data row, so the
    // warning check applies to all of them.
    void init() { failOnAnyWarning(); }
    void goldenDocument();
    void hostileTextsStayValid();
    void sourceSkinUnchanged();
    void keyboard();
    void eventHandlers();
    void scopesAndTree();
    void imageFolder_data();
    void imageFolder();
    void writeFiles_data();
    void writeFiles();
    void unchangedFilesKeepTheirTime();
    void failedWriteNotListed();
    void svgFiles();
    void onePictureIsWrittenOnce();
    void browserFixture();
};

// RTV_SOURCE_DIR is a string literal from the build that joins with the one after it. The path
// therefore points into the source tree, where an updated golden file is meant to land.
static QString fixturePath(const QString &name)
{
    return QStringLiteral(RTV_SOURCE_DIR "/tests/skinscript/fixtures/") + name;
}

// The document with the two lines that change from run to run masked.
static QString masked(QString script)
{
    // The changing lines are the second and the fourth, at indexes 1 and 3, hence the size check
    // before at(3). If the header does not look as expected, the text is returned unmasked and the
    // golden comparison shows the difference.
    QStringList lines = script.split(QLatin1Char('\n'));
    if (lines.size() > 3 && lines.at(1).startsWith(QLatin1String("// "))
        && lines.at(3).startsWith(QLatin1String("// Generated "))) {
        lines[1] = QStringLiteral("// <version>");
        lines[3] = QStringLiteral("// Generated <date>");
    }
    return lines.join(QLatin1Char('\n'));
}

void tst_SkinScriptDocument::initTestCase()
{
    fillSkinVocabulary();
}

// Compares a whole generated document with a stored one, after checking that it is valid
// JavaScript.
void tst_SkinScriptDocument::goldenDocument()
{
    // Nothing of this skin reaches the element writers, so the document shows the
    // generator's own frame: margins, style sheet with a font, markers and texts
    // present (but not written), translations.
    const SkinSPtr skin = Skin::create();
    skin->marginLeft = -5;
    skin->marginRight = 10;
    skin->marginBottom = 20;
    // The style sheet contains single quotes, line breaks and a relative font address, so escaping
    // it shows in the golden file too.
    skin->embeddedStylesheet =
        QStringLiteral(".wzskin {\n  font-family: 'Sans';\n}\n@font-face { src: url('fonts/a.woff'); }");
    addElement(skin->root(), 16, QStringLiteral("marker"))->setNotInHtml5(true);
    addElement(skin->root(), 8, QStringLiteral("label"))->setNotInHtml5(true);

    const QString script = masked(generateScript(skin, QStringLiteral("{\"de\":{\"Hello\":\"Hallo\"}}")));
    const QString error = nodeCheck(script);
    // nodeCheck() returns a null string when node is missing, which also counts as empty; the
    // comparison below then still runs.
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QFile golden(fixturePath(QStringLiteral("golden-skin.js")));
    // With the variable set, the new text replaces the stored one and the test ends here, so such
    // a run checks the syntax but compares nothing.
    if (qEnvironmentVariableIsSet("RTV_UPDATE_GOLDEN")) {
        QVERIFY(golden.open(QIODevice::WriteOnly));
        golden.write(script.toUtf8());
        return;
    }
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = script.split(QLatin1Char('\n'));
    // The line number in front makes a failure name the place: index 4 is shown as "5: ...". The
    // loop stops at the shorter text, so the first differing line is reported before any
    // difference in length.
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(QString::number(i + 1) + QStringLiteral(": ") + actual.at(i),
                 QString::number(i + 1) + QStringLiteral(": ") + expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}

// Puts one awkward text into the places where skin data enters the script, then lets node judge
// the syntax.
void tst_SkinScriptDocument::hostileTextsStayValid()
{
    // Ids, texts, key texts, variable names and the style sheet hold every character
    // that can end a literal, a line break and translation markers.
    const QString nasty = QStringLiteral("a'b\"c\\d\ne%1%10</script>");
    // Quotes, backslash and line break can end or break a literal, </script> can end an inline
    // script, and %1 and %10 would be replaced if the text were inserted into a pattern before a
    // later arg() call.
    const SkinSPtr skin = Skin::create();
    skin->embeddedStylesheet = QStringLiteral(".x::after { content: '") + nasty + QStringLiteral("'; } url('fonts/x')");
    addVariable(skin, nasty, SkinVariableNumber, SkinVariablePropertyNone);
    addVariable(skin, QStringLiteral("score"), SkinVariableNumber, SkinVariablePropertyNone);
    const SkinElementSPtr group = addElement(skin->root(), 9, nasty);
    group->hotspotProxy = nasty;
    group->keyCode = 'Q';
    group->keyText = nasty;
    addAction(group, 3)->actionValue = nasty;
    addAction(group, 6)->actionValue = nasty;
    addAction(group, 7)->actionValue = nasty;
    addAction(group, 5)->actionValue = nasty;
    // The variable name becomes part of a listener name, as in varchanged_score, so it has to be
    // escaped there as well as in the action's value.
    auto changed = addAction(group, 19);
    changed->actionVariableName = nasty;
    changed->actionValue = nasty;
    // The suffix keeps this id different from the group's. The text mixes a fixed placeholder, a
    // known variable and one with the awkward name.
    const SkinElementSPtr text = addElement(group, 8, nasty + QStringLiteral("text"));
    static_cast<SkinElementText *>(text.data())
        ->setText(nasty + QStringLiteral(" $(ap) $(*score) $(*") + nasty + QStringLiteral(")"));
    // Ids that look like arg() markers themselves, in case names are filled into patterns in
    // several steps.
    addElement(group, 7, QStringLiteral("%1"));
    addElement(group, 7, QStringLiteral("%10"));
    const SkinElementSPtr other = addElement(skin->root(), 9, QStringLiteral("other"));
    other->keyCode = 'W'; // a key without a text: the key code switch is written too
    addAction(other, 3)->actionValue = nasty;

    const QString script = generateScript<RecordingSkinScript>(skin, QStringLiteral("{}"));
    // 87 is the code of 'W'. Finding the case proves that the branch for keys without a text is
    // part of what node checks.
    QVERIFY(script.contains(QLatin1String("case 87:")));
    // The variable holds the path to write the script to, for looking at it after a failure. It
    // has no influence on the result.
    if (qEnvironmentVariableIsSet("RTV_DUMP_SCRIPT")) {
        QFile dump(qEnvironmentVariable("RTV_DUMP_SCRIPT"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(script.toUtf8());
    }
    // Feeds node a broken script first, so that an empty answer below really means acceptance.
    // Without node the answer is empty for any script, which is why that case is let through.
    QVERIFY2(!nodeCheck(QStringLiteral("if (")).isEmpty()
                 || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty(),
             "the syntax check must see faults");
    const QString error = nodeCheck(script);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs the generator over a skin with marked values, then checks that the original still has them
// and that the driver's copy has the new ones.
void tst_SkinScriptDocument::sourceSkinUnchanged()
{
    // The names and flags the generator gives go to its own copy of the skin.
    const SkinSPtr skin = Skin::create();
    // The two ids differ in case alone, yet need distinct script names: the first becomes same0
    // and the second keeps same.
    const SkinElementSPtr a = addElement(skin->root(), 9, QStringLiteral("Same"));
    const SkinElementSPtr b = addElement(skin->root(), 9, QStringLiteral("same"));
    const SkinElementSPtr marker = addElement(skin->root(), 16, QStringLiteral("marker"));
    // Matches the second element's id exactly, so that one becomes the marker's target.
    static_cast<SkinElementMarker *>(marker.data())->setNormalCloneId(QStringLiteral("same"));
    skin->root()->setJsId(QStringLiteral("untouched_root"));
    // Deliberately at odds with the key code set next, which has no text. The copy must come out
    // as false while the source keeps true.
    skin->keyTextsComplete = true;
    b->keyCode = 65;

    JavaScriptSkin driver(skin, QStringLiteral("images"), false);
    driver.collectTemplates();
    QVERIFY(!driver.generate().isEmpty());
    QCOMPARE(skin->root()->jsId(), QStringLiteral("untouched_root"));
    QVERIFY(skin->keyTextsComplete);
    QVERIFY(!b->markerTarget);

    // The driver's member is a weak reference; the strong one held here keeps the copy alive
    // during the checks.
    const SkinSPtr copy = driver.skin.toStrongRef();
    QVERIFY(copy != skin);
    QCOMPARE(copy->root()->jsId(), QStringLiteral("rootElement"));
    QVERIFY(!copy->keyTextsComplete);
    // Index 1 is b, the element named by the marker's clone id.
    QVERIFY(copy->root()->children.at(1)->markerTarget);
    QCOMPARE(copy->root()->children.at(0)->jsId(), QStringLiteral("same0"));
    QCOMPARE(copy->root()->children.at(1)->jsId(), QStringLiteral("same"));
}

// Covers three ways a key is handled: matched by its text, matched by its code, and repeated while
// held down.
void tst_SkinScriptDocument::keyboard()
{
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr enter = addElement(skin->root(), 9, QStringLiteral("enter"));
    // Qt's key numbers differ from the browser's. The generator translates them, so Return is
    // looked up as 13 and Escape as 27 below.
    enter->keyCode = Qt::Key_Return;
    enter->keyText = QStringLiteral("Enter");
    addAction(enter, 3)->actionValue = QStringLiteral("one");
    // Two click actions still give one line for the key, because the key calls the element's
    // onclick handler instead of repeating the action code.
    addAction(enter, 3)->actionValue = QStringLiteral("two");
    const SkinElementSPtr letter = addElement(skin->root(), 9, QStringLiteral("letter"));
    // Has a code but no text, so it belongs in the keyCode switch and not in the keyText one.
    letter->keyCode = 'A';
    addAction(letter, 3)->actionValue = QStringLiteral("a");
    const SkinElementSPtr held = addElement(skin->root(), 9, QStringLiteral("held"));
    held->keyCode = Qt::Key_Escape;
    held->keyText = QStringLiteral("Escape");
    // Event 5 belongs to a held key: its code lands in keyPressedCode and not in keyClickCode.
    addAction(held, 5)->actionValue = QStringLiteral("held");

    RecordingSkinScript driver(skin, QStringLiteral("images"), false);
    driver.collectTemplates();
    const QStringList lines = driver.generate();
    QCOMPARE(driver.keyClickCode.value(13), QStringList{QStringLiteral("me._enter.onclick.call(me._enter);")});
    QCOMPARE(driver.keyClickCode.value(65), QStringList{QStringLiteral("me._letter.onclick.call(me._letter);")});
    QCOMPARE(driver.keyPressedCode.value(27), QStringList{QStringLiteral("window.skinLog.push('held');")});
    QCOMPARE(driver.keyTexts.value(13), QStringLiteral("Enter"));

    // The tabs matter here, since the lines are compared with their indentation. A missing
    // listener gives -1 and fails the next check.
    const qsizetype down = lines.indexOf(QStringLiteral("\tdocument.addEventListener('keydown', function(e) {"));
    QVERIFY(down > 0);
    // Skips the listener line and the two after it, then compares everything up to the closing
    // bracket. The pressed key is recorded before the lock is tested, so a locked keyboard skips
    // the clicks but not the recording.
    QCOMPARE(lines.mid(down + 3, 15),
             (QStringList{QStringLiteral("\t\tme.skinKeyPressedKey = e.keyCode;"),
                          QStringLiteral("\t\tme.skinKeyPressedText = e.key;"),
                          QStringLiteral("\t\tif (!player.getLockedKeyboard()) {"),
                          QStringLiteral("\t\t\tswitch(keyText) {"), QStringLiteral("\t\t\t\tcase 'Enter':"),
                          QStringLiteral("\t\t\t\t\tme._enter.onclick.call(me._enter);"),
                          QStringLiteral("\t\t\t\t\tbreak;"), QStringLiteral("\t\t\t}"),
                          QStringLiteral("\t\t\tswitch(keyCode) {"), QStringLiteral("\t\t\t\tcase 65:"),
                          QStringLiteral("\t\t\t\t\tme._letter.onclick.call(me._letter);"),
                          QStringLiteral("\t\t\t\t\tbreak;"), QStringLiteral("\t\t\t}"), QStringLiteral("\t\t}"),
                          QStringLiteral("\t});")}));
    // The held key runs on the timer; the key-up listener only clears it.
    QVERIFY(lines.contains(QStringLiteral("\t\t\tswitch(me.skinKeyPressedText) {")));
    QVERIFY(lines.contains(QStringLiteral("\t\t\t\tcase 'Escape':")));
    const qsizetype up = lines.indexOf(QStringLiteral("\tdocument.addEventListener('keyup', function(e) {"));
    // The end of the listener comes straight after the two resets, which proves that no action
    // code runs on release.
    QCOMPARE(lines.mid(up + 3, 3),
             (QStringList{QStringLiteral("\t\tme.skinKeyPressedKey = 0;"),
                          QStringLiteral("\t\tme.skinKeyPressedText = '';"), QStringLiteral("\t});")}));
}

// Generates one skin with several kinds of events and checks which handler or player listener each
// of them ends up in.
void tst_SkinScriptDocument::eventHandlers()
{
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr plain = addElement(skin->root(), 9, QStringLiteral("plain"));
    const SkinElementSPtr scores = addElement(skin->root(), 9, QStringLiteral("scores"));
    // Event 19 needs a variable name, which completes the listener name to varchanged_score.
    // Events 12 and 2 become beforechangenode and configloaded, and 3 becomes the element's
    // onclick.
    auto changed = addAction(scores, 19);
    changed->actionVariableName = QStringLiteral("score");
    changed->actionValue = QStringLiteral("changed");
    addAction(scores, 12)->actionValue = QStringLiteral("before");
    addAction(scores, 2)->actionValue = QStringLiteral("loaded");
    addAction(scores, 3)->actionValue = QStringLiteral("clicked");
    // Clicks on the named hotspot are to act as clicks on this element, which adds the
    // hsproxyclick listener.
    scores->hotspotProxy = QStringLiteral("{node2}");
    const SkinElementSPtr area = addElement(skin->root(), 10, QStringLiteral("area"));
    // A child of the scroll area, so its click handler must start with the dragging test; the
    // handler of scores, outside any area, must not.
    const SkinElementSPtr inner = addElement(area, 9, QStringLiteral("inner"));
    addAction(inner, 3)->actionValue = QStringLiteral("inner");
    const SkinElementSPtr timer = addElement(skin->root(), 11, QStringLiteral("timer"));
    static_cast<SkinElementTimer *>(timer.data())->timerType = 2;

    RecordingSkinScript driver(skin, QStringLiteral("images"), false);
    driver.collectTemplates();
    const QStringList lines = driver.generate();
    const QString script = lines.join(QLatin1Char('\n'));

    // Every element gets its position update function.
    QVERIFY(script.contains(QStringLiteral("\t\tme._plain.wzUpdatePosition=function (useTransition) {\n\t\t}")));
    // A click inside a scroll area is ignored while its content is dragged.
    QVERIFY(
        script.contains(QStringLiteral("me._inner.onclick=function (e) {\n\t\t\tif (me._inner.isDragging()) return;\n"
                                       "\t\t\twindow.skinLog.push('inner');")));
    QVERIFY(
        script.contains(QStringLiteral("me._scores.onclick=function (e) {\n\t\t\twindow.skinLog.push('clicked');")));
    // Player listeners in key order, the variable change among them; none for "_" keys.
    QStringList listeners;
    // Takes the text between the first two apostrophes, so "player.addListener('configloaded',
    // ..." gives configloaded. The two tabs in the prefix limit the search to listeners at that
    // depth.
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("\t\tplayer.addListener('")))
            listeners << line.section(QLatin1Char('\''), 1, 1);
    }
    // The actions were added as 19, 12 and 2, but the listeners come out sorted by name.
    QCOMPARE(listeners, (QStringList{QStringLiteral("beforechangenode"), QStringLiteral("configloaded"),
                                     QStringLiteral("hsproxyclick"), QStringLiteral("varchanged_score")}));
    // The proxy listener compares the clicked address and then calls the element's own onclick, so
    // both routes run the same code.
    QVERIFY(script.contains(QStringLiteral("player.addListener('hsproxyclick', function(event) {\n"
                                           "\t\t\tif (event.url=='{node2}') {\n\t\t\t\tme._scores.onclick();")));
    // The inactivity timer records the player's last activity on every tick.
    QVERIFY(
        script.contains(QStringLiteral("me.skinTimerEvent=function() {\n\t\tme.wzCurrentTime=new Date().getTime();\n"
                                       "\t\tme._timer.wzTimestamp=player.getLastActivity();")));
}

// Checks which elements open a script scope of their own, how these scopes nest, and which parent
// each element is attached to.
void tst_SkinScriptDocument::scopesAndTree()
{
    {
        // A skin without templates needs no scope beyond the main one.
        const SkinSPtr skin = Skin::create();
        addElement(skin->root(), 9, QStringLiteral("box"));
        JavaScriptSkin driver(skin, QStringLiteral("images"), false);
        driver.collectTemplates();
        QVERIFY(driver.allGenerators().isEmpty());
        QCOMPARE(driver.elementWriters.size(), 2); // the root has a writer too
    }
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr group = addElement(skin->root(), 9, QStringLiteral("group"));
    addElement(group, 9, QStringLiteral("a"));
    addElement(group, 9, QStringLiteral("b"));
    addElement(skin->root(), 22, QStringLiteral("_pre_code"));
    // Must be missing from the attached elements collected at the end, although it stays in the
    // tree.
    addElement(skin->root(), 9, QStringLiteral("hidden"))->setNotInHtml5(true);
    // Two candidates for a scope of their own, one inside the other, with a marker that refers to
    // the outer one.
    const SkinElementSPtr hotspot = addElement(skin->root(), 12, QStringLiteral("template"));
    addElement(hotspot, 17, QStringLiteral("cloner"));
    const SkinElementSPtr marker = addElement(skin->root(), 16, QStringLiteral("marker"));
    static_cast<SkinElementMarker *>(marker.data())->setNormalCloneId(QStringLiteral("template"));

    JavaScriptSkin driver(skin, QStringLiteral("images"), false);
    driver.collectTemplates();
    const QList<JavaScriptSkinBase *> generators = driver.allGenerators();
    QCOMPARE(generators.size(), 2);
    // A hotspot template that a marker clones is still a hotspot template; the cloner
    // inside it opens a scope nested in the template's.
    QVERIFY(dynamic_cast<JavaScriptSkinHotspot *>(generators.at(0)));
    QVERIFY(dynamic_cast<JavaScriptSkinCloneElement *>(generators.at(1)));
    // Follows the chain outwards: from the cloner to the template, and from the template to the
    // main generator.
    QCOMPARE(generators.at(1)->parentGenerator, generators.at(0));
    QCOMPARE(generators.at(0)->parentGenerator, driver.mainGenerator);
    const SkinSPtr copy = driver.skin.toStrongRef();
    // Index 3 counts group, _pre_code and hidden before the template, so the copy keeps the order
    // and the elements left out of the script.
    QCOMPARE(driver.generatorForElement(copy->root()->children.at(3)), generators.at(0));

    // Collects the lines that attach one element to another, in the order in which they are
    // written.
    const QStringList lines = driver.generate();
    QStringList attached;
    for (const QString &line : lines) {
        // Parts of an element ("me._marker__normal", the marker's copy) are its writer's own.
        if (line.contains(QLatin1String(".appendChild(me._")) && !line.contains(QLatin1String("__")))
            attached << line.trimmed();
    }
    // The template's cloner hangs in the template's class, which follows addSkin.
    QCOMPARE(attached, (QStringList{QStringLiteral("me._group.appendChild(me._a);"),
                                    QStringLiteral("me._group.appendChild(me._b);"),
                                    QStringLiteral("me.divSkin.appendChild(me._group);"),
                                    QStringLiteral("me.divSkin.appendChild(me._marker);"),
                                    QStringLiteral("me._template.appendChild(me._cloner);")}));
}

// One trailing slash is removed, not all of them: "images//" keeps its first. Backslashes turn
// into slashes.
void tst_SkinScriptDocument::imageFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing slash") << "images/"
                                    << "images";
    QTest::newRow("two trailing slashes") << "images//"
                                          << "images/";
    QTest::newRow("backslashes") << "skin\\images"
                                 << "skin/images";
}

void tst_SkinScriptDocument::imageFolder()
{
    QFETCH(QString, folder);
    JavaScriptSkin driver(Skin::create(), folder, false);
    // QTEST compares with the value of the named column in the current row.
    QTEST(driver.imageFolder, "expected");
}

// Lists names that may be written and names that must be refused because they could lead out of
// the output folder. An empty "written" column marks a refusal.
void tst_SkinScriptDocument::writeFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // relative to the output folder; empty: refused
    // A link already in the output folder, to "escape.png" beside it (a name with "/" at its
    // end: to a folder beside it).
    QTest::addColumn<QString>("link");
    QTest::newRow("plain") << "images/a.png"
                           << "images/a.png"
                           << "";
    // The "." part is harmless and disappears from the path that is reported.
    QTest::newRow("dot folder") << "images/./b.png"
                                << "images/b.png"
                                << "";
    QTest::newRow("absolute") << "/tmp/rtv-escape.png"
                              << ""
                              << "";
    QTest::newRow("parent") << "../escape.png"
                            << ""
                            << "";
    QTest::newRow("parent inside") << "images/../../escape.png"
                                   << ""
                                   << "";
    // Refused although images/../c.png would end up inside the folder: a ".." part is enough.
    QTest::newRow("parent that stays inside") << "images/../c.png"
                                              << ""
                                              << "";
    // Where drive letters do not exist, "C:" would be an ordinary folder name, but the row expects
    // a refusal on any platform.
    QTest::newRow("drive letter") << "C:/escape.png"
                                  << ""
                                  << "";
    // The backslashes count as separators, so the ".." parts between them are noticed.
    QTest::newRow("backslash") << "images\\..\\..\\escape.png"
                               << ""
                               << "";
    // The name itself is harmless, but writing through the link would overwrite the file it points
    // to.
    QTest::newRow("link in the file's place") << "images/a.png"
                                              << ""
                                              << "images/a.png";
    // Here the link is one level up: the images folder leads elsewhere, so a new file would appear
    // outside.
    QTest::newRow("linked folder") << "images/a.png"
                                   << ""
                                   << "images/";
}

// Writes one file under the row's name and checks the returned result, the list, the errors and
// what is on disk inside and outside the output folder.
void tst_SkinScriptDocument::writeFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, link);
    QTemporaryDir dir;
    // The output folder lies one level below the temporary one, so "../escape.png" would hit the
    // victim's path and still be cleaned up with the directory.
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out + QStringLiteral("/images"));
    const QString victim = dir.filePath(QStringLiteral("escape.png"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    if (!link.isEmpty()) {
        // The victim gets known content, so that a write through the link would show as changed
        // bytes.
        QFile precious(victim);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("precious");
        precious.close();
        QVERIFY(QDir().mkpath(elsewhere));
        const QString place = QDir(out).filePath(link);
        // Clears the place for the link. For the folder row this removes the images folder made
        // above; for the file row there is nothing to remove, which also counts as success.
        QVERIFY(QDir(place).removeRecursively());
        // cleanPath() drops the trailing slash that marks a folder row, so the link is created as
        // "images" itself.
        QVERIFY(QFile::link(link.endsWith(QLatin1Char('/')) ? elsewhere : victim, QDir::cleanPath(place)));
    }
    JavaScriptSkin driver(Skin::create(), QStringLiteral("images"), false);
    driver.outputDirectory = out;
    driver.addOutputFile(name, "first");
    driver.addOutputFile(name, "bytes"); // the later bytes win
    QStringList list;
    // Success and refusal are told apart by the result alone; the branch below checks the details
    // of a refusal.
    QCOMPARE(driver.writeFiles(&list), !written.isEmpty());
    if (written.isEmpty()) {
        QVERIFY(list.isEmpty());
        QVERIFY(!driver.writeErrors().isEmpty());
        // Without a link the victim was not created, so its mere existence would reveal a write.
        // With a link it exists, and its content decides.
        if (link.isEmpty()) {
            QVERIFY(!QFileInfo::exists(victim));
        } else {
            QFile kept(victim);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("precious"));
        }
        // The place where the file would land through the linked folder.
        QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/a.png")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/rtv-escape.png")));
        return;
    }
    // The list holds the full path of the file, in cleaned form: images/./b.png is reported as
    // images/b.png.
    QCOMPARE(list, QStringList{QDir(out).filePath(written)});
    QFile file(list.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("bytes"));
}

// Writes the same file three times and uses its modification time to tell a skipped write from a
// real one.
void tst_SkinScriptDocument::unchangedFilesKeepTheirTime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("images/a.bin"));
    // Each call uses a new driver, so nothing remembered from an earlier run can explain a skipped
    // write; the file on disk is all there is to compare with. The list argument may be null.
    const auto write = [&dir](const QByteArray &bytes) {
        JavaScriptSkin driver(Skin::create(), QStringLiteral("images"), false);
        driver.outputDirectory = dir.path();
        driver.addOutputFile(QStringLiteral("images/a.bin"), bytes);
        return driver.writeFiles(nullptr);
    };
    QVERIFY(write("12345"));
    QFile file(path);
    // An hour back, so that even a file system with coarse times shows a rewrite.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // The time can be set only while the file is open.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();

    QVERIFY(write("12345"));
    QCOMPARE(QFileInfo(path).lastModified(), old);
    // Equal length means that comparing sizes would miss the change; the content has to be
    // compared.
    QVERIFY(write("54321")); // same size, other bytes
    QVERIFY(QFileInfo(path).lastModified() > old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("54321"));
}

// One file that cannot be written must not keep the others from being written, yet the result as a
// whole is a failure.
void tst_SkinScriptDocument::failedWriteNotListed()
{
    QTemporaryDir dir;
    // A folder stands where the file should go.
    QDir().mkpath(dir.filePath(QStringLiteral("images/a.png")));
    JavaScriptSkin driver(Skin::create(), QStringLiteral("images"), false);
    driver.outputDirectory = dir.path();
    driver.addOutputFile(QStringLiteral("images/a.png"), "bytes");
    driver.addOutputFile(QStringLiteral("images/b.png"), "bytes");
    QStringList list;
    QVERIFY(!driver.writeFiles(&list));
    // The list names just the file that arrived, and the other one accounts for the single error.
    QCOMPARE(list, QStringList{dir.filePath(QStringLiteral("images/b.png"))});
    QCOMPARE(driver.writeErrors().size(), 1);
}

// Follows SVG data through three cases: stored as a document, drawn as PNG, and rejected because
// it cannot be inflated.
void tst_SkinScriptDocument::svgFiles()
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                           "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>";
    JavaScriptSkin driver(Skin::create(), QStringLiteral("images"), false);
    // The document alone, inflated: it is drawn only when asked.
    driver.addSvgOutputFile(QStringLiteral("images/x.svg"), gzipped(svg), QSize(8, 8));
    QCOMPARE(driver.outputFiles.keys(), QStringList{QStringLiteral("images/x.svg")});
    QCOMPARE(driver.outputFiles.value(QStringLiteral("images/x.svg")), svg);

    // Files pile up in the driver, so the map is emptied before the key lists are compared again.
    driver.outputFiles.clear();
    driver.svgToPng = true;
    driver.addSvgOutputFile(QStringLiteral("images/y.png"), svg, QSize(8, 8));
    QCOMPARE(driver.outputFiles.keys(), QStringList{QStringLiteral("images/y.png")});
    QImage png;
    QVERIFY(png.loadFromData(driver.outputFiles.value(QStringLiteral("images/y.png")), "PNG"));
    QCOMPARE(png.size(), QSize(8, 8));
    // A pixel in the middle of the 8 by 8 picture, which the red rectangle fills completely, so
    // the drawing itself is checked and not just its size.
    QCOMPARE(QColor(png.pixel(4, 4)), QColor(Qt::red));

    // Corrupt compressed data stores nothing rather than an empty picture.
    driver.outputFiles.clear();
    QByteArray corrupt = gzipped(svg);
    // A gzip stream ends with an 8-byte checksum and length. Removing 20 bytes takes these and 12
    // bytes of the compressed data.
    corrupt.chop(20);
    driver.addSvgOutputFile(QStringLiteral("images/z.svg"), corrupt, QSize(8, 8));
    QVERIFY(driver.outputFiles.isEmpty());
}

// Ten SVG elements of one document and ten images of one picture, each too large to be inlined,
// drawn as PNG: the document, taken in by the skin as every road takes it, is read and rendered
// once, and each picture encoded and written once for all its elements.
void tst_SkinScriptDocument::onePictureIsWrittenOnce()
{
    constexpr int Elements = 10;
    constexpr int SvgType = 13;
    constexpr int ImageType = 3;
    const SkinSPtr skin = Skin::create();
    // A refused document turns into an empty array, and the next line stops the test before ten
    // empty elements could pass for one picture.
    const QByteArray document = skin->pictures()->admitSvg(svgCountingParses(20000)).value_or(QByteArray());
    QVERIFY(!document.isEmpty());
    QImage picture(100, 100, QImage::Format_ARGB32);
    // The unsigned arithmetic wraps around by definition and gives the same noise on each run.
    // Such pixels barely compress, which keeps the PNG large.
    quint32 noise = 1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, noise = noise * 1664525u + 1013904223u); // compresses as a photograph does
    }
    // Ids differ while the content is the same, so a file per element would show up as 20 files
    // instead of 2.
    for (int i = 0; i < Elements; ++i) {
        addElement(skin->root(), SvgType, QStringLiteral("vector %1").arg(i))
            .dynamicCast<SkinElementSvg>()
            ->normalData = document;
        addElement(skin->root(), ImageType, QStringLiteral("picture %1").arg(i))
            .dynamicCast<SkinElementImage>()
            ->images.first()
            ->setImage(picture);
    }
    // Set up after the skin has taken the document in, just before the generation whose parses are
    // to be counted.
    SvgParseCounter counter;
    JavaScriptSkin driver(skin, QStringLiteral("images"), false);
    driver.svgToPng = true;
    driver.collectTemplates();
    QVERIFY(!driver.generate().isEmpty());
    QCOMPARE(counter.parses(), 1);
    // A set of addresses, not of contents: it counts separate byte buffers. constData() does not
    // detach, so looking at the bytes creates no new buffer.
    QSet<const char *> pngBytes;
    for (auto it = driver.outputFiles.cbegin(); it != driver.outputFiles.cend(); ++it) {
        if (it.key().endsWith(QLatin1String(".png")))
            pngBytes.insert(it.value().constData());
    }
    QCOMPARE(driver.outputFiles.size(), 2); // the document's drawing and the picture
    // Both files are PNGs, and each has its own buffer.
    QCOMPARE(pngBytes.size(), 2);
}

// Writes the skins the browser test plays, when it asks for them.
void tst_SkinScriptDocument::browserFixture()
{
    // The variable names the folder to write to. Unset, it reads as empty and the test is skipped,
    // so normal runs leave no files behind.
    const QString folder = qEnvironmentVariable("RTV_SKINSCRIPT_BROWSER_DIR");
    if (folder.isEmpty())
        QSKIP("only for the browser test");
    const SkinSPtr skin = Skin::create();
    addVariable(skin, QStringLiteral("score"), SkinVariableNumber, SkinVariablePropertyNone);
    // One element reacts to a click, a key and a variable change, with a different recorded value
    // for click and change so that the browser can tell them apart.
    const SkinElementSPtr button = addElement(skin->root(), 7, QStringLiteral("Button 1"));
    button->setX(20);
    button->setY(30);
    button->keyCode = 'K';
    button->keyText = QStringLiteral("k");
    addAction(button, 3)->actionValue = QStringLiteral("clicked");
    auto changed = addAction(button, 19);
    changed->actionVariableName = QStringLiteral("score");
    changed->actionValue = QStringLiteral("score changed");
    const SkinElementSPtr label = addElement(skin->root(), 8, QStringLiteral("label"));
    label->setX(200);
    // Shows the value of the score variable added above.
    static_cast<SkinElementText *>(label.data())->setText(QStringLiteral("Score $(*score)"));
    const SkinElementSPtr title = addElement(skin->root(), 8, QStringLiteral("title"));
    title->setX(200);
    title->setY(100);
    static_cast<SkinElementText *>(title.data())->setText(QStringLiteral("$ut"));

    // The recording variant makes its actions visible to the page in window.skinLog.
    const QString script = generateScript<RecordingSkinScript>(skin);
    // Creates missing parent folders as well, and an existing folder counts as success.
    QVERIFY(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("skin.js")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
}

QTEST_MAIN(tst_SkinScriptDocument)
#include "tst_skinscriptdocument.moc"
