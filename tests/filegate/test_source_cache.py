#!/usr/bin/env python3
"""The source checks' cache gives the report a full parse gives: cold, warm, from a clone in another
folder, after a header changes, from entries cut short, changed or of another unit, with two runs
at once, and with a folder it cannot write; it parses again exactly the units whose inputs changed.

    test_source_cache.py <check-file-gate.py>

A tree of three small sources is built with ninja (so that the build records their includes) and
the file gate's check runs on it from the command line, with a clang-query that notes each file it
parses.
"""

import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

CHECK = os.path.abspath(sys.argv.pop(1))
sys.path.insert(0, os.path.dirname(CHECK))
import sourcecache  # noqa: E402

CLANG = os.environ.get('RTV_CLANG', 'clang++')
CLANG_QUERY = os.environ.get('RTV_CLANG_QUERY', 'clang-query')
NINJA = os.environ.get('RTV_NINJA', 'ninja')

GATE_SOURCE = '#include <unistd.h>\n\nvoid forget(const char *path)\n{\n    ::unlink(path);\n}\n'
SHARED_HEADER = 'inline int twice(int value)\n{\n    return 2 * value;\n}\n'
SHARED_HEADER_REACHING_A_FILE = ('#include <unistd.h>\n\ninline int twice(int value)\n{\n'
                                 '    ::unlink("/tmp/x");\n    return 2 * value;\n}\n')
SOURCES = {
    'src/base/wzfilegate.cpp': GATE_SOURCE,
    'src/output/added.cpp': '#include "shared.h"\n#include <unistd.h>\n\nint removed(const char *path)\n{\n'
                            '    return ::unlink(path) + twice(1);\n}\n',
    'src/output/shared.h': SHARED_HEADER,
    'src/output/alone.h': 'inline int alone()\n{\n    return 1;\n}\n',
    'src/output/other.cpp': '#include "alone.h"\n\nint other()\n{\n    return alone();\n}\n',
}
# The place the check names in every run of the tree as planted.
NAMED = 'src/output/added.cpp:6: in removed, past the file gate: return ::unlink(path) + twice(1);'


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def later(path):
    """Sets a file's time past what the build recorded, as an edit made after it does."""
    moment = time.time() + 5
    os.utime(path, (moment, moment))


class Tree:
    """A planted source tree with its build folder (build/) built by ninja."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.build = os.path.join(self.root, 'build')
        os.makedirs(self.build)
        for relative, text in SOURCES.items():
            write(os.path.join(self.root, relative), text)
        entries, edges = [], []
        for relative in SOURCES:
            if not relative.endswith('.cpp'):
                continue
            source, target = os.path.join(self.root, relative), relative + '.o'
            command = [CLANG, '-std=c++20', '-MD', '-MF', target + '.d', '-o', target, '-c', source]
            entries.append({'directory': self.build, 'file': source, 'command': shlex.join(command)})
            edges.append('build %s: compile %s\n' % (target, source))
        write(os.path.join(self.build, 'compile_commands.json'), json.dumps(entries))
        write(os.path.join(self.build, 'build.ninja'),
              'rule compile\n  command = %s -std=c++20 -MD -MF $out.d -o $out -c $in\n  depfile = $out.d\n'
              '  deps = gcc\n\n%s' % (CLANG, ''.join(edges)))
        self.make()

    def make(self):
        subprocess.run([NINJA, '-C', self.build], check=True, capture_output=True)

    def path(self, relative):
        return os.path.join(self.root, relative)


class Run:
    """A run of the check: its exit code, report, the line it says about the cache, and the files
    it parsed."""

    def __init__(self, result, parsed):
        self.code = result.returncode
        self.report = result.stdout
        self.said = result.stderr
        self.parsed = parsed


class SourceCache(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        self.tree = Tree(os.path.join(self.scratch.name, 'tree'))
        self.cache = os.path.join(self.scratch.name, 'cache')
        self.log = os.path.join(self.scratch.name, 'parsed')
        # A clang-query that notes the file it is asked to parse, and otherwise is the real one.
        self.clang_query = os.path.join(self.scratch.name, 'clang-query')
        # Asked to, it stops as a crash does on the file whose path ends so.
        write(self.clang_query, '#!/bin/sh\n[ "$1" = --version ] || { for last; do :; done; echo "$last" >> %s; }\n'
              'if [ -n "$CRASH_ON" ] && [ "${last%%$CRASH_ON}" != "$last" ]; then kill -SEGV $$; fi\n'
              'exec %s "$@"\n' % (shlex.quote(self.log), shlex.quote(CLANG_QUERY)))
        os.chmod(self.clang_query, 0o755)

    def check(self, tree=None, cache=None, crash_on=''):
        tree = tree or self.tree
        environment = dict(os.environ, RTV_CLANG_QUERY=self.clang_query, RTV_CLANG=CLANG, RTV_NINJA=NINJA,
                           RTV_SOURCE_CHECK_CACHE=cache or self.cache, CRASH_ON=crash_on)
        if os.path.exists(self.log):
            os.remove(self.log)
        result = subprocess.run([sys.executable, CHECK, tree.build, '--root', tree.root], capture_output=True,
                                text=True, env=environment, check=False)
        parsed = set()
        if os.path.exists(self.log):
            with open(self.log, encoding='utf-8') as f:
                parsed = {os.path.relpath(line.strip(), tree.root) for line in f if line.strip()}
        return Run(result, parsed)

    def entries(self):
        return sorted(os.path.join(self.cache, name) for name in os.listdir(self.cache) if name.endswith('.json'))

    def entry_of(self, relative):
        """The entry that holds a match in the planted file."""
        for path in self.entries():
            with open(path, encoding='utf-8') as f:
                if '<root>/' + relative in f.read():
                    return path
        self.fail('no entry holds a match in ' + relative)

    def test_the_report_is_the_same_cold_warm_and_from_a_clone(self):
        uncached = self.check(cache='off')
        self.assertEqual(uncached.code, 1, uncached.report + uncached.said)
        self.assertIn(NAMED, uncached.report)
        self.assertEqual(uncached.said, '')
        cold = self.check()
        warm = self.check()
        clone = self.check(Tree(os.path.join(self.scratch.name, 'clone')))
        every_source = {'src/base/wzfilegate.cpp', 'src/output/added.cpp', 'src/output/other.cpp'}
        for name, run, parsed in (('cold', cold, every_source), ('warm', warm, set()), ('clone', clone, set())):
            with self.subTest(run=name):
                self.assertEqual((run.code, run.report), (uncached.code, uncached.report))
                self.assertEqual(run.parsed, parsed)
        self.assertEqual(uncached.parsed, every_source)
        self.assertIn('3 translation units from the cache', warm.said)

    def test_a_changed_header_parses_again_exactly_the_units_that_include_it(self):
        self.check()
        write(self.tree.path('src/output/shared.h'), SHARED_HEADER_REACHING_A_FILE)
        self.tree.make()
        run = self.check()
        self.assertEqual(run.parsed, {'src/output/added.cpp'})
        self.assertIn('src/output/shared.h:5: in twice, past the file gate: ::unlink("/tmp/x");', run.report)
        uncached = self.check(cache='off')
        self.assertEqual((run.code, run.report), (uncached.code, uncached.report))

    def test_a_unit_edited_since_the_build_is_parsed_and_not_kept(self):
        # The build's record cannot know an include added since: the unit is parsed until the next
        # build, so that a change to what it now includes is never hidden by an entry that missed it.
        self.check()
        write(self.tree.path('src/output/other.cpp'),
              '#include "shared.h"\n#include "alone.h"\n\nint other()\n{\n    return alone() + twice(2);\n}\n')
        later(self.tree.path('src/output/other.cpp'))
        self.assertEqual(self.check().parsed, {'src/output/other.cpp'})
        write(self.tree.path('src/output/shared.h'), SHARED_HEADER_REACHING_A_FILE)
        later(self.tree.path('src/output/shared.h'))
        run = self.check()
        self.assertEqual(run.parsed, {'src/output/added.cpp', 'src/output/other.cpp'})
        self.assertIn('src/output/shared.h:5: in twice, past the file gate', run.report)
        self.assertIn('not kept', run.said)

    def test_a_damaged_entry_is_parsed_again(self):
        cold = self.check()

        def cut_short(path, text, other):
            return text[:len(text) // 2]

        def changed(path, text, other):
            return text.replace(', 6, ', ', 7, ')

        def of_another_unit(path, text, other):
            return other

        def not_ours(path, text, other):
            kept = json.loads(text)
            kept['format'] = 'another program 1'
            return json.dumps(kept)

        def empty(path, text, other):
            return ''

        def binary(path, text, other):
            return '\x00\xff' * 64

        for damage in (cut_short, changed, of_another_unit, not_ours, empty, binary):
            with self.subTest(damage=damage.__name__):
                entry = self.entry_of('src/output/added.cpp')
                with open(entry, encoding='utf-8') as f:
                    text = f.read()
                with open(self.entry_of('src/base/wzfilegate.cpp'), encoding='utf-8') as f:
                    other = f.read()
                damaged = damage(entry, text, other)
                self.assertNotEqual(damaged, text)
                write(entry, damaged)
                run = self.check()
                self.assertEqual(run.parsed, {'src/output/added.cpp'})
                self.assertEqual((run.code, run.report), (cold.code, cold.report))
                # Parsed again, the entry is whole once more.
                self.assertEqual(self.check().parsed, set())

    def test_a_clang_query_that_stops_fails_the_check_and_keeps_nothing(self):
        expected = self.check(cache='off')
        stopped = self.check(crash_on='added.cpp')
        self.assertEqual(stopped.code, 1)
        self.assertIn('clang could not read these sources', stopped.report)
        self.assertIn('src/output/added.cpp: clang-query ended with code -11', stopped.report)
        run = self.check()
        self.assertEqual(run.parsed, {'src/output/added.cpp'})
        self.assertEqual((run.code, run.report), (expected.code, expected.report))

    def test_a_unit_clang_cannot_read_fails_the_check(self):
        write(self.tree.path('src/output/other.cpp'),
              '#include "alone.h"\n\nint other()\n{\n    return missing();\n}\n')
        # The source no longer compiles: the build's record stays as it was.
        later(self.tree.path('src/output/other.cpp'))
        for _ in range(2):
            run = self.check()
            self.assertEqual(run.code, 1)
            self.assertIn('clang could not read these sources', run.report)
            self.assertIn("src/output/other.cpp:5: use of undeclared identifier 'missing'", run.report)
            self.assertIn('src/output/other.cpp', run.parsed)

    def test_two_runs_at_once_give_the_full_report(self):
        expected = self.check(cache='off')
        runs = [None, None]

        def start(index):
            runs[index] = subprocess.run(
                [sys.executable, CHECK, self.tree.build, '--root', self.tree.root], capture_output=True, text=True,
                env=dict(os.environ, RTV_CLANG_QUERY=self.clang_query, RTV_CLANG=CLANG, RTV_NINJA=NINJA,
                         RTV_SOURCE_CHECK_CACHE=self.cache), check=False)

        threads = [threading.Thread(target=start, args=(index,)) for index in range(2)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for run in runs:
            self.assertEqual((run.returncode, run.stdout), (expected.code, expected.report))
        after = self.check()
        self.assertEqual(after.parsed, set())
        self.assertEqual((after.code, after.report), (expected.code, expected.report))
        self.assertEqual([name for name in os.listdir(self.cache) if not name.endswith('.json')], [])

    def test_a_cache_folder_that_cannot_be_written_leaves_the_checks_uncached(self):
        blocked = os.path.join(self.scratch.name, 'a-file')
        write(blocked, 'not a folder')
        expected = self.check(cache='off')
        for _ in range(2):
            run = self.check(cache=os.path.join(blocked, 'cache'))
            self.assertEqual((run.code, run.report), (expected.code, expected.report))
            self.assertEqual(run.parsed, expected.parsed)
            said = run.said.strip().split('\n')
            self.assertEqual(len(said), 1, run.said)
            self.assertIn('cannot be written', said[0])
            self.assertIn('every unit is parsed', said[0])

    def test_off_parses_every_unit(self):
        self.check()
        run = self.check(cache='off')
        self.assertEqual(run.parsed, {'src/base/wzfilegate.cpp', 'src/output/added.cpp', 'src/output/other.cpp'})


class Sweep(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        self.folder = self.scratch.name

    def plant(self, name, size, age):
        path = os.path.join(self.folder, name)
        write(path, 'x' * size)
        moment = time.time() - age
        os.utime(path, (moment, moment))

    def left(self):
        return sorted(os.listdir(self.folder))

    def test_the_least_recently_used_go_beyond_the_limit(self):
        for index in range(10):
            self.plant('%d.json' % index, 100, age=index * 60)
        # What an entry takes on disk: a block at least.
        taken = os.stat(os.path.join(self.folder, '0.json')).st_blocks * 512
        sourcecache.sweep(self.folder, limit=10 * taken)
        self.assertEqual(len(self.left()), 10)
        sourcecache.sweep(self.folder, limit=5 * taken)
        # Down to four fifths of the limit, the oldest first.
        self.assertEqual(self.left(), ['0.json', '1.json', '2.json', '3.json'])

    def test_a_temporary_file_left_by_a_stopped_run_goes(self):
        self.plant(sourcecache.TEMPORARY_PREFIX + 'old', 10, age=2 * sourcecache.STALE_TEMPORARY_SECONDS)
        self.plant(sourcecache.TEMPORARY_PREFIX + 'writing', 10, age=1)
        self.plant('kept.json', 10, age=2 * sourcecache.STALE_TEMPORARY_SECONDS)
        sourcecache.sweep(self.folder)
        self.assertEqual(self.left(), [sourcecache.TEMPORARY_PREFIX + 'writing', 'kept.json'])


if __name__ == '__main__':
    unittest.main()
