#!/usr/bin/env python3
"""Lists every fixed wait in the C++ tests: a pause of a set time where a test should wait for the
event it means.

A test that sleeps for a time is slow where the code is fast and fails where the machine is busy;
one that shows that something does not happen proves nothing after a pause, only once the code
has passed the point after which it would have happened (its idle state, a count of what it sent,
a reply gone). So a test waits for a signal or a state (QTRY_*, QTest::qWaitFor, QSignalSpy::wait)
and never for a time: QTest::qWait, QTest::qSleep, sleep, usleep, nanosleep, QThread's sleeps and
std::this_thread::sleep_for and sleep_until are refused in tests/, whatever their argument. A
wait for which no event exists says why where it is written, in a comment "Fixed wait: <reason>"
on its line or on the comment lines right above it, one marker a wait. Fails also on such a marker
that excuses no wait or gives no reason. Strings and comments are not read: a script a test hands
to the program may well sleep.

    check-fixed-waits.py [--root FOLDER]

A plain reading of the sources (no build needed); scripts/check-sources.py runs it with the others.
"""
import os
import re
import sys

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKER = "Fixed wait"
WAIT = re.compile(r"\b(?:qWait|qSleep|sleep|usleep|nanosleep|msleep|sleep_for|sleep_until)\s*(?:<[^;(]*>\s*)?\(")
MARKED = re.compile(r"//\s*" + MARKER + r":(.*)$", re.MULTILINE)
SKIPPED = {"node_modules"}


def code_only(text):
    """The text with its comments and string and character literals blanked, lines kept in place."""
    out = []
    at = 0
    size = len(text)
    while at < size:
        two = text[at:at + 2]
        if two == "//":
            end = text.find("\n", at)
            end = size if end < 0 else end
            out.append(" " * (end - at))
            at = end
        elif two == "/*":
            end = text.find("*/", at + 2)
            end = size if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[at:end]))
            at = end
        elif text[at] == "R" and text[at + 1:at + 2] == '"' and not (at and (text[at - 1].isalnum() or text[at - 1] == "_")):
            open_paren = text.find("(", at)
            delimiter = text[at + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = size if end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[at:end]))
            at = end
        elif text[at] in "\"'":
            quote = text[at]
            end = at + 1
            while end < size and text[end] != quote and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, size)
            out.append(re.sub(r"[^\n]", " ", text[at:end]))
            at = end
        else:
            out.append(text[at])
            at += 1
    return "".join(out)


def excuse(lines, index):
    """The marker's reason on the wait's line or the comment lines right above it; None without one."""
    found = MARKED.search(lines[index])
    if found:
        return found.group(1).strip()
    above = index - 1
    while above >= 0 and lines[above].strip().startswith("//"):
        found = MARKED.search(lines[above])
        if found:
            return found.group(1).strip()
        above -= 1
    return None


def check(root):
    report = []
    for folder, folders, files in os.walk(os.path.join(root, "tests")):
        folders[:] = sorted(name for name in folders if name not in SKIPPED)
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            if not WAIT.search(text) and not MARKED.search(text):
                continue
            lines = text.split("\n")
            code = code_only(text)
            excused = set()
            for wait in WAIT.finditer(code):
                line = code.count("\n", 0, wait.start())
                reason = excuse(lines, line)
                where = "%s:%d" % (os.path.relpath(path, root), line + 1)
                if reason is None:
                    report.append("%s: a fixed wait: %s" % (where, lines[line].strip()))
                elif not reason:
                    report.append("%s: the \"%s:\" marker gives no reason" % (where, MARKER))
                else:
                    excused.add(line)
            for index, text_line in enumerate(lines):
                if not MARKED.search(text_line):
                    continue
                below = index
                while below < len(lines) and lines[below].strip().startswith("//"):
                    below += 1
                if index not in excused and below not in excused:
                    report.append("%s:%d: a \"%s:\" marker that excuses no wait"
                                  % (os.path.relpath(path, root), index + 1, MARKER))
    return report


def evaluate(root):
    """The check's report lines and whether it passed."""
    report = check(root)
    if report:
        report.append("Wait for the event the test means (QTRY_*, QTest::qWaitFor, QSignalSpy::wait); to show that "
                      "nothing happens, wait for the state after which it would have (an idle state, a count of "
                      "what was sent), adding an accessor to the code where it has none. A wait no event can end "
                      "says why where it is written, in a comment \"%s: <reason>\" on its line or right above it."
                      % MARKER)
    return report, not report


def main():
    root = SOURCES
    if len(sys.argv) == 3 and sys.argv[1] == "--root":
        root = os.path.abspath(sys.argv[2])
    elif len(sys.argv) != 1:
        sys.exit(__doc__)
    report, ok = evaluate(root)
    print("\n".join(report) if report else "No test in tests/ waits for a fixed time.")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
