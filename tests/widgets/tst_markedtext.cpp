/*
 * Tests the widgets for texts that may begin with a marker, a twelve-character HTML comment that
 * tells Markdown from plain text. The checks start at the functions that detect and strip the
 * marker, go on to the field that swaps between an editor and a rendered label, then to the dialog
 * with its plain and visual tabs, and end with the rich text editor alone. Each test builds its
 * own widgets, so none depends on what another left behind. Where a modal dialog opens, its answer
 * is registered before the call that opens it, because the checks after that call already expect
 * the outcome.
 */
#include "widgets/controls/wzdocumentlabel.h"
#include "widgets/text/wzhtmledit.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"
#include "widgets/text/wzmarkedtext.h"
#include "widgets/text/wzmultilineinputdialog.h"
#include "widgettesthelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QtTest>

// QTest runs the private slots in the order declared here, with initTestCase once before them. A
// slot ending in _data is no test of its own: it fills the table of rows for the slot whose name
// it extends.
class TestMarkedText : public QObject
{
    Q_OBJECT

private slots:
    // Points QStandardPaths at its test directories before any widget exists, so lookups through
    // it miss the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void markers_data();
    void markers();
    void fieldShowsMarkedAndPlainValues();
    void fieldTypedMarkerSwitchesToLabel();
    void fieldNamesWhatThePageLeavesOut_data();
    void fieldNamesWhatThePageLeavesOut();
    void fieldDialogResult_data();
    void fieldDialogResult();
    void expandToggles();
    void dialogOpensOnMarker_data();
    void dialogOpensOnMarker();
    void roundTripVisualAndMarkdown();
    void readOnlyDialog();
    void placeholderGoesToCurrentEditor();
    void paragraphStyles();
    void listStyles();
    void boldWordUnderCursor();
    void linkSetAndRemoved();
    void linkLeavesTheRestAsItWas();
};

void TestMarkedText::markers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("shown");
    // In the marked rows with a closing arrow, exactly the first twelve characters go and the rest
    // is kept unchanged.
    QTest::newRow("markdown") << "<!-- /md -->*a*" << true << "*a*";
    QTest::newRow("visual markdown") << "<!-- /mv -->**b**" << true << "**b**";
    QTest::newRow("other marker") << "<!-- /xx -->c" << true << "c";
    // The text after the marker may hold an arrow itself. Cutting at the last arrow instead of the
    // first would leave only b.
    QTest::newRow("first --> ends the marker") << "<!-- /md -->a-->b" << true << "a-->b";
    // Detection needs just the opening characters, removal needs the closing arrow too. Such a
    // value counts as marked but comes back whole, so nothing typed is lost.
    QTest::newRow("prefix without end keeps its text") << "<!-- /md text" << true << "<!-- /md text";
    // A marker counts only at the very start; further in, the same characters are ordinary text.
    QTest::newRow("plain") << "plain <!-- /md -->" << false << "plain <!-- /md -->";
}

void TestMarkedText::markers()
{
    QFETCH(QString, value);
    // QTEST compares with the named column of the current row, so only the input has to be fetched
    // by hand.
    QTEST(hasTextMarker(value), "marked");
    QTEST(removeTextMarker(value), "shown");
}

void TestMarkedText::fieldShowsMarkedAndPlainValues()
{
    WzMarkdownHtmlLineEdit field(QStringLiteral("Title"), false);
    // isVisible is true only when the parent is on screen as well, so the field must be shown
    // before the visibility checks mean anything.
    field.show();
    // Both spies are attached before the first setText, so the zero counts at the end cover both
    // values set below.
    QSignalSpy changed(&field, &WzMarkdownHtmlLineEdit::textChanged);
    QSignalSpy finished(&field, &WzMarkdownHtmlLineEdit::editingFinished);
    const QString marked = QStringLiteral("<!-- /md -->**Vase** in *blue*");
    field.setText(marked);
    // The value keeps its marker although the label shows the text without it. Code that stores
    // the value relies on this to tell Markdown from plain text later.
    QCOMPARE(field.text(), marked);
    QVERIFY(field.labelArea()->isVisible());
    QVERIFY(!field.lineEdit()->isVisible());
    // Shown as Markdown shows it; its tool tip, as every tool tip, what it says.
    QVERIFY(field.label()->document().toHtml().contains(QLatin1String("font-weight:700;\">Vase</span>")));
    QCOMPARE(field.label()->document().toPlainText(), QStringLiteral("Vase in blue"));
    QCOMPARE(field.label()->toolTip(), QStringLiteral("Vase in blue"));

    // The way back: a value without a marker hides the label area and fills the line edit again.
    field.setText(QStringLiteral("plain"));
    QVERIFY(field.lineEdit()->isVisible());
    QVERIFY(!field.labelArea()->isVisible());
    QCOMPARE(field.lineEdit()->text(), QStringLiteral("plain"));
    // A value set from code is silent. Only edits made through the field are reported.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void TestMarkedText::fieldTypedMarkerSwitchesToLabel()
{
    WzMarkdownHtmlLineEdit field(QStringLiteral("Title"), false);
    field.show();
    QSignalSpy finished(&field, &WzMarkdownHtmlLineEdit::editingFinished);
    field.lineEdit()->setText(QStringLiteral("<!-- /md -->_x_"));
    // QLineEdit does not emit editingFinished on setText, so the test emits it, in place of Enter
    // or a lost focus. This is the moment the single-line field looks for a marker and switches to
    // the label.
    emit field.lineEdit()->editingFinished();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(field.text(), QStringLiteral("<!-- /md -->_x_"));
    QVERIFY(field.labelArea()->isVisible());

    // Multi-line: every keystroke reports the value, without switching to the label.
    WzMarkdownHtmlLineEdit multi(QStringLiteral("Text"), true);
    QSignalSpy changed(&multi, &WzMarkdownHtmlLineEdit::textChanged);
    multi.setText(QStringLiteral("start"));
    QCOMPARE(changed.count(), 0);
    // Setting the inner editor's text acts as one keystroke would, whereas setText on the field
    // two lines up counts as loading and leaves the spy at 0.
    multi.plainTextEdit()->setPlainText(QStringLiteral("<!-- /md -->typed"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(multi.text(), QStringLiteral("<!-- /md -->typed"));
    // This field is never shown, so isVisible would be false in any case. isHidden tells whether
    // the editor itself was hidden in favour of the label, which would take it away while the user
    // is typing.
    QVERIFY(!multi.plainTextEdit()->isHidden());
}

// The published page shows the text through its allow-list: what that drops is named under the
// field as the user types, and the output's own pictures are kept, Markdown's included.
void TestMarkedText::fieldNamesWhatThePageLeavesOut_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named"); // empty: nothing named, the note hidden
    // Runs the five rows once for each kind of field, ten rows in all. The kind goes into the row
    // name to keep the names distinct.
    for (const bool multiLine : {false, true}) {
        const char *kind = multiLine ? "description" : "title";
        QTest::addRow("%s, formatting", kind)
            << multiLine << "<b>Bold</b> and a <a href=\"https://e.org\">link</a>" << QString();
        QTest::addRow("%s, the output's picture", kind) << multiLine << "<img src=\"images/pic.png\">" << QString();
        QTest::addRow("%s, the output's picture in Markdown", kind)
            << multiLine << "<!-- /md -->![A picture](images/pic.png)" << QString();
        // The same Markdown picture as in the row above but with an absolute address instead of a
        // relative path, so it is left out and the note gives its address.
        QTest::addRow("%s, a picture from elsewhere in Markdown", kind)
            << multiLine << "<!-- /md -->![A picture](https://example.org/p.png)"
            << "The published page leaves out: the picture https://example.org/p.png";
        // Two things are dropped here. The note joins them with a comma, and the bold element,
        // which is kept, is not mentioned.
        QTest::addRow("%s, a handler and a script", kind)
            << multiLine << "<b onclick=\"x()\">T</b><script>x()</script>"
            << "The published page leaves out: the attribute onclick, the element <script>";
    }
}

void TestMarkedText::fieldNamesWhatThePageLeavesOut()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    WzMarkdownHtmlLineEdit field(QStringLiteral("Text"), multiLine);
    field.show();
    // The multi-line field renews the note on every change of its text. The single-line one is
    // given editingFinished as well, the signal with which it takes over a typed value.
    if (multiLine) {
        field.plainTextEdit()->setPlainText(typed);
    } else {
        field.lineEdit()->setText(typed);
        emit field.lineEdit()->editingFinished();
    }
    // The field was shown above, so visibility follows the note alone: an empty expected text
    // means that it is hidden.
    QCOMPARE(field.leftOutNote()->isVisible(), !named.isEmpty());
    QCOMPARE(field.leftOutNote()->text(), named);
    // A value set from the project says so as well, and one mended hides the note.
    field.setText(typed);
    QCOMPARE(field.leftOutNote()->isVisible(), !named.isEmpty());
    // With plain text nothing is dropped, so the note must go in the rows that showed it and stay
    // away in the others.
    field.setText(QStringLiteral("plain"));
    QVERIFY(field.leftOutNote()->isHidden());
}

void TestMarkedText::fieldDialogResult_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text stays plain") << "a" << true << "b"
                                            << "b";
    // The new text is typed without a marker, since the dialog's editor shows none. The box,
    // ticked because the start value had one, puts it back: *b* returns with the md marker in
    // front.
    QTest::newRow("markdown keeps its marker") << "<!-- /md -->a" << true << "*b*"
                                               << "<!-- /md -->*b*";
    // The typed b is discarded with the dialog, and the field still returns a.
    QTest::newRow("rejected changes nothing") << "a" << false << "b"
                                              << "a";
}

void TestMarkedText::fieldDialogResult()
{
    QFETCH(QString, start);
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    WzMarkdownHtmlLineEdit field(QStringLiteral("Title"), false);
    field.setText(start);
    // Attached only after the start value is set, so just the dialog's result can be counted.
    QSignalSpy changed(&field, &WzMarkdownHtmlLineEdit::textChanged);
    QSignalSpy finished(&field, &WzMarkdownHtmlLineEdit::editingFinished);
    QString label;
    // Registered before the click that opens the dialog. The lambda captures by reference, which
    // holds because the locals outlive the click. As label starts out empty, the comparison after
    // the click also shows that the lambda ran.
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<WzMultiLineInputDialog *>(modal);
        label = dialog->findChild<QLabel *>()->text();
        dialog->plainEditor()->setPlainText(typed);
        accept ? dialog->accept() : dialog->reject();
    });
    field.editButton()->click();
    QCOMPARE(label, QStringLiteral("Title:"));
    QTEST(field.text(), "expected");
    // Accepting reports the new value once through each signal; rejecting leaves both silent.
    QCOMPARE(changed.count(), accept ? 1 : 0);
    QCOMPARE(finished.count(), accept ? 1 : 0);
}

void TestMarkedText::expandToggles()
{
    WzMarkdownHtmlLineEdit field(QStringLiteral("Text"), true);
    field.show();
    // The button toggles between two fixed heights, 55 and 140 pixels, and a second click must
    // lead back to exactly 55.
    QCOMPARE(field.plainTextEdit()->height(), 55);
    field.expandButton()->click();
    QCOMPARE(field.plainTextEdit()->height(), 140);
    // The rendered label gets the same limit even while the editor is the one shown, so a marked
    // value has the same room after a switch.
    QCOMPARE(field.label()->maximumHeight(), 140);
    field.expandButton()->click();
    QCOMPARE(field.plainTextEdit()->height(), 55);
}

void TestMarkedText::dialogOpensOnMarker_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plainOnly");
    // A tab of -1 stands for a dialog without tabs, 0 is Text/Markdown and 1 the visual editor.
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("plain");
    QTest::newRow("markdown") << "<!-- /md -->*a*" << false << 0 << true << "*a*";
    QTest::newRow("plain text") << "a" << false << 0 << false << "a";
    // Plain mode has neither tabs nor a Markdown box, so the marker is not interpreted and stays
    // in the text as ordinary characters.
    QTest::newRow("plain mode keeps the marker") << "<!-- /md -->*a*" << true << -1 << false << "<!-- /md -->*a*";
}

void TestMarkedText::dialogOpensOnMarker()
{
    QFETCH(QString, text);
    QFETCH(bool, plainOnly);
    QFETCH(int, tab);
    WzMultiLineInputDialog dialog(nullptr, QStringLiteral("Enter Text"), QStringLiteral("Value:"), text, false,
                                  plainOnly);
    // In plain mode tabWidget may be null, and markdownBox below likewise. Both checks turn a
    // missing widget into the value the row expects, -1 and false.
    QCOMPARE(dialog.tabWidget() ? dialog.tabWidget()->currentIndex() : -1, tab);
    QFETCH(bool, ticked);
    QCOMPARE(dialog.markdownBox() && dialog.markdownBox()->isChecked(), ticked);
    QTEST(dialog.plainEditor()->toPlainText(), "plain");
    // An untouched dialog must give back exactly what it was opened with. In the Markdown row the
    // marker is taken off for display and added again because the box is ticked.
    QCOMPARE(dialog.resultText(), text);
}

void TestMarkedText::roundTripVisualAndMarkdown()
{
    // Opening on visual Markdown shows the rendered text on the Visual tab.
    WzMultiLineInputDialog visual(nullptr, QString(), QString(), QStringLiteral("<!-- /mv -->**Vase** and *jar*\n"),
                                  false, false);
    // The mv marker opens tab 1 and ticks the box too, so a later change to the Markdown tab
    // starts out as Markdown.
    QCOMPARE(visual.tabWidget()->currentIndex(), 1);
    QVERIFY(visual.markdownBox()->isChecked());
    QTextEdit *edit = visual.visualEditor()->textEdit();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Vase and jar"));
    QTextCursor cursor(edit->document());
    // A cursor reports the format of the character before it, so it first steps over the V.
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(visual.resultText().startsWith(QLatin1String("<!-- /mv -->**Vase** and *jar*\n")));

    // Visual to Text/Markdown: the generated Markdown without ticking the box, so it is
    // stored as plain text; ticking stores it as Markdown.
    WzMultiLineInputDialog dialog(nullptr, QString(), QString(), QStringLiteral("x"), false, false);
    dialog.markdownBox()->setChecked(false);
    dialog.plainEditor()->setPlainText(QStringLiteral("# Title\n\n- one\n- two\n"));
    // The tab change is what converts: the Markdown typed into the plain editor becomes rich text
    // here, even though the box is unticked.
    dialog.tabWidget()->setCurrentIndex(1);
    QCOMPARE(dialog.visualEditor()->textEdit()->document()->firstBlock().blockFormat().headingLevel(), 1);
    // Taken while the visual tab is current, so the result carries the mv marker whatever the box
    // says.
    const QString fromVisual = dialog.resultText();
    QVERIFY2(fromVisual.startsWith(QLatin1String("<!-- /mv -->")), qPrintable(fromVisual));
    dialog.tabWidget()->setCurrentIndex(0);
    QVERIFY(!dialog.markdownBox()->isChecked());
    // mid(12) skips the twelve characters of the marker and leaves the Markdown from # Title on.
    QCOMPARE(dialog.plainEditor()->toPlainText(), fromVisual.mid(12));
    QCOMPARE(dialog.resultText(), fromVisual.mid(12));
    dialog.markdownBox()->setChecked(true);
    QCOMPARE(dialog.resultText(), QStringLiteral("<!-- /md -->") + fromVisual.mid(12));
    // The checks before this one only compare results with each other. This one pins the text
    // itself: heading and list survive the trip through the visual editor without extra blank
    // lines or changed bullets.
    QCOMPARE(fromVisual.mid(12), QStringLiteral("# Title\n\n- one\n- two\n"));
}

void TestMarkedText::readOnlyDialog()
{
    WzMultiLineInputDialog dialog(nullptr, QString(), QString(), QStringLiteral("fixed"), true, false);
    // findChildren searches all descendants, so the single button is the only one in the whole
    // dialog, the visual editor included.
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    QVERIFY(dialog.plainEditor()->isReadOnly());
    QVERIFY(dialog.visualEditor()->textEdit()->isReadOnly());
}

void TestMarkedText::placeholderGoesToCurrentEditor()
{
    WzMultiLineInputDialog dialog(nullptr, QString(), QString(), QStringLiteral("ab"), false, false);
    dialog.insertPlaceholder(QStringLiteral("$(t)"));
    QVERIFY(dialog.plainEditor()->toPlainText().contains(QLatin1String("$(t)")));
    // The change of tab also makes the visual editor the target; the second placeholder must land
    // there and not in the plain editor used before.
    dialog.tabWidget()->setCurrentIndex(1);
    dialog.insertPlaceholder(QStringLiteral("$(u)"));
    QVERIFY(dialog.visualEditor()->textEdit()->toPlainText().contains(QLatin1String("$(u)")));
}

void TestMarkedText::paragraphStyles()
{
    WzHtmlEdit editor(nullptr, false);
    QTextEdit *edit = editor.textEdit();
    // setPlainText leaves the cursor at the start, so the style applies to the first of the two
    // lines.
    edit->setPlainText(QStringLiteral("Heading line\nbody"));
    editor.textStyle(2);
    QTextCursor cursor(edit->document());
    QCOMPARE(cursor.blockFormat().headingLevel(), 2);
    // The heading level belongs to the block, but weight and size belong to the characters. Both
    // must be set, or the line would count as a heading without looking like one.
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(cursor.charFormat().property(QTextFormat::FontSizeAdjustment).toInt(), 2);
    // Style 0 has to undo all three. A leftover weight or size adjustment would keep the body text
    // looking like a heading.
    editor.textStyle(0);
    cursor = QTextCursor(edit->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.blockFormat().headingLevel(), 0);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(cursor.charFormat().property(QTextFormat::FontSizeAdjustment).toInt(), 0);
    // Moving into a heading shows its level in the style box.
    editor.textStyle(3);
    // The cursor goes to the end first, because it already stands at the start and a move to the
    // same place reports no change.
    edit->moveCursor(QTextCursor::End);
    edit->moveCursor(QTextCursor::Start);
    QCOMPARE(editor.styleBox()->currentIndex(), 3);
}

void TestMarkedText::listStyles()
{
    WzHtmlEdit editor(nullptr, false);
    QTextEdit *edit = editor.textEdit();
    edit->setPlainText(QStringLiteral("item"));
    QTextCursor cursor = edit->textCursor();
    QTextBlockFormat indented = cursor.blockFormat();
    indented.setIndent(2);
    cursor.setBlockFormat(indented);
    // The list takes over the paragraph's indent and adds one, 2 + 1 = 3, while the paragraph's
    // own indent goes to 0. Otherwise the two would add up and push the item too far in.
    editor.textStyle(5);
    cursor = edit->textCursor();
    QVERIFY(cursor.currentList());
    QCOMPARE(cursor.currentList()->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(cursor.currentList()->format().indent(), 3);
    QCOMPARE(cursor.blockFormat().indent(), 0);
    // Going from one list style to another keeps the indent at 3; it must not grow with every
    // change.
    editor.textStyle(6);
    cursor = edit->textCursor();
    QCOMPARE(cursor.currentList()->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(cursor.currentList()->format().indent(), 3);
    // Called directly, since the cursor has not moved since the style changed.
    editor.cursorPositionChanged();
    QCOMPARE(editor.styleBox()->currentIndex(), 6);
    // A list style the box does not offer shows no entry.
    edit->clear();
    edit->setMarkdown(QStringLiteral("1. a\n"));
    QTextList *list = QTextCursor(edit->document()).currentList();
    QVERIFY(list);
    QTextListFormat alpha = list->format();
    alpha.setStyle(QTextListFormat::ListLowerAlpha);
    list->setFormat(alpha);
    edit->moveCursor(QTextCursor::End);
    editor.cursorPositionChanged();
    // QComboBox uses -1 for no current entry.
    QCOMPARE(editor.styleBox()->currentIndex(), -1);
}

void TestMarkedText::boldWordUnderCursor()
{
    WzHtmlEdit editor(nullptr, false);
    QTextEdit *edit = editor.textEdit();
    edit->setPlainText(QStringLiteral("one two three"));
    QTextCursor cursor = edit->textCursor();
    // Position 5 lies inside the word two, which fills characters 4 to 6. Nothing is selected, so
    // the whole word has to be found from the cursor.
    cursor.setPosition(5);
    edit->setTextCursor(cursor);
    // setChecked does not emit triggered, so the action is switched first and the slot is then
    // called by hand.
    editor.boldAction()->setChecked(true);
    editor.textBold();
    // Reads the character before the position: 5 and 7 give the first and last letters of two, 3
    // the last letter of one, and 10 a letter in three.
    const auto weightAt = [edit](int position) {
        QTextCursor c(edit->document());
        c.setPosition(position);
        return c.charFormat().fontWeight();
    };
    QCOMPARE(weightAt(5), int(QFont::Bold));
    QCOMPARE(weightAt(7), int(QFont::Bold));
    QCOMPARE(weightAt(3), int(QFont::Normal));
    QCOMPARE(weightAt(10), int(QFont::Normal));
}

void TestMarkedText::linkSetAndRemoved()
{
    WzHtmlEdit editor(nullptr, false);
    QTextEdit *edit = editor.textEdit();
    edit->setPlainText(QStringLiteral("see vase here"));
    QTextCursor cursor = edit->textCursor();
    // Position 6 is inside vase, characters 4 to 7. As with bold, the link covers the word under
    // the cursor.
    cursor.setPosition(6);
    edit->setTextCursor(cursor);
    const auto hrefAt = [edit](int position) {
        QTextCursor c(edit->document());
        c.setPosition(position);
        return c.charFormat().anchorHref();
    };
    answerNextModal([](QWidget *modal) {
        modal->findChild<QLineEdit *>()->setText(QStringLiteral("https://example.org/"));
        qobject_cast<QDialog *>(modal)->accept();
    });
    editor.hyperlink();
    QCOMPARE(hrefAt(6), QStringLiteral("https://example.org/"));
    QCOMPARE(hrefAt(2), QString());
    // The cursor now stands in a link, and the action shows it by being checked.
    QVERIFY(editor.linkAction()->isChecked());

    // Cancel changes nothing.
    answerNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    // This cursor is used again for the last step, to put the editor back inside the link.
    QTextCursor on(edit->document());
    on.setPosition(6);
    edit->setTextCursor(on);
    editor.hyperlink();
    QCOMPARE(edit->toPlainText(), QStringLiteral("see vase here"));
    QCOMPARE(hrefAt(6), QStringLiteral("https://example.org/"));

    // A cleared address removes the link and leaves the text.
    edit->setTextCursor(on);
    answerNextModal([](QWidget *modal) {
        modal->findChild<QLineEdit *>()->clear();
        qobject_cast<QDialog *>(modal)->accept();
    });
    editor.hyperlink();
    // Only the format may change: the word stays while its address goes, and the action is
    // unchecked again.
    QCOMPARE(edit->toPlainText(), QStringLiteral("see vase here"));
    QCOMPARE(hrefAt(6), QString());
    QVERIFY(!editor.linkAction()->isChecked());
}

// A link set in a received text changes nothing else of it: the text is not read back from its
// HTML, where Qt's exporter writes a font family that closes its quote as a style with a picture.
void TestMarkedText::linkLeavesTheRestAsItWas()
{
    WzHtmlEdit editor(nullptr, false);
    QTextEdit *edit = editor.textEdit();
    // The quotes within the face name are written as entities, so the import takes the whole
    // attribute as one font name and the picture address stays a part of that name.
    edit->setHtml(QStringLiteral("<p><font face=\"x'&quot;; background-image:url(/dev/zero); font-family:&quot;y\">"
                                 "see vase here</font></p>"));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(6);
    edit->setTextCursor(cursor);
    answerNextModal([](QWidget *modal) {
        modal->findChild<QLineEdit *>()->setText(QStringLiteral("https://example.org/"));
        qobject_cast<QDialog *>(modal)->accept();
    });
    editor.hyperlink();
    // A background picture can sit in the format of a block or of a fragment, so both are checked
    // throughout the text.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        QVERIFY(!block.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().hasProperty(QTextFormat::BackgroundImageUrl));
    }
    QTextCursor link(edit->document());
    link.setPosition(6);
    QCOMPARE(link.charFormat().anchorHref(), QStringLiteral("https://example.org/"));
    // The link must still have been set, with its underline; an editor that did nothing would pass
    // the loop above.
    QVERIFY(link.charFormat().fontUnderline());
}

// The Q_OBJECT class is defined in this source file, so its generated meta-object code is included
// below the main function.
QTEST_MAIN(TestMarkedText)
#include "tst_markedtext.moc"
