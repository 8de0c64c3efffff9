#!/usr/bin/env python3
"""Lists every call in src/ that makes Qt read a text as rich text outside the module that shows a
document's rich text as a document loading nothing.

Qt's rich text reads any picture, style sheet or background it names from a local path: a title, a
file name or a device's name holding <img src="/dev/zero"> would end the program. The program shows
text as written (WzRichTextGuard turns Qt's guess off for every label, and with it for every tool
tip and message box), marks its own markup through WzRichTextGuard::markOwnRichText, and shows a
document's own rich text through WzDocumentLabel, parsed once into a WzRichText::Document. This
check asks clang for every use of Qt::RichText, Qt::AutoText and Qt::MarkdownText, every text
format set to anything but plain text, every call that hands Qt HTML or Markdown to parse
(setHtml, insertHtml, appendHtml, setMarkdown, fromHtml, a text edit's setText and append, a text
browser's setSource), every tool tip or "What's This?" shown by hand and every "What's This?" text
set, in every translation unit of src/. Outside the module each use is excused at its call site,
never for a whole function: a comment on its line, or in the comment lines just above it, that
starts with "rich-text:" and says why. It fails on each use without one, on a marker that excuses
no use or gives no reason, and when it cannot tell: a unit clang could not parse, or a module whose
own calls it did not find.

    check-rich-text.py <build folder> [--root DIR]

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH).
"""
import os
import re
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
# Classes whose calls below parse the text they are given as HTML or Markdown.
TEXT_CLASSES = ["::QTextDocument", "::QTextEdit", "::QTextBrowser", "::QPlainTextEdit", "::QTextCursor",
                "::QTextDocumentFragment", "::QGraphicsTextItem"]
PARSING_METHODS = ["setHtml", "insertHtml", "appendHtml", "setMarkdown", "insertMarkdown", "fromHtml",
                   "fromMarkdown", "setSource"]
# A text edit's setText and append guess the format as a label would.
GUESSING_EDITS = ["::QTextEdit::setText", "::QTextEdit::append"]
# Shown or set by hand, as rich text whenever Qt takes it for some.
HAND_SHOWN = ["::QToolTip::showText", "::QWhatsThis::showText", "::QWidget::setWhatsThis",
              "::QAction::setWhatsThis"]


def names(items):
    return ", ".join('"%s"' % item for item in items)


def queries():
    """The matchers, each binding the use as "richtext" and the function it is written in as
    "richtextfn"."""
    function = 'hasAncestor(functionDecl(unless(cxxMethodDecl(ofClass(cxxRecordDecl(isLambda()))))).bind("richtextfn"))'
    plain = 'ignoringParenImpCasts(declRefExpr(to(enumConstantDecl(hasName("::Qt::PlainText")))))'
    return [
        "let richtextfn " + function,
        "match declRefExpr(to(enumConstantDecl(hasAnyName(%s))), optionally(richtextfn)).bind(\"richtext\")"
        % names(RICH_FORMATS),
        "match cxxMemberCallExpr(callee(cxxMethodDecl(hasName(\"setTextFormat\"))), unless(hasArgument(0, %s)), "
        "optionally(richtextfn)).bind(\"richtext\")" % plain,
        "match callExpr(callee(cxxMethodDecl(hasAnyName(%s), ofClass(cxxRecordDecl(isSameOrDerivedFrom(hasAnyName("
        "%s)))))), optionally(richtextfn)).bind(\"richtext\")" % (names(PARSING_METHODS), names(TEXT_CLASSES)),
        "match callExpr(callee(functionDecl(hasAnyName(%s))), optionally(richtextfn)).bind(\"richtext\")"
        % names(GUESSING_EDITS + HAND_SHOWN),
    ]


def source_lines(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read().split("\n")


def function_name(path, line, column):
    """The qualified name of the function whose declaration starts there, as its source writes it."""
    text = "\n".join(source_lines(path)[line - 1:line + 9])[column - 1:]
    head = text[:text.find("(")] if "(" in text else text
    found = re.search(r"((?:[A-Za-z_]\w*\s*::\s*)*~?[A-Za-z_]\w*)\s*$", re.sub(r"<[^<>]*>", "", head))
    return re.sub(r"\s+", "", found.group(1)) if found else "?"


def places(matches, root):
    """Each (file, function, line, text) of a use in root's src/."""
    found = set()
    src = os.path.join(os.path.realpath(root), "src") + os.sep
    for match in matches:
        if "richtext" not in match:
            continue
        path, line, _ = match["richtext"]
        if not path.startswith(src):
            continue
        function = function_name(*match["richtextfn"]) if "richtextfn" in match else "(file scope)"
        lines = source_lines(path)
        text = lines[line - 1].strip() if line <= len(lines) else ""
        found.add((os.path.relpath(path, root), function, line, text))
    return sorted(found)


def evaluate(matches, errors, root):
    """The check's report lines and whether it passed."""
    uses = {(path, line): ("in %s, " % function, text) for path, function, line, text in places(matches, root)}
    return sourcequery.evaluate_marked(
        errors, uses, root, MARKER, MODULE,
        "rich text outside its module", "rich text",
        "Show text as written (a label's default); mark the program's own markup with "
        "WzRichTextGuard::markOwnRichText, escaping what it quotes; show a tool tip with "
        "WzRichTextGuard::showToolTip and a document's rich text with WzDocumentLabel. A call that "
        "must do without them says why on its line: // rich-text: <reason>.")


def main():
    return sourcequery.check_main(__doc__.split("\n\n")[0], SOURCES, queries, evaluate,
                                  "Every text in src/ is shown as written or through its module.")


if __name__ == "__main__":
    sys.exit(main())
