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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plaincheck  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKER = "Caught"
CALL = re.compile(r"QtConcurrent::(run|map|mapped|filtered|mappedReduced|filteredReduced|blocking\w+)\s*\(")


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


def uncaught_calls(text, lines):
    """The lines (their indexes) of the calls that hand a job to a worker without runCaught."""
    found = []
    for call in CALL.finditer(text):
        line = text.count("\n", 0, call.start())
        start = text.rfind("\n", 0, call.start()) + 1
        # In a comment, or the header that declares it.
        if "//" in text[start:call.start()] or lines[line].lstrip().startswith("#include"):
            continue
        if "runCaught(" not in arguments(text, call.end() - 1):
            found.append(line)
    return found


def check(root):
    report = []
    for path, text in plaincheck.sources(root, "src", (".cpp", ".h")):
        lines = text.split("\n")
        report += plaincheck.marked_report(root, path, lines, uncaught_calls(text, lines), MARKER,
                                           "a job handed to a worker without WzWorker::runCaught", "job of a worker")
    return report


def evaluate(root):
    """The check's report lines and whether it passed."""
    return plaincheck.evaluated(
        check(root),
        "Run a worker's job through WzWorker::runCaught (base/wzworkeroutcome.h), so that what it throws comes "
        "back as a reason; a job that throws nothing says why where it is handed over, in a comment \"%s: "
        "<reason>\" on its line or right above it." % MARKER)


def main():
    return plaincheck.main(__doc__, SOURCES, evaluate,
                           "Every job handed to a worker in src/ comes back as a value or a reason.")


if __name__ == "__main__":
    sys.exit(main())
