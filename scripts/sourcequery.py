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


# A precompiled header takes about as long to make as one unit's parse and saves most of each
# further one: made only for this many units to parse or more.
PRECOMPILE_FROM_UNITS = 3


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
            pch = precompiled_header(header_source, scratch) if len(missing) >= PRECOMPILE_FROM_UNITS else None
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
# Every check's marker: one ends the reason of another written above it.
MARKER_TAGS = ("file-gate", "Bounded", "rich-text", "Cap")
ANY_MARKER = re.compile(r"//\s*(?:%s):" % "|".join(re.escape(tag) for tag in MARKER_TAGS))


def is_comment_only(text):
    return text.strip().startswith("//")


def source_lines(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read().split("\n")


def markers(path, tag):
    """Each "// <tag>: <reason>" marker of a source: {line of code it excuses a call on: [reasons]}.
    A marker on a line of code excuses one call on that line; each of the markers in the comment
    lines just above a line of code excuses one call on that line, its reason going on in the
    comment lines below it up to the next marker."""
    pattern = re.compile(r"//\s*%s:(.*)$" % re.escape(tag))
    lines = source_lines(path)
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
                if not ANY_MARKER.search(lines[target]):
                    reason += " " + lines[target].strip().lstrip("/").strip()
                    reason = reason.strip()
                target += 1
        found.setdefault(target + 1, []).append(reason)
    return found


def source_files(root):
    """The sources and headers of root's src/, relative to root."""
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in files:
            if name.endswith((".cpp", ".h", ".hpp", ".cc", ".cxx")):
                yield os.path.relpath(os.path.join(folder, name), root)


def judge_markers(uses, root, tag, allowed):
    """How the uses outside the allowed files stand with the "<tag>:" markers at their call sites:
    uses maps (path relative to root, line) to the number of calls on that line. Returns (the lines
    whose calls outnumber their markers, with both counts; the lines whose markers give no reason;
    the lines whose markers outnumber their calls, with both counts)."""
    excused = {path: markers(os.path.join(root, path), tag) for path in source_files(root) if path not in allowed}
    unmarked, unreasoned, stale = [], [], []
    for (path, line), calls in sorted(uses.items()):
        if path in allowed:
            continue
        reasons = excused.get(path, {}).get(line, [])
        if calls > len(reasons):
            unmarked.append((path, line, calls, len(reasons)))
        if any(len(reason.split()) < REASON_WORDS for reason in reasons):
            unreasoned.append((path, line))
    for path, lines in sorted(excused.items()):
        for line, reasons in sorted(lines.items()):
            calls = uses.get((path, line), 0)
            if len(reasons) > calls:
                stale.append((path, line, calls, len(reasons)))
    return unmarked, unreasoned, stale


def marker_report(uses, root, tag, allowed, refused, noun):
    """The report lines of a check whose uses outside the allowed files each need a "<tag>:"
    marker: uses maps (path, line) to [(where, text)], one a call, where being "in <function>, "
    or empty; refused says what an unmarked call is, noun what a marker excuses. The lines of the
    calls, and those of the markers that excuse none."""
    counts = {place: len(calls) for place, calls in uses.items()}
    unmarked, unreasoned, stale = judge_markers(counts, root, tag, allowed)
    report = []
    for path, line, calls, marked in unmarked:
        where, text = uses[path, line][0]
        if marked:
            report.append("%s:%d: %s%d calls on this line and %s: %s\n    One marker excuses one call: put each "
                          "call on a line of its own with its marker, or write one \"// %s: <reason>\" line "
                          "above the line for each call." % (path, line, where, calls, counted(marked, tag), text, tag))
        else:
            report.append("%s:%d: %s%s: %s" % (path, line, where, refused, text))
    report += ["%s:%d: %sthe %s marker gives no reason: %s\n    Say in at least %d words why this call needs no "
               "check." % (path, line, uses[path, line][0][0], tag, uses[path, line][0][1], REASON_WORDS)
               for path, line in unreasoned]
    stale = [("%s:%d: %s%d call%s on this line and %s: remove the markers beyond one a call"
              % (path, line, uses[path, line][0][0], calls, "" if calls == 1 else "s", counted(marked, tag)))
             if calls else
             ("%s:%d: the %s marker excuses no %s: remove it, or move it onto the line where the call it excuses "
              "begins" % (path, line, tag, noun))
             for path, line, calls, marked in stale]
    return report, stale


def counted(markers, tag):
    return "%d %s marker%s" % (markers, tag, "" if markers == 1 else "s")


def evaluate_marked(errors, uses, root, tag, allowed, refused, noun, instead):
    """A marker check's report lines and whether it passed: uses maps (path, line) to [(where,
    text)] of every call found, one a call, the allowed files' own included; instead says what to
    call in place of an unmarked use. A check that finds none in the allowed files, or that clang
    could not read every source for, cannot tell and fails."""
    if errors:
        return ["clang could not read these sources, so what they use is unknown:"] + sorted(errors), False
    if not any(path in allowed for path, _ in uses):
        return ["Nothing was found in %s: the check itself does not work." % ", ".join(allowed)], False
    report, stale = marker_report(uses, root, tag, allowed, refused, noun)
    if report:
        report.append("%s A %s that must do without them says why where it is written, one marker a call: a "
                      "comment \"// %s: <reason>\" on the line where the call begins, or in the comment lines "
                      "just above it." % (instead, noun, tag))
    return report + stale, not report and not stale


def names(items):
    """Names as the arguments of a matcher's hasAnyName."""
    return ", ".join('"%s"' % item for item in items)


def marker_evaluation(binding, tag, allowed, refused, noun, instead, skip_resources=False):
    """The evaluate(matches, errors, root) of a marker check whose queries bind each use as binding
    and its function as binding + "fn" (use_queries): its report lines and whether it passed."""
    def evaluate(matches, errors, root):
        return evaluate_marked(errors, marked_uses(matches, root, binding, binding + "fn", skip_resources), root,
                               tag, allowed, refused, noun, instead)
    evaluate.__doc__ = "The check's report lines and whether it passed."
    return evaluate


def use_queries(binding, function_binding, use):
    """The clang-query commands that bind each outermost use as binding and the function it is
    written in as function_binding: use is a statement matcher. A use inside the arguments of
    another is part of that call (a path made for it, a format given to it), and is named alone
    only inside a lambda handed to it."""
    return [
        "let %s hasAncestor(functionDecl(unless(cxxMethodDecl(ofClass(cxxRecordDecl(isLambda()))))).bind(\"%s\"))"
        % (function_binding, function_binding),
        "let %suse %s" % (binding, use),
        # What the system's headers hold is never the program's: passed over first, at once.
        "match stmt(unless(isExpansionInSystemHeader()), %suse, anyOf(unless(hasAncestor(stmt(%suse))), "
        "hasAncestor(lambdaExpr(hasAncestor(stmt(%suse))))), optionally(%s)).bind(\"%s\")"
        % (binding, binding, binding, function_binding, binding),
    ]


def function_name(path, line, column):
    """The qualified name of the function whose declaration starts there, as its source writes it:
    "WzXmlCommon::copyFile", "(anonymous)::readRecordFile" stays "readRecordFile"."""
    text = "\n".join(source_lines(path))
    lines = text.split("\n")
    start = sum(len(x) + 1 for x in lines[:line - 1]) + column - 1
    depth = 0
    for index in range(start, len(text)):
        c = text[index]
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == "(" and depth == 0:
            head = text[start:index]
            found = re.search(r"((?:[A-Za-z_]\w*\s*::\s*)*(?:~?[A-Za-z_]\w*|operator\s*\S+?))\s*$", head)
            return re.sub(r"\s+", "", found.group(1)) if found else head.strip()
    return "?"


RESOURCE = re.compile(r'^\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString)?\s*\(?\s*":/')


def code_characters(text, start=0):
    """Each (index, character, bracket depth before it) of text from start that lies outside a
    string literal: the quotes and what they hold are passed over."""
    depth, quoted = 0, False
    for index in range(start, len(text)):
        c = text[index]
        if c == '"' and text[index - 1:index] != "\\":
            quoted = not quoted
        elif not quoted:
            yield index, c, depth
            depth += 1 if c in "([{" else -1 if c in ")]}" else 0


def first_argument(text):
    """The first argument of the call whose "(" comes first in text, as written; None when it does
    not close."""
    opened = text.find("(")
    if opened < 0:
        return None
    for index, c, depth in code_characters(text, opened):
        if (c in ")]}" and depth == 1) or (c == "," and depth == 1):
            return text[opened + 1:index]
    return None


def branches(expression):
    """The values an expression may take, as written: both sides of a choice (cond ? a : b), the
    condition left out; else the expression itself. Only what is outside strings and brackets counts."""
    question, parts, start = -1, [], 0
    for index, c, depth in code_characters(expression):
        if depth != 0:
            continue
        if c == "?" and question < 0:
            question = start = index + 1
        elif c == ":" and question >= 0 and expression[index - 1:index] != ":" \
                and expression[index + 1:index + 2] != ":":
            parts.append(expression[start:index])
            start = index + 1
    return parts + [expression[start:]] if question >= 0 else [expression]


def is_resource(lines, line, column):
    """Whether the call at line and column of a source's lines names a built-in resource: its first
    argument begins with a string that starts with ":/" (each branch of a choice between two does),
    which no document can change."""
    argument = first_argument("\n".join(lines[line - 1:line + 4])[column - 1:])
    if argument is None:
        return False
    return all(RESOURCE.match(branch) for branch in branches(argument))


def marked_uses(matches, root, binding, function_binding, skip_resources=False):
    """The calls a marker check found in root's src/: {(path relative to root, line): [(where,
    text)]}, one entry a call (its line and column), where naming the function it is written in.
    With skip_resources, a call that names a built-in resource is none."""
    src = os.path.join(os.path.realpath(root), "src") + os.sep
    texts, calls = {}, {}
    for match in matches:
        if binding not in match:
            continue
        path, line, column = match[binding]
        if not path.startswith(src):
            continue
        if path not in texts:
            texts[path] = source_lines(path)
        lines = texts[path]
        if skip_resources and is_resource(lines, line, column):
            continue
        function = function_name(*match[function_binding]) if function_binding in match else "(file scope)"
        text = lines[line - 1].strip() if line <= len(lines) else ""
        calls[os.path.relpath(path, root), line, column] = ("in %s, " % function, text)
    uses = {}
    for (path, line, _), call in sorted(calls.items()):
        uses.setdefault((path, line), []).append(call)
    return uses


def check_main(doc, default_root, queries, evaluate, passed_text):
    """The command line of a check, described by the first paragraph of doc: `<check> <build folder>
    [--root DIR]`; its exit code."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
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
