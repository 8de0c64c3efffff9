#!/usr/bin/env python3
"""An export looks up each folder once a run, however many photographs and tiles it has.

"rotavista -x" exports a project of few photographs and one of many, from the same folders, under
strace, each once afresh and once over what it wrote; the calls that fail (a readlink of a name
that is no link) are counted by path. The count of the larger run must not be larger: a look-up that fails for each
photograph or tile shows as the difference.

Usage: exportlookups.py ROTAVISTA
"""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

from stracedexport import export_environment, write_photograph, write_project

FEW = 2
MANY = 8
# The calls that look a path up; those that fail are the ones counted.
LOOKUPS = "readlink,readlinkat"


def failed_lookups(program, project, home):
    log = project + ".strace"
    environment = export_environment(home)
    run = subprocess.run(["strace", "-f", "-qq", "-e", "trace=" + LOOKUPS, "-e", "status=failed", "-o", log,
                          program, "-x", project], env=environment, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("the export of %s failed (%d): %s" % (project, run.returncode, run.stderr))
    # Each call by the path it looked up, without the thread and the buffer's address.
    calls = collections.Counter()
    with open(log, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            found = re.search(r'\b(readlink|readlinkat)\((?:[^,]*, )?"([^"]*)"', line)
            if found:
                calls[found.group(2)] += 1
    return calls


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("strace") is None or shutil.which("cjpeg") is None:
        sys.exit("this test needs strace and cjpeg (scripts/install-deps.sh)")
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "project")
        os.makedirs(os.path.join(folder, "images"))
        for i in range(MANY):
            write_photograph(os.path.join(folder, "images", "img_%02d.jpg" % i), i, work)
        home = os.path.join(work, "home")
        os.makedirs(home)
        # Untimed and uncounted: the first start installs the program's built-in content.
        failed_lookups(program, write_project(folder, 1, "lookups"), home)
        # A first export, and one over it, which reads what the first one recorded.
        few = failed_lookups(program, write_project(folder, FEW, "lookups"), home)
        few += failed_lookups(program, os.path.join(folder, "lookups.rtvx"), home)
        many = failed_lookups(program, write_project(folder, MANY, "lookups"), home)
        many += failed_lookups(program, os.path.join(folder, "lookups.rtvx"), home)
        print("failed look-ups: %d photographs %d, %d photographs %d" % (FEW, sum(few.values()), MANY,
                                                                         sum(many.values())))
        more = many - few
        if more:
            print("looked up more often in the larger run:", file=sys.stderr)
            for path, count in more.most_common(40):
                print("  %d more: %s" % (count, path), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
