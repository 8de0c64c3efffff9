#!/usr/bin/env python3
"""Lists every road in src/ that hands an address to another program past openOnDesktop.

An address of this machine's own servers carries a secret (a served item's token, a sign-in code),
and every account of the machine reads the arguments of every process. So one function hands
addresses to the desktop: openOnDesktop (src/base/wzsystemutils.cpp), which sends an address of
this machine's servers through a private forwarding page. Every other road is a fault, with no
excuse at its call site: QDesktopServices::openUrl, a label, text browser or text item told to open
its links itself (setOpenExternalLinks with anything but false), and a literal naming a desktop
opener or a browser program (xdg-open, gio, x-www-browser, ...), which only a process would run.
Connect a label's linkActivated to openOrShowAddress or openExternalLink instead.

    check-browser-roads.py <build folder> [--root DIR]

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH). It fails on each road it finds, and when it cannot tell: a unit clang could not
parse, or a module whose own road it did not find.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The one road: openOnDesktop.
MODULE = [os.path.join("src", "base", "wzsystemutils.cpp")]
# Programs that open an address they are given, as their argument.
OPENERS = ["xdg-open", "xdg-email", "gio", "gvfs-open", "kde-open", "kde-open5", "kfmclient", "gnome-open",
           "exo-open", "x-www-browser", "www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium",
           "chromium-browser", "google-chrome", "epiphany", "konqueror"]
OPENER_LITERAL = re.compile(r'"(?:%s)"' % "|".join(re.escape(name) for name in OPENERS))
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def queries():
    """The matchers, each binding the road as "browserroad"."""
    return [
        'match callExpr(callee(functionDecl(hasName("::QDesktopServices::openUrl")))).bind("browserroad")',
        'match declRefExpr(to(functionDecl(hasName("::QDesktopServices::openUrl")))).bind("browserroad")',
        'match cxxMemberCallExpr(callee(cxxMethodDecl(hasName("setOpenExternalLinks"))), '
        'unless(hasArgument(0, ignoringParenImpCasts(cxxBoolLiteral(equals(false)))))).bind("browserroad")',
    ]


def source_lines(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read().split("\n")


def literal_roads(root):
    """(path, line, text) of each literal naming an opener program in root's src/."""
    for path in sourcequery.source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        code = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
        for found in OPENER_LITERAL.finditer(code):
            line = code.count("\n", 0, found.start()) + 1
            yield path, line, text.split("\n")[line - 1].strip()


def roads(matches, root):
    """Each (path relative to root, line, text) of a road in root's src/."""
    found = set()
    src = os.path.join(os.path.realpath(root), "src") + os.sep
    for match in matches:
        if "browserroad" not in match:
            continue
        path, line, _ = match["browserroad"]
        if not path.startswith(src):
            continue
        lines = source_lines(path)
        found.add((os.path.relpath(path, root), line, lines[line - 1].strip() if line <= len(lines) else ""))
    found |= set(literal_roads(root))
    return sorted(found)


def evaluate(matches, errors, root):
    """The check's report lines and whether it passed."""
    if errors:
        return ["clang could not read these sources, so what they use is unknown:"] + sorted(errors), False
    found = roads(matches, root)
    if not any(path in MODULE for path, _, _ in found):
        return ["Nothing was found in %s: the check itself does not work." % ", ".join(MODULE)], False
    report = ["%s:%d: an address leaves for another program past openOnDesktop: %s" % road
              for road in found if road[0] not in MODULE]
    if report:
        report.append("Hand addresses to the desktop through openOnDesktop (openOrShowAddress, openExternalLink): "
                      "an address of this machine's servers then goes through a private page, never as an "
                      "argument every account reads. A label's links go through its linkActivated signal.")
    return report, not report


def main():
    return sourcequery.check_main(__doc__, SOURCES, queries, evaluate,
                                  "Every address in src/ leaves for another program through openOnDesktop.")


if __name__ == "__main__":
    sys.exit(main())
