#!/usr/bin/env python3
"""A first export reads each photograph once: its key and its decode come from the same bytes.

"rotavista -x" exports a project of a few photographs under strace, afresh and then once more over
what it wrote; the bytes each photograph gives to read calls are summed by path. Opening the project
reads the head of each photograph (its first bytes for its format, then its header for its size,
a buffer of 64 KB each); beyond that, afresh, each photograph gives its bytes once, for its key and
its tiles alike (the start photograph's preview on the page is made from the pixels its tiles were
cut from), and over its own output, whose record knows the photographs, no more than that. The
first photograph gives the output its picture size: the project reads it once more, head and all,
by its name, for that (and its thumbnail).

Usage: exportreads.py ROTAVISTA
"""

import collections
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

from stracedexport import export_environment, write_photograph, write_project

COUNT = 4
# What opening the project reads of each photograph's head; reading the first one's size reads its
# head twice more.
HEAD = 2 * 65536
READS = "read,pread64,readv,preadv,preadv2"
CALL = re.compile(r'^(?:read|pread64|readv|preadv|preadv2)\(\d+<([^>]*)>.*\) = (\d+)$')


def bytes_read(program, project, home, work):
    """The bytes each file gave to read calls during one export, by path."""
    traces = tempfile.mkdtemp(dir=work)
    environment = export_environment(home)
    # One trace per thread, so that no call is split between two lines.
    run = subprocess.run(["strace", "-ff", "-qq", "-y", "-e", "trace=" + READS, "-o", os.path.join(traces, "t"),
                          program, "-x", project], env=environment, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("the export of %s failed (%d): %s" % (project, run.returncode, run.stderr))
    read = collections.Counter()
    for trace in glob.glob(os.path.join(traces, "t.*")):
        with open(trace, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                found = CALL.match(line.rstrip("\n"))
                if found:
                    read[found.group(1)] += int(found.group(2))
    shutil.rmtree(traces)
    return read


def check(label, read, photographs):
    """Each photograph read at most once besides its head, the first twice; the faults found."""
    faults = []
    for path in photographs:
        size = os.path.getsize(path)
        allowed = 2 * size + 3 * HEAD if path == photographs[0] else size + HEAD
        print("%s: %s read %d bytes of %d" % (label, os.path.basename(path), read[path], size))
        if read[path] > allowed:
            faults.append("%s: %s was read %.2f times (%d bytes of %d)" %
                          (label, os.path.basename(path), read[path] / size, read[path], size))
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("strace") is None or shutil.which("cjpeg") is None:
        sys.exit("this test needs strace and cjpeg (scripts/install-deps.sh)")
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "project")
        os.makedirs(os.path.join(folder, "images"))
        photographs = []
        for i in range(COUNT):
            path = os.path.join(folder, "images", "img_%02d.jpg" % i)
            write_photograph(path, i, work)
            photographs.append(os.path.realpath(path))
        home = os.path.join(work, "home")
        os.makedirs(home)
        project = write_project(folder, COUNT, "reads")
        # Uncounted: the first start installs the program's built-in content.
        bytes_read(program, project, home, work)
        shutil.rmtree(os.path.join(folder, "output"))
        faults = check("afresh", bytes_read(program, project, home, work), photographs)
        faults += check("over its output", bytes_read(program, project, home, work), photographs)
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
