#!/usr/bin/env python3
"""Lists every read of a network reply in the program's sources outside the reply cap.

A reply is read only through WzReplyCap::read (src/base/wzreplycap.cpp), which refuses what
passes the reply's cap: a reader of its own (reply->readAll()) would take a reply of any size
into memory. The check asks clang for the calls that read a QNetworkReply (readAll, read,
readLine, peek, getChar) and for the places that hand one on as a plain QIODevice, whose reader
would read it all the same, in every translation unit of src/ that includes QNetworkReply. It
fails, naming each place, when there is any outside the cap, and also when it cannot tell: a
file clang could not parse, or a cap whose own reads it did not find.

Run after a build: check-reply-readers.py <build folder>
(RTV_CLANG_QUERY and RTV_NINJA name the programs when they are not on the PATH.)
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

GATE = os.path.join("src", "base", "wzreplycap.cpp")
QUERY = r"""
set output diag
let reply cxxRecordDecl(isSameOrDerivedFrom("QNetworkReply"))
match cxxMemberCallExpr(callee(cxxMethodDecl(hasAnyName("readAll", "read", "readLine", "peek", "getChar"))), on(anyOf(hasType(pointsTo(reply)), hasType(reply)))).bind("read")
match implicitCastExpr(anyOf(hasCastKind("CK_DerivedToBase"), hasCastKind("CK_UncheckedDerivedToBase")), hasSourceExpression(hasType(pointsTo(reply))), hasType(pointsTo(cxxRecordDecl(hasName("::QIODevice")))), unless(hasParent(memberExpr())), unless(hasParent(callExpr(callee(functionDecl(hasAnyName("connect", "disconnect"))))))).bind("device")
"""
MATCH = re.compile(r'^(/[^:]+):(\d+):(\d+): note: "(read|device)" binds here')
ERROR = re.compile(r"^(/[^:]+):(\d+):(\d+): (?:fatal )?error: (.*)")


def units_with_replies(build):
    """The objects of src/ whose compilation read the QNetworkReply header, from ninja's records."""
    ninja = os.environ.get("RTV_NINJA", "ninja")
    deps = subprocess.run([ninja, "-C", build, "-t", "deps"], check=True, capture_output=True, text=True).stdout
    units, current = set(), None
    for line in deps.splitlines():
        if line and not line.startswith(" "):
            current = line.split(":", 1)[0]
        elif current and line.strip().endswith("/qnetworkreply.h") and current.startswith("src/"):
            units.add(current)
    return units


def output(command):
    """The object file a compile command writes."""
    args = shlex.split(command)
    return args[args.index("-o") + 1] if "-o" in args else ""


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


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    with open(os.path.join(build, "compile_commands.json")) as f:
        database = json.load(f)
    wanted = units_with_replies(build)
    entries = [e for e in database if os.path.relpath(os.path.join(e["directory"], output(e["command"])), build) in wanted]
    if not entries:
        sys.exit("No translation unit of src/ includes QNetworkReply: the build's records are missing.")
    sources = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    clang_query = os.environ.get("RTV_CLANG_QUERY", "clang-query")
    gate = os.path.join(sources, GATE)

    with tempfile.TemporaryDirectory() as scratch:
        clean = [{"directory": e["directory"], "file": e["file"], "arguments": sanitized(e["command"])}
                 for e in entries]
        with open(os.path.join(scratch, "compile_commands.json"), "w") as f:
            json.dump(clean, f)
        query = os.path.join(scratch, "query")
        with open(query, "w") as f:
            f.write(QUERY)

        def ask(entry):
            return subprocess.run([clang_query, "-p", scratch, "-f", query, entry["file"]],
                                  capture_output=True, text=True).stdout

        # At most four at once: the machine may be shared.
        with ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 2)) as pool:
            answers = list(pool.map(ask, entries))

    places, errors, gate_reads = set(), set(), 0
    for answer in answers:
        for line in answer.splitlines():
            match = MATCH.match(line)
            if match:
                path = os.path.realpath(match.group(1))
                if path == gate:
                    gate_reads += 1
                else:
                    kind = "reads a reply" if match.group(4) == "read" else "hands a reply on as a QIODevice"
                    places.add(f"{os.path.relpath(path, sources)}:{match.group(2)}:{match.group(3)}: {kind}")
                continue
            error = ERROR.match(line)
            if error:
                errors.add(f"{os.path.relpath(error.group(1), sources)}:{error.group(2)}: {error.group(4)}")
    if errors:
        print("clang could not read these sources, so their reads of replies are unknown:")
        print("\n".join(sorted(errors)))
        return 1
    if gate_reads == 0:
        print(f"No read of a reply was found in {GATE}: the check itself does not work.")
        return 1
    if places:
        print("Network replies read outside WzReplyCap::read (src/base/wzreplycap.h), without a size cap:")
        print("\n".join(sorted(places)))
        return 1
    print(f"Every read of a network reply in {len(entries)} translation units goes through WzReplyCap.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
