#!/usr/bin/env python3
"""Checks that the code our pages run puts no text into a page as HTML, nor runs one as script, past
the sanitiser: the
web player's parts, the script the skin writers emit (the strings of src/skin/script), the output
templates' page text, the PDF viewer page and the preview's live-reload script. A text enters a
page as HTML only through the player's setSanitizedHtml (resources/player/src/markup.js), which
keeps formatting and drops what runs or loads; everything else sets text (textContent,
setAttribute of an attribute that is not an event handler). This check names every other way in:
the HTML parsers (innerHTML, outerHTML, insertAdjacentHTML, createContextualFragment, srcdoc,
document.write, DOMParser, setHTMLUnsafe), what runs a text as script (eval, Function, a timer
given a string, an "on..." attribute set, a "javascript:" address), and a property looked up by a
name put together from texts (el['inner' + 'HTML']), whose name the check cannot read.

    check-page-html.py [<source folder>]

Exits 1 and lists each place when it finds one.
"""
import os
import re
import sys

# The one place that turns a text into HTML, and only through DOMPurify.
SANITIZER = "resources/player/src/markup.js"

# Script files whose whole text reaches a page.
SCRIPT_FOLDERS = [("resources/player/src", (".js",)), ("resources/pdfviewer", (".mjs", ".js", ".html")),
                  ("resources/webserver", (".js", ".html")), ("resources/viewer3d", (".js", ".html"))]
# C++ sources whose string literals are the skin's script.
WRITER_FOLDERS = [("src/skin/script", (".cpp", ".h"))]
# Templates: their text outside "<?wz ... ?>" blocks, and the strings those blocks write.
TEMPLATE_FOLDERS = [("resources/templates", (".wzt",))]

# Every way a text becomes markup or code: the HTML parsers, and what runs a text as script (eval,
# Function, a timer given a string, an event handler's attribute, a "javascript:" address).
SINK = re.compile(r"\b(innerHTML|outerHTML|insertAdjacentHTML|createContextualFragment|srcdoc|setHTMLUnsafe|"
                  r"parseHTMLUnsafe|importNode|adoptNode|document\s*\.\s*write(?:ln)?|eval\s*\(|"
                  r"(?:new\s+)?Function\s*\(|(?:setTimeout|setInterval|setImmediate)\s*\(\s*(?:['\"`]|\w+\s*\+)|"
                  r"setAttribute(?:NS)?\s*\(\s*(?:[^,()]*,\s*)?['\"`]\s*on|"
                  r"(?:href|src|action|formaction|location)\s*=\s*['\"`]\s*javascript\s*:|"
                  r"setAttribute\s*\(\s*['\"`](?:href|src|action|formaction)['\"`]\s*,\s*['\"`]\s*javascript\s*:)")
# DOMParser makes a document of a text: only an XML one, which no page shows, may be made.
PARSER = re.compile(r"\b(?:DOMParser|parseFromString)\b[^;\n]*")
XML_PARSE = re.compile(r"parseFromString\s*\([^;\n]*['\"](?:text|application)/xml['\"]\s*\)")
# A name looked up by a text that is put together, with a part of a sink's name: el['on' + name],
# el[part + 'HTML'] (which no reading of the code can tell from a sink).
SINK_PART = r"(?:on|inner|outer|insert|srcdoc|write|eval|function|javascript|set[a-z]*html|[a-z]*html)"
COMPUTED = re.compile(r"\[\s*(?:['\"`]%s[^'\"`\]]*['\"`]\s*\+|[^\]'\"`]*\+\s*['\"`][^'\"`\]]*(?:html|doc)['\"`]\s*\])"
                      % SINK_PART, re.I)
# Texts put together from literals ('inner' + 'HTML'), read as one before the sinks are looked for.
JOINED = re.compile(r"(['\"])([^'\"\n]*)\1\s*\+\s*(['\"])([^'\"\n]*)\3")

# A C++ string literal: raw (R"delim( ... )delim") or ordinary, with its escapes.
CPP_LITERAL = re.compile(r'R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)
# Comments of C++ and of JavaScript, dropped before looking for literals so that a quote in a
# comment opens none.
CPP_COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
JS_STRING = re.compile(r"'(?:[^'\\\n]|\\.)*'|\"(?:[^\"\\\n]|\\.)*\"")
TEMPLATE_BLOCK = re.compile(r"<\?wz(.)(.*?)(\?>|$)", re.S)


def files_in(root, folders):
    for folder, suffixes in folders:
        base = os.path.join(root, folder)
        for current, _, names in os.walk(base):
            for name in sorted(names):
                if name.endswith(suffixes):
                    path = os.path.join(current, name)
                    yield os.path.relpath(path, root), path


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def joined(text):
    """text with each literal put together from literals written as one, of the same length (so
    that offsets stay where they were)."""
    while True:
        folded = JOINED.sub(lambda m: m.group(1) + m.group(2) + m.group(4) + m.group(1)
                            + " " * (len(m.group(0)) - len(m.group(2)) - len(m.group(4)) - 2), text)
        if folded == text:
            return text
        text = folded


def sinks_in(text, start=0, whole=None):
    """(line, sink) for each sink in text, lines counted in whole from start."""
    whole = text if whole is None else whole
    text = joined(text)
    for match in SINK.finditer(text):
        yield line_of(whole, start + match.start()), match.group(0).strip()
    for match in PARSER.finditer(text):
        if not XML_PARSE.search(match.group(0)):
            yield line_of(whole, start + match.start()), match.group(0).split("(")[0].strip()
    for match in COMPUTED.finditer(text):
        yield line_of(whole, start + match.start()), "a name put together from texts " + match.group(0).strip()


# Comments of a script: its block comments, and line comments alone on their line (a "//" after
# code may lie in a regular expression).
JS_COMMENT = re.compile(r"/\*.*?\*/|^[ \t]*//[^\n]*", re.S | re.M)


def blanked(pattern, text):
    """text with what pattern matches made blank, lines kept."""
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def script_findings(text):
    yield from sinks_in(blanked(JS_COMMENT, text), 0, text)


def writer_findings(text):
    code = CPP_COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    for literal in CPP_LITERAL.finditer(code):
        body_group = 2 if literal.group(2) is not None else 3
        yield from sinks_in(literal.group(body_group), literal.start(body_group), text)


def template_findings(text):
    shipped_until = 0
    for block in TEMPLATE_BLOCK.finditer(text):
        yield from sinks_in(text[shipped_until:block.start()], shipped_until, text)
        shipped_until = block.end()
        if block.group(1) != "s":
            continue
        code = block.group(2)
        for literal in JS_STRING.finditer(code):
            yield from sinks_in(literal.group(0), block.start(2) + literal.start(), text)
    yield from sinks_in(text[shipped_until:], shipped_until, text)


def findings(root):
    kinds = [(SCRIPT_FOLDERS, script_findings), (WRITER_FOLDERS, writer_findings),
             (TEMPLATE_FOLDERS, template_findings)]
    for folders, find in kinds:
        for shown, path in files_in(root, folders):
            if shown == SANITIZER:
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for line, sink in find(text):
                yield "%s:%d: %s puts a text into the page as HTML or runs it as script, past setSanitizedHtml" % (
                    shown, line, sink)


def main():
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1] if len(sys.argv) == 2 else os.path.join(os.path.dirname(__file__), ".."))
    found = list(findings(root))
    if found:
        print("\n".join(found))
        print("Texts enter our pages as HTML only through the player's setSanitizedHtml (%s); set others as text."
              % SANITIZER)
        return 1
    print("No text enters a page as HTML past the sanitiser.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
