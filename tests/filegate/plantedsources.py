"""Plants sources in a tree of their own, compiled with the flags the build gives a real source,
and asks a source check about them as about the program's own."""

import importlib.util
import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest


def compile_command(build, flags, missing):
    """The compile command of the build's first source whose command holds every flag; the test
    is skipped, saying missing, where there is none."""
    with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as listing:
        for entry in json.load(listing):
            if all(flag in entry['command'] for flag in flags):
                return shlex.split(entry['command'])
    raise unittest.SkipTest('no compile command of the build reaches ' + missing)


def with_qt_modules(command, modules):
    """command given the include folders of Qt's modules too (QtSvgWidgets, QtWebEngineCore, ...),
    beside its QtCore's."""
    core = next((os.path.dirname((arg[len('-isystem'):] or command[index + 1]).rstrip('/'))
                 for index, arg in enumerate(command)
                 if arg.startswith('-isystem') and (arg + ' ' + command[index + 1]).rstrip('/').endswith('QtCore')),
                None)
    if core is None:
        raise unittest.SkipTest('no compile command of the build names where Qt is')
    extra = []
    for module in modules:
        extra += ['-isystem', os.path.join(core, module)]
    return command[:1] + extra + command[1:]


def load_check(path):
    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0].replace('-', '_'), path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def plant(root, sources, command):
    """Writes each (path relative to root, text) and a build folder whose compile commands compile
    them with command; returns that folder."""
    build = os.path.join(root, 'build')
    os.makedirs(build)
    entries = []
    for relative, text in sources:
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as source:
            source.write(text)
        args = command[:command.index('-o')] + ['-o', relative + '.o', '-c', path]
        entries.append({'directory': build, 'file': path, 'command': shlex.join(args)})
    with open(os.path.join(build, 'compile_commands.json'), 'w', encoding='utf-8') as listing:
        json.dump(entries, listing)
    return build


def ask(check, build):
    """The check's matches and errors on the planted build."""
    units = check.sourcequery.source_units(build)
    return check.sourcequery.run(units, check.queries())


def command_line(check_path, sources, command):
    """The check's command line run on a tree of its own planted with sources (small ones: what
    the command line adds is its wiring), as a finished process."""
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.realpath(scratch)
        build = plant(root, sources, command)
        return subprocess.run([sys.executable, check_path, build, '--root', root], capture_output=True, text=True,
                              check=False)


def planted_forms(source, forms, head):
    """source followed by a function for each (code, refused) of forms, head the start of each (its
    name as %s, up to where the code goes): the text, and the line of each form's first line in it."""
    text, lines = source, []
    for index, (code, _) in enumerate(forms):
        start = head % ('form%02d' % index)
        lines.append(text.count('\n') + start.count('\n') + 1)
        text += start + code + '\n}\n\n'
    return text, lines


class PlantedForms(unittest.TestCase):
    """The frame of a check's test whose forms are planted in src/output/added.cpp of a tree of its
    own, asked about once for all its tests. A subclass sets CHECK (the check's path), FORMS ((code,
    whether the check must name it)), BINDING (what the check's matches bind each use as) and
    plant(root): the build folder of the planted tree and the line of each form's first line."""

    PLANTED = 'src/output/added.cpp'

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = os.path.realpath(cls.scratch.name)
        cls.build, cls.lines = cls.plant(cls.root)
        cls.check = load_check(cls.CHECK)
        cls.matches, cls.errors = ask(cls.check, cls.build)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def named_lines(self):
        report, passed = self.check.evaluate(self.matches, self.errors, self.root)
        named = set()
        for line in report:
            if line.startswith(self.PLANTED + ':'):
                named.add(int(line.split(':')[1]))
        return report, passed, named

    def assert_each_form_named_as_refused(self):
        self.assertFalse(self.errors)
        report, passed, named = self.named_lines()
        self.assertFalse(passed)
        for index, (code, refused) in enumerate(self.FORMS):
            with self.subTest(code=code):
                first = self.lines[index]
                last = first + code.count('\n')
                hit = any(first <= line <= last for line in named)
                self.assertEqual(hit, refused, '\n'.join(report))

    def assert_base_layer_passes(self):
        report, _, _ = self.named_lines()
        self.assertFalse([line for line in report if line.startswith('src/base/')], '\n'.join(report))

    def assert_fails_without_the_base_layers_uses(self):
        matches = [m for m in self.matches if '/src/base/' not in m[self.BINDING][0]]
        report, passed = self.check.evaluate(matches, self.errors, self.root)
        self.assertFalse(passed)
        self.assertIn('the check itself does not work', '\n'.join(report))
