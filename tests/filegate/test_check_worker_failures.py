#!/usr/bin/env python3
"""The check of workers' jobs fails on each way to hand a job to QtConcurrent without catching what it
throws that no marker excuses, on a marker without a reason or that excuses nothing, and leaves
alone a job run through WzWorker::runCaught, whatever the call's layout.

    test_check_worker_failures.py <check-worker-failures.py>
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
    ('auto f = QtConcurrent::run([] { return read(); });', True),
    ('auto f = QtConcurrent::run(&pool, &Reader::read, batch);', True),
    ('auto f = QtConcurrent::mapped(files, &File::read);', True),
    ('QtConcurrent::map(items, [](Item &item) { item.read(); }).waitForFinished();', True),
    ('auto f = QtConcurrent::filtered(items, &Item::isGood);', True),
    ('auto list = QtConcurrent::blockingMapped(items, &Item::read);', True),
    ('auto f = QtConcurrent::run(\n        &pool,\n        [] { return read(); });', True),
    ('auto f = QtConcurrent::run([] { return WzWorker::runCaught([] { return read(); }); });', False),
    ('auto f = QtConcurrent::run(&pool, [batch] {\n        return WzWorker::runCaught([&] { return read(batch); });\n'
     '    });', False),
    ('// Caught: File::read gives what fails as its error\n    auto f = QtConcurrent::mapped(files, &File::read);',
     False),
    ('auto f = QtConcurrent::mapped(files, &File::read); // Caught: File::read catches', False),
    ('// QtConcurrent::run(job) was here before\n    (void)0;', False),
]


def planted(forms):
    return '#include <QtConcurrent>\n\n' + '\n'.join(
        'void form%02d()\n{\n    %s\n}\n' % (index, code) for index, code in enumerate(forms))


class CheckWorkerFailures(unittest.TestCase):
    def check(self, text):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, 'src', 'panels', 'added.cpp')
            os.makedirs(os.path.dirname(path))
            with open(path, 'w', encoding='utf-8') as source:
                source.write(text)
            return plantedsources.load_check(CHECK).evaluate(root)

    def test_each_form_is_named_unless_caught_or_excused(self):
        for code, named in FORMS:
            with self.subTest(code=code):
                report, passed = self.check(planted([code]))
                self.assertEqual(passed, not named, '\n'.join(report))
                if named:
                    self.assertIn('src/panels/added.cpp:', report[0])

    def test_a_marker_without_a_reason_is_named(self):
        report, passed = self.check(planted(['// Caught:\n    auto f = QtConcurrent::run([] { return read(); });']))
        self.assertFalse(passed)
        self.assertIn('gives no reason', '\n'.join(report))

    def test_a_marker_that_excuses_nothing_is_named(self):
        report, passed = self.check(planted(['// Caught: nothing throws here\n    (void)0;']))
        self.assertFalse(passed)
        self.assertIn('excuses no job', '\n'.join(report))


if __name__ == '__main__':
    unittest.main()
