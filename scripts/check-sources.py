#!/usr/bin/env python3
"""Runs the checks that ask clang about the program's sources on one parse of them: every read of
a network reply goes through the reply cap (check-reply-readers.py), every call that reaches a
file by its path or runs code by a name goes through the file gate or says at its call site why not
(check-file-gate.py), every decoder is called from the bounded readers or says why not
(check-bounded-readers.py), every reader's bound is taken from the readers' table (check-reader-caps.py),
every text is shown as written unless its module marks it
(check-rich-text.py), every job of a worker thread hands back its failure as a reason, never as
an exception where its result is taken (check-worker-failures.py, a plain reading of the sources),
every address leaves for another program through openOnDesktop (check-browser-roads.py), and no test
waits for a fixed time (check-fixed-waits.py, a plain reading of tests/). One parse of
every translation unit of src/ serves them all, so that each
further check costs next to nothing.

    check-sources.py <build folder>

(RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not on the PATH.) What
clang found in each unit is kept by the content of everything the unit read (scripts/sourcecache.py),
so that a run parses only the units whose inputs changed: RTV_SOURCE_CHECK_CACHE names the cache's
folder, or is "off" to parse every unit.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sourcecache  # noqa: E402
import sourcequery  # noqa: E402


def load(name):
    spec = importlib.util.spec_from_file_location(name.replace("-", "_"), os.path.join(HERE, name + ".py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    replies = load("check-reply-readers")
    gate = load("check-file-gate")
    decoders = load("check-bounded-readers")
    caps = load("check-reader-caps")
    texts = load("check-rich-text")
    workers = load("check-worker-failures")
    roads = load("check-browser-roads")
    waits = load("check-fixed-waits")
    build = os.path.abspath(sys.argv[1])
    units = sourcequery.source_units(build)
    if not units:
        sys.exit("No translation unit of src/ in the build's compile commands.")
    matches, errors = sourcequery.run(units, replies.QUERIES + gate.queries() + decoders.queries() + caps.queries()
                                      + texts.queries()
                                      + roads.queries(),
                                      cache=sourcecache.UnitCache.from_environment(build, os.path.dirname(HERE)))
    passed = True
    for report, ok in (replies.evaluate(matches, errors),
                       gate.evaluate(matches, errors, gate.SOURCES),
                       decoders.evaluate(matches, errors, decoders.SOURCES),
                       caps.evaluate(matches, errors, caps.SOURCES),
                       texts.evaluate(matches, errors, texts.SOURCES),
                       workers.evaluate(workers.SOURCES),
                       roads.evaluate(matches, errors, roads.SOURCES),
                       waits.evaluate(waits.SOURCES)):
        if report:
            print("\n".join(report))
        passed = passed and ok
    if passed:
        print("%d translation units: every reply is read through the cap, every file by path through the gate or "
              "excused where it is called, every decoder in the bounded readers or excused, every reader's bound from the readers' table, every text plain or through its module, every worker's job "
              "caught, every address through openOnDesktop; no test waits for a fixed time." % len(units))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
