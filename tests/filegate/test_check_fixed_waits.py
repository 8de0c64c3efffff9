#!/usr/bin/env python3
"""The check of fixed waits in tests fails on each way to pause a test for a time that no marker
excuses, on a marker without a reason or that excuses nothing, and leaves alone the waits for an
event and what only looks like a pause (a script's text, a comment).

    test_check_fixed_waits.py <check-fixed-waits.py>
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plantedsources  # noqa: E402

CHECK = sys.argv.pop(1)

# Each form, and whether the check must name it.
FORMS = [
    ('QTest::qWait(100);', True),
    ('QTest::qWait(delay);', True),
    ('QTest::qWait(\n        50);', True),
    ('QTest::qSleep(10);', True),
    ('usleep(1000);', True),
    ('::sleep(1);', True),
    ('nanosleep(&pause, nullptr);', True),
    ('QThread::msleep(5);', True),
    ('QThread::usleep(5);', True),
    ('std::this_thread::sleep_for(std::chrono::milliseconds(20));', True),
    ('std::this_thread::sleep_until(deadline);', True),
    ('QTRY_VERIFY(done);', False),
    ('QVERIFY(QTest::qWaitFor([&] { return done; }));', False),
    ('QVERIFY(QTest::qWaitForWindowExposed(&window));', False),
    ('QVERIFY(spy.wait());', False),
    ('run("sleep(600000); return true;");', False),
    ('run(R"(usleep(5); QTest::qWait(1);)");', False),
    ('// QTest::qWait(100) was here before\n    (void)0;', False),
    ('/* usleep(10) */ (void)0;', False),
    ('// Fixed wait: the device answers nothing for a time it was told to keep quiet\n    QTest::qWait(100);', False),
    ('QTest::qSleep(10); // Fixed wait: the clock must pass a second for a new stamp', False),
]


# Each form of a browser test, and whether the check must name it.
SCRIPT_FORMS = [
    ('await page.waitForTimeout(50);', True),
    ('await frame.waitForTimeout(\n    delay);', True),
    ('await new Promise((resolve) => setTimeout(resolve, 100));', True),
    ('await new Promise(r => setTimeout(() => r(), 100));', True),
    ('await new Promise(function (done) {\n    setTimeout(function () { done(true); }, 100);\n  });', True),
    ('await new Promise((resolve) => { window.setTimeout(resolve, 250); });', True),
    ('await page.evaluate(() => new Promise((done) => { setTimeout(done, 250); }));', True),
    ('const sleep = util.promisify(setTimeout);', True),
    ("const { setTimeout: pause } = require('node:timers/promises');", True),
    ("const timers = require('timers/promises');", True),
    ('await page.waitForFunction(() => window.ready);', False),
    ("await page.waitForEvent('console');", False),
    ("await page.waitForResponse((r) => r.url().endsWith('/tiles'));", False),
    ('await page.evaluate(() => new Promise(requestAnimationFrame));', False),
    ('window.requestAnimationFrame = (cb) => window.setTimeout(() => cb(performance.now()), 5);', False),
    ('const timer = setTimeout(() => reject(new Error("no answer")), 10000);', False),
    ("const page = `<script>setTimeout(start, 100); new Promise((r) => setTimeout(r, 5));</script>`;", False),
    ("const text = 'await page.waitForTimeout(50)';", False),
    ('// await page.waitForTimeout(50) was here\n  (void 0);', False),
    ('/* setTimeout(resolve, 10) */ (void 0);', False),
    ('// Fixed wait: the page counts a pause of its own\n  await page.waitForTimeout(300);', False),
    ('await page.waitForTimeout(300); // Fixed wait: the page counts a pause of its own', False),
]


def planted_script(forms):
    return "'use strict';\n" + '\n'.join(
        'async function form%02d(page, frame, util, reject) {\n  %s\n}\n' % (index, code)
        for index, code in enumerate(forms))


def planted(forms):
    return '#include <QTest>\n\n' + '\n'.join(
        'void form%02d()\n{\n    %s\n}\n' % (index, code) for index, code in enumerate(forms))


class CheckFixedWaits(unittest.TestCase):
    def check(self, text, where=('tests', 'panels', 'tst_added.cpp')):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, *where)
            os.makedirs(os.path.dirname(path))
            with open(path, 'w', encoding='utf-8') as source:
                source.write(text)
            return plantedsources.load_check(CHECK).evaluate(root)

    def test_each_form_is_named_unless_an_event_or_excused(self):
        for code, named in FORMS:
            with self.subTest(code=code):
                report, passed = self.check(planted([code]))
                self.assertEqual(passed, not named, '\n'.join(report))
                if named:
                    self.assertIn('tests/panels/tst_added.cpp:', report[0])

    def test_each_browser_form_is_named_unless_an_event_or_excused(self):
        for code, named in SCRIPT_FORMS:
            with self.subTest(code=code):
                report, passed = self.check(planted_script([code]), ('tests', 'player', 'added.test.js'))
                self.assertEqual(passed, not named, '\n'.join(report))
                if named:
                    self.assertIn('tests/player/added.test.js:', report[0])

    def test_a_browser_tests_helper_is_read_too(self):
        report, passed = self.check(planted_script(['await page.waitForTimeout(50);']),
                                    ('tests', 'player', 'support', 'harness.js'))
        self.assertFalse(passed)
        self.assertIn('tests/player/support/harness.js:3:', report[0])

    def test_a_helper_header_is_read_too(self):
        report, passed = self.check(planted(['QTest::qWait(20);']), ('tests', 'support', 'rig.h'))
        self.assertFalse(passed)
        self.assertIn('tests/support/rig.h:', report[0])

    def test_a_marker_without_a_reason_is_named(self):
        report, passed = self.check(planted(['// Fixed wait:\n    QTest::qWait(100);']))
        self.assertFalse(passed)
        self.assertIn('gives no reason', '\n'.join(report))

    def test_a_marker_that_excuses_nothing_is_named(self):
        report, passed = self.check(planted(['// Fixed wait: nothing to wait for\n    (void)0;']))
        self.assertFalse(passed)
        self.assertIn('excuses no wait', '\n'.join(report))


if __name__ == '__main__':
    unittest.main()
