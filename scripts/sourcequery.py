"""Asks clang-query about the program's own sources, once for several checks.

A check names what it looks for as clang-query matchers whose bindings have names of its own;
run() parses every translation unit of src/ once (with a clang precompiled header of the Qt
headers most sources include, so that each unit costs a fraction of a full parse) and hands each
check the matches whose bindings it named. A unit clang cannot parse is an error: a check that
cannot read a source knows nothing of it.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import sourcecache

MATCH_START = re.compile(r"^Match #\d+:")
BINDING = re.compile(r'^(/[^:]+):(\d+):(\d+): note: "(\w+)" binds here')
ERROR = re.compile(r"^(/[^:]+):(\d+):(\d+): (?:fatal )?error: (.*)")

# The Qt headers that most sources include, compiled once for clang: the same list the build
# precompiles for GCC (cmake/RotavistaTargets.cmake).
COMMON_HEADERS = """
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <algorithm>
#include <functional>
#include <memory>
"""


def output(command):
    """The object file a compile command writes."""
    args = shlex.split(command)
    return args[args.index("-o") + 1] if "-o" in args else ""


def object_path(entry):
    """The object file a compile command's entry writes, as an absolute path."""
    return os.path.normpath(os.path.join(entry["directory"], output(entry["command"])))


def sanitized(command):
    """The compiler arguments without what only GCC knows: its warnings and its precompiled header."""
    args = shlex.split(command)
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg == "-include":
            skip = True  # the precompiled header's text: the sources include what they use
            continue
        if arg.startswith("-W") or arg.startswith("-fdiagnostics-color"):
            continue
        kept.append(arg)
    return kept + ["-w"]


def source_units(build):
    """The compile commands of the program's own sources (src/), as the build runs them: single
    sources, or the batches of a unity build. Qt's generated sources are left out."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        database = json.load(f)
    units = []
    for entry in database:
        target = os.path.relpath(os.path.join(entry["directory"], output(entry["command"])), build)
        if target.startswith("src" + os.sep) and "_autogen" not in target and "/qrc_" not in target:
            units.append(entry)
    return units


def precompiled_header_source(units):
    """The unit whose arguments compile the common headers: the first that reaches Qt Core."""
    return next((entry for entry in units if "-DQT_CORE_LIB" in sanitized(entry["command"])), None)


def precompiled_header(entry, scratch):
    """A clang precompiled header of the common Qt headers, compiled with the arguments of entry;
    None when it cannot be made (each unit is then parsed whole)."""
    if entry is None:
        return None
    header = os.path.join(scratch, "common.hxx")
    with open(header, "w") as f:
        f.write(COMMON_HEADERS)
    pch = os.path.join(scratch, "common.pch")
    flags, skip = [], False
    for arg in sanitized(entry["command"])[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg == "-MD" or arg == entry["file"] or arg.endswith((".cpp", ".cxx", ".c")):
            continue
        flags.append(arg)
    clang = os.environ.get("RTV_CLANG", "clang++")
    made = subprocess.run([clang] + flags + ["-x", "c++-header", header, "-o", pch],
                          cwd=entry["directory"], capture_output=True, text=True)
    return pch if made.returncode == 0 else None


def findings(answer, file):
    """The matches and errors of clang-query's answer (a finished process) on file. clang's
    errors come on the error stream, and a run that ends badly is an error whatever it said."""
    matches, errors, current = [], set(), None
    for line in answer.stdout.splitlines():
        if MATCH_START.match(line):
            current = {}
            matches.append(current)
            continue
        binding = BINDING.match(line)
        if binding and current is not None:
            current[binding.group(4)] = (os.path.realpath(binding.group(1)), int(binding.group(2)),
                                         int(binding.group(3)))
    for line in answer.stdout.splitlines() + answer.stderr.splitlines():
        error = ERROR.match(line)
        if error:
            errors.add(f"{error.group(1)}:{error.group(2)}: {error.group(4)}")
    if answer.returncode != 0:
        errors.add(f"{file}: clang-query ended with code {answer.returncode}")
    return matches, errors


def run(units, queries, workers=None, cache=None):
    """Runs the matchers of queries (clang-query commands, "let" and "match" lines) on every unit.
    Returns (matches, errors): each match a dict of binding name to (path, line, column), paths as
    the system resolves them; each error "path:line: message". With a cache (sourcecache.UnitCache),
    a unit whose inputs it knows is not parsed again but gives the matches kept for it (those in the
    source tree and the build folder), and each unit parsed without errors is kept."""
    clang_query = os.environ.get("RTV_CLANG_QUERY", "clang-query")
    query_text = "set output diag\nset bind-root false\n" + "\n".join(queries) + "\n"
    header_source = precompiled_header_source(units)
    setup = [query_text, COMMON_HEADERS, header_source["command"] if header_source else ""]
    keys = [cache.key(entry, object_path(entry), setup) if cache else None for entry in units]
    found = [cache.load(key) if key else None for key in keys]
    missing = [index for index, matches in enumerate(found) if matches is None]
    errors = set()
    if missing:
        with tempfile.TemporaryDirectory() as scratch:
            pch = precompiled_header(header_source, scratch)
            extra = ["-include-pch", pch, "-Xclang", "-fno-validate-pch"] if pch else []
            clean = [{"directory": units[i]["directory"], "file": units[i]["file"],
                      "arguments": sanitized(units[i]["command"]) + extra} for i in missing]
            with open(os.path.join(scratch, "compile_commands.json"), "w") as f:
                json.dump(clean, f)
            query = os.path.join(scratch, "query")
            with open(query, "w") as f:
                f.write(query_text)

            def ask(index):
                file = units[index]["file"]
                return findings(subprocess.run([clang_query, "-p", scratch, "-f", query, file],
                                               capture_output=True, text=True), file)

            # At most four at once: the machine may be shared.
            with ThreadPoolExecutor(max_workers=workers or min(4, os.cpu_count() or 2)) as pool:
                for index, (matches, unit_errors) in zip(missing, pool.map(ask, missing)):
                    found[index] = matches
                    errors |= unit_errors
                    if keys[index] and not unit_errors:
                        cache.store(keys[index], matches)
    if cache:
        cache.finish(len(units))
    # A header's matches come with every unit that includes it.
    unique = {tuple(sorted(m.items())): m for matches in found for m in matches}
    return list(unique.values()), errors


# The fewest words a marker's reason has.
REASON_WORDS = 3


def is_comment_only(text):
    return text.strip().startswith("//")


def markers(path, tag):
    """Each "// <tag>: <reason>" marker of a source: {line it excuses: reason}. A marker on a line of
    code excuses that line; one in the comment lines just above a line of code excuses that line,
    its reason going on in the comment lines below it."""
    pattern = re.compile(r"//\s*%s:(.*)$" % re.escape(tag))
    with open(path, encoding="utf-8", errors="replace") as source:
        lines = source.read().split("\n")
    found = {}
    for index, text in enumerate(lines):
        marker = pattern.search(text)
        # Not one inside a string: the quotes before it are open.
        if not marker or text[:marker.start()].count('"') % 2 == 1:
            continue
        reason = marker.group(1).strip()
        target = index
        if is_comment_only(text):
            target = index + 1
            while target < len(lines) and is_comment_only(lines[target]):
                if pattern.search(lines[target]):
                    break
                reason += " " + lines[target].strip().lstrip("/").strip()
                target += 1
        found[target + 1] = reason
    return found


def source_files(root):
    """The sources and headers of root's src/, relative to root."""
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in files:
            if name.endswith((".cpp", ".h", ".hpp", ".cc", ".cxx")):
                yield os.path.relpath(os.path.join(folder, name), root)


def judge_markers(uses, root, tag, allowed):
    """How the uses (path relative to root, line) outside the allowed files stand with the "<tag>:"
    markers at their call sites: (the uses no marker excuses, those whose marker gives no reason,
    (path, line) of each marker in src/ that excuses no use)."""
    excused = {path: markers(os.path.join(root, path), tag) for path in source_files(root) if path not in allowed}
    unmarked, unreasoned, used = [], [], set()
    for path, line in uses:
        if path in allowed:
            continue
        reason = excused.get(path, {}).get(line)
        if reason is None:
            unmarked.append((path, line))
            continue
        used.add((path, line))
        if len(reason.split()) < REASON_WORDS:
            unreasoned.append((path, line))
    stale = [(path, line) for path, lines in sorted(excused.items()) for line in sorted(lines)
             if (path, line) not in used]
    return unmarked, unreasoned, stale


def marker_report(uses, root, tag, allowed, refused, noun):
    """The report lines of a check whose uses outside the allowed files each need a "<tag>:"
    marker: uses maps (path, line) to (where, text), where being "in <function>, " or empty;
    refused says what an unmarked use is, noun what a marker excuses. The lines of the uses, and
    those of the markers that excuse none."""
    unmarked, unreasoned, stale = judge_markers(uses, root, tag, allowed)
    report = ["%s:%d: %s%s: %s" % (path, line, uses[path, line][0], refused, uses[path, line][1])
              for path, line in unmarked]
    report += ["%s:%d: %sthe %s marker gives no reason: %s" % (path, line, uses[path, line][0], tag,
                                                               uses[path, line][1])
               for path, line in unreasoned]
    stale = ["%s:%d: the %s marker excuses no %s" % (path, line, tag, noun) for path, line in stale]
    return report, stale


def evaluate_marked(errors, uses, root, tag, allowed, refused, noun, advice):
    """A marker check's report lines and whether it passed: uses maps (path, line) to (where,
    text) of every use found, the allowed files' own included; a check that finds none there, or
    that clang could not read every source for, cannot tell and fails."""
    if errors:
        return ["clang could not read these sources, so what they use is unknown:"] + sorted(errors), False
    if not any(path in allowed for path, _ in uses):
        return ["Nothing was found in %s: the check itself does not work." % ", ".join(allowed)], False
    report, stale = marker_report(uses, root, tag, allowed, refused, noun)
    if report:
        report.append(advice)
    return report + stale, not report and not stale


def check_main(description, default_root, queries, evaluate, passed_text):
    """The command line of a check: `<check> <build folder> [--root DIR]`; its exit code."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("build", help="the build folder (its compile_commands.json)")
    parser.add_argument("--root", default=default_root, help="the source tree the uses are reported in")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    units = source_units(build)
    if not units:
        sys.exit("No translation unit of src/ in the build's compile commands.")
    matches, errors = run(units, queries(), cache=sourcecache.UnitCache.from_environment(build, arguments.root))
    report, passed = evaluate(matches, errors, arguments.root)
    print("\n".join(report) if report else passed_text)
    return 0 if passed else 1
