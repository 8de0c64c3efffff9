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
