#!/usr/bin/env python3
"""Lists every call in src/ that makes Qt read a text as rich text outside the module that shows a
document's rich text as a document loading nothing.

Qt's rich text reads any picture, style sheet or background it names from a local path: a title, a
file name or a device's name holding <img src="/dev/zero"> would end the program. The program shows
text as written (WzRichTextGuard turns Qt's guess off for every label, and with it for every tool
tip and message box), marks its own markup through WzRichTextGuard::markOwnRichText, and shows a
document's own rich text through WzDocumentLabel, parsed once into a WzRichText::Document. This
check asks clang, in every translation unit of src/, for every use matched by the declaration it
reaches however it is written (called, taken as a pointer or a member pointer, handed to
std::invoke, through a class derived from it): Qt::RichText, Qt::AutoText and Qt::MarkdownText;
every call given a text format other than plain text (a label's, a message box's, a static text's,
a wizard's titles'); every call that hands Qt HTML or Markdown to parse (setHtml, insertHtml,
appendHtml, setMarkdown, fromHtml, a text edit's setText and append, a text browser's setSource, a
web page's setHtml and setContent); texts that Qt guesses the format of past the guard: a static
text (QStaticText guesses unless told), a wizard page's title and subtitle, every "What's This?"
text (set on a widget, an action, an item, a tab or a model's role, or shown by hand) and a tool tip
shown by hand. Outside the module each use is excused at its call site, never for a whole function
or line: a comment on the line where the call begins, or in the comment lines just above it, that
starts with "rich-text:" and says why, one marker a call. It fails on each use without one, on a
marker that excuses no use or gives no reason, and when it cannot tell: a unit clang could not
parse, or a module whose own calls it did not find.

    check-rich-text.py <build folder> [--root DIR]

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The marker that excuses a use at its call site: "// rich-text: <reason>".
MARKER = "rich-text"
# The module: a document's rich text parsed once into a document that loads nothing, the label
# that shows it, and the guard that keeps every other text plain.
MODULE = [os.path.join("src", "base", "wzrichtext.cpp"),
          os.path.join("src", "widgets", "controls", "wzdocumentlabel.cpp"),
          os.path.join("src", "widgets", "controls", "wzrichtextguard.cpp")]

RICH_FORMATS = ["::Qt::RichText", "::Qt::AutoText", "::Qt::MarkdownText"]
# Classes whose calls below parse the text they are given as HTML or Markdown (a web page's run it).
TEXT_CLASSES = ["::QTextDocument", "::QTextEdit", "::QTextBrowser", "::QPlainTextEdit", "::QTextCursor",
                "::QTextDocumentFragment", "::QGraphicsTextItem", "::QWebEnginePage", "::QWebEngineView"]
PARSING_METHODS = ["setHtml", "insertHtml", "appendHtml", "setMarkdown", "insertMarkdown", "fromHtml",
                   "fromMarkdown", "setSource", "setContent"]
# A text edit's setText and append guess the format as a label would; a tool tip or "What's This?"
# shown by hand is rich text whenever Qt takes it for some.
GUESSING = ["::QTextEdit::setText", "::QTextEdit::append", "::QToolTip::showText", "::QWhatsThis::showText",
            "::QStaticText::setText", "::QWizardPage::setTitle", "::QWizardPage::setSubTitle"]
# "What's This?" texts, drawn as a text document whenever Qt takes them for rich text, on whatever
# they are set.
WHATS_THIS = ["setWhatsThis", "setItemWhatsThis", "setTabWhatsThis"]
# Made with a text whose format it guesses.
GUESSING_CLASSES = ["::QStaticText"]


names = sourcequery.names


def queries():
    """The matchers, each binding an outermost use as "richtext" and the function it is written in
    as "richtextfn"."""
    plain = 'ignoringParenImpCasts(declRefExpr(to(enumConstantDecl(hasName("::Qt::PlainText")))))'
    text_format = 'enumDecl(hasName("::Qt::TextFormat"))'
    parsing = ("cxxMethodDecl(hasAnyName(%s), ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))))"
               % (names(PARSING_METHODS), names(TEXT_CLASSES)))
    guessing = "functionDecl(anyOf(%s, functionDecl(hasAnyName(%s)), cxxMethodDecl(hasAnyName(%s))))" % (
        parsing, names(GUESSING), names(WHATS_THIS))
    use = "stmt(anyOf(" + ", ".join([
        "declRefExpr(to(enumConstantDecl(hasAnyName(%s, \"::Qt::WhatsThisRole\"))))" % names(RICH_FORMATS),
        # Given a text format (setTextFormat, a wizard's setTitleFormat ...) other than plain text.
        "callExpr(callee(functionDecl(hasAnyParameter(hasType(%s)))), hasAnyArgument(expr(hasType(%s), "
        "unless(%s))))" % (text_format, text_format, plain),
        "cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName(%s)))), "
        "hasAnyParameter(hasType(references(qualType(hasCanonicalType(hasDeclaration(cxxRecordDecl(hasName("
        "\"::QString\")))))))))))" % names(GUESSING_CLASSES),
        # Called, or named at all: taken as a pointer or a member pointer, handed to std::invoke.
        "callExpr(callee(%s))" % guessing,
        "declRefExpr(to(%s))" % guessing,
    ]) + "))"
    return sourcequery.use_queries("richtext", "richtextfn", use)


evaluate = sourcequery.marker_evaluation(
    "richtext", MARKER, MODULE,
    "rich text outside its module", "rich text",
    "Show text as written (a label's default); mark the program's own markup with "
    "WzRichTextGuard::markOwnRichText, escaping what it quotes; show a tool tip with "
    "WzRichTextGuard::showToolTip and a document's rich text with WzDocumentLabel; give a static text "
    "or a wizard Qt::PlainText.")


def main():
    return sourcequery.check_main(__doc__, SOURCES, queries, evaluate,
                                  "Every text in src/ is shown as written or through its module.")


if __name__ == "__main__":
    sys.exit(main())
