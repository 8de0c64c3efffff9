#!/usr/bin/env python3
"""Lists every job in src/ handed to a worker thread (QtConcurrent) whose failure would come back as
an exception where its result is taken.

A future keeps what its job threw and throws it again wherever its result is taken or it is waited
for: on the window's thread nothing catches it (QUnhandledException) and the program ends, with
whatever the user had not saved. Every job runs through WzWorker::runCaught (base/wzworkeroutcome.h),
which catches on the worker and hands back the value or the reason. A call of QtConcurrent's run,
map, mapped, filtered or their reduced and blocking kinds must hold runCaught within its arguments,
or say where it is written why its job throws nothing: a comment "Caught: <reason>" on the call's
line or on the comment lines right above it. Fails also on such a marker that excuses no call or
gives no reason.

    check-worker-failures.py [--root FOLDER]

A plain reading of the sources (no build needed); scripts/check-sources.py runs it with the others.
"""
import os
import re
import sys

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKER = "Caught"
CALL = re.compile(r"QtConcurrent::(run|map|mapped|filtered|mappedReduced|filteredReduced|blocking\w+)\s*\(")
MARKED = re.compile(r"//\s*" + MARKER + r":(.*)$")


def arguments(text, start):
    """The text of the call's arguments, from the opening parenthesis at start to its match."""
    depth = 0
    for at in range(start, len(text)):
        if text[at] == "(":
            depth += 1
        elif text[at] == ")":
            depth -= 1
            if depth == 0:
                return text[start:at + 1]
    return text[start:]


def excuse(lines, index):
    """The marker's reason on the call's line or the comment lines right above it; None without one."""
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
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            lines = text.split("\n")
            excused = set()
            for call in CALL.finditer(text):
                line = text.count("\n", 0, call.start())
                start = text.rfind("\n", 0, call.start()) + 1
                # In a comment, or the header that declares it.
                if "//" in text[start:call.start()] or lines[line].lstrip().startswith("#include"):
                    continue
                if "runCaught(" in arguments(text, call.end() - 1):
                    continue
                reason = excuse(lines, line)
                where = "%s:%d" % (os.path.relpath(path, root), line + 1)
                if reason is None:
                    report.append("%s: a job handed to a worker without WzWorker::runCaught: %s"
                                  % (where, lines[line].strip()))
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
                    report.append("%s:%d: a \"%s:\" marker that excuses no job of a worker"
                                  % (os.path.relpath(path, root), index + 1, MARKER))
    return report


def evaluate(root):
    """The check's report lines and whether it passed."""
    report = check(root)
    if report:
        report.append("Run a worker's job through WzWorker::runCaught (base/wzworkeroutcome.h), so that what it "
                      "throws comes back as a reason; a job that throws nothing says why where it is handed over, "
                      "in a comment \"%s: <reason>\" on its line or right above it." % MARKER)
    return report, not report


def main():
    root = SOURCES
    if len(sys.argv) == 3 and sys.argv[1] == "--root":
        root = os.path.abspath(sys.argv[2])
    elif len(sys.argv) != 1:
        sys.exit(__doc__)
    report, ok = evaluate(root)
    print("\n".join(report) if report else "Every job handed to a worker in src/ comes back as a value or a reason.")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
