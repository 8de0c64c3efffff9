#!/usr/bin/env python3
"""Lists every fixed wait in the tests: a pause of a set time where a test should wait for the event
it means.

A test that sleeps for a time is slow where the code is fast and fails where the machine is busy;
one that shows that something does not happen proves nothing after a pause, only once the code
has passed the point after which it would have happened (its idle state, a count of what it sent,
a reply gone). So a test waits for a signal or a state and never for a time. In the C++ tests
(QTRY_*, QTest::qWaitFor, QSignalSpy::wait): QTest::qWait, QTest::qSleep, sleep, usleep, nanosleep,
QThread's sleeps and std::this_thread::sleep_for and sleep_until are refused in tests/, whatever
their argument. In the JavaScript tests run in a browser (waitForFunction, an event, a response):
waitForTimeout, a timer that resolves a promise or hands on a function whole (setTimeout(resolve,
ms), new Promise((r) => setTimeout(() => r(), ms))), and the timers of node:timers/promises or
promisify(setTimeout). A wait for which no event exists says why where it is written, in a comment
"Fixed wait: <reason>" on its line or on the comment lines right above it, one marker a wait.
Fails also on such a marker that excuses no wait or gives no reason. Strings and comments are not
read: a script a test hands to the program may well sleep.

    check-fixed-waits.py [--root FOLDER]

A plain reading of the sources (no build needed); scripts/check-sources.py runs it with the others.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plaincheck  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKER = "Fixed wait"
WAIT = re.compile(r"\b(?:qWait|qSleep|sleep|usleep|nanosleep|msleep|sleep_for|sleep_until)\s*(?:<[^;(]*>\s*)?\(")
MARKED = plaincheck.marker_pattern(MARKER)
# A browser test's pauses: Playwright's, a timer handed a function whole (a promise's resolve, a
# callback that ends a wait), a timer of node's promises.
SCRIPT_WAIT = re.compile(r"\bwaitForTimeout\s*\(|\bsetTimeout\s*\(\s*[A-Za-z_$][\w$]*\s*[,)]"
                         r"|\bpromisify\s*\(\s*setTimeout\b")
SCRIPT_PROMISE = re.compile(r"\bnew\s+Promise\s*\(\s*(?:async\s+)?(?:function\s*)?\(?\s*([A-Za-z_$][\w$]*)")
SCRIPT_TIMER = re.compile(r"\bsetTimeout\s*\(")
TIMERS_MODULE = re.compile(r"""(?:require\s*\(\s*|from\s+)['"](?:node:)?timers/promises['"]""")


def closing(code, start):
    """Where the parenthesis opened at start closes (the end of the text when it does not)."""
    depth = 0
    for at in range(start, len(code)):
        if code[at] == "(":
            depth += 1
        elif code[at] == ")":
            depth -= 1
            if depth == 0:
                return at
    return len(code)


def script_waits(text, code):
    """Where the fixed waits of a JavaScript test begin in its code."""
    found = [wait.start() for wait in SCRIPT_WAIT.finditer(code)]
    # A timer inside a promise's executor that resolves it.
    for promise in SCRIPT_PROMISE.finditer(code):
        end = closing(code, code.index("(", promise.start()))
        resolve = re.compile(r"\b%s\b" % re.escape(promise.group(1)))
        for timer in SCRIPT_TIMER.finditer(code, promise.end(), end):
            if resolve.search(code, timer.end(), closing(code, timer.end() - 1)):
                found.append(timer.start())
    # The timers of node:timers/promises are sleeps whatever they are called.
    found += [module.start() for module in TIMERS_MODULE.finditer(text)]
    return sorted(set(found))


def waits(path, text):
    """The lines (their indexes) of the fixed waits in a test's text."""
    script = plaincheck.is_script(path)
    code = plaincheck.code_only(text, script)
    starts = script_waits(text, code) if script else [wait.start() for wait in WAIT.finditer(code)]
    return sorted({code.count("\n", 0, start) for start in starts})


def check(root):
    report = []
    for path, text in plaincheck.sources(root, "tests", (".cpp", ".h", ".js", ".mjs", ".cjs")):
        found = waits(path, text)
        if found or MARKED.search(text):
            report += plaincheck.marked_report(root, path, text.split("\n"), found, MARKER, "a fixed wait", "wait")
    return report


def evaluate(root):
    """The check's report lines and whether it passed."""
    return plaincheck.evaluated(
        check(root),
        "Wait for the event the test means (QTRY_*, QTest::qWaitFor, QSignalSpy::wait; in a browser test "
        "waitForFunction, an event or a response); to show that nothing happens, wait for the state after which "
        "it would have (an idle state, a count of what was sent), adding an accessor to the code where it has "
        "none. A wait no event can end says why where it is written, in a comment \"%s: <reason>\" on its line "
        "or right above it." % MARKER)


def main():
    return plaincheck.main(__doc__, SOURCES, evaluate, "No test in tests/ waits for a fixed time.")


if __name__ == "__main__":
    sys.exit(main())
