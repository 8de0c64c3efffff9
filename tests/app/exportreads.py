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

COUNT = 4
# What opening the project reads of each photograph's head; reading the first one's size reads its
# head twice more.
HEAD = 2 * 65536
READS = "read,pread64,readv,preadv,preadv2"
CALL = re.compile(r'^(?:read|pread64|readv|preadv|preadv2)\(\d+<([^>]*)>.*\) = (\d+)$')


def write_photograph(path, index, work):
    """A 900 x 700 JPEG of its own pattern, made with cjpeg from a PPM."""
    width, height = 900, 700
    rows = bytearray()
    for y in range(height):
        row = bytearray(width * 3)
        row[0::3] = bytes((x * 7 + index * 41 + y) % 256 for x in range(width))
        row[1::3] = bytes(((y * 5) % 256,)) * width
        row[2::3] = bytes((x ^ y) % 256 for x in range(width))
        rows += row
    ppm = os.path.join(work, "photograph.ppm")
    with open(ppm, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(rows))
    subprocess.run(["cjpeg", "-quality", "92", "-outfile", path, ppm], check=True)


def write_project(folder, count):
    images = "".join(
        "<image><orderid>%d,0,0,0</orderid><filename>images/img_%02d.jpg</filename></image>\n" % (i, i)
        for i in range(count))
    text = ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<rotavistaconfig rev="20533" version="4.0beta"><object><input><images>\n%s</images>'
            "<columns>%d</columns><rows>1</rows><states>1</states><animations>1</animations></input>"
            "<userdata><title>Reads</title></userdata><control/><output><htmlcss>"
            "<filename>output/object.xml</filename><skinfile>rotavista_controlbar</skinfile>"
            "<leveltilesize>510</leveltilesize><leveltileoverlap>1</leveltileoverlap>"
            "<quality>90</quality><html><filename>output/index.html</filename></html>"
            "</htmlcss></output><imageprocessing><crop/><levels/><sharpen/><masks/><transform/>"
            "</imageprocessing></object></rotavistaconfig>\n") % (images, count)
    path = os.path.join(folder, "reads.rtvx")
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    return path


def bytes_read(program, project, home, work):
    """The bytes each file gave to read calls during one export, by path."""
    traces = tempfile.mkdtemp(dir=work)
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                       QT_QPA_PLATFORM="offscreen")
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
        project = write_project(folder, COUNT)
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
