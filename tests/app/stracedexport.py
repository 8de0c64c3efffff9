"""What the tests that watch "rotavista -x" under strace share: photographs, a project of them and
the environment of one export."""

import os
import shutil
import subprocess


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


def write_project(folder, count, name):
    """The project NAME.rtvx in folder of its first count photographs, images/img_NN.jpg, with no
    output yet: every run looks up the same paths."""
    images = "".join(
        "<image><orderid>%d,0,0,0</orderid><filename>images/img_%02d.jpg</filename></image>\n" % (i, i)
        for i in range(count))
    text = ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<rotavistaconfig rev="20533" version="4.0beta"><object><input><images>\n%s</images>'
            "<columns>%d</columns><rows>1</rows><states>1</states><animations>1</animations></input>"
            "<userdata><title>%s</title></userdata><control/><output><htmlcss>"
            "<filename>output/object.xml</filename><skinfile>rotavista_controlbar</skinfile>"
            "<leveltilesize>510</leveltilesize><leveltileoverlap>1</leveltileoverlap>"
            "<quality>90</quality><html><filename>output/index.html</filename></html>"
            "</htmlcss></output><imageprocessing><crop/><levels/><sharpen/><masks/><transform/>"
            "</imageprocessing></object></rotavistaconfig>\n") % (images, count, name.title())
    shutil.rmtree(os.path.join(folder, "output"), ignore_errors=True)
    path = os.path.join(folder, name + ".rtvx")
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    return path


def export_environment(home):
    """The environment of an export whose settings and caches are home's."""
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                QT_QPA_PLATFORM="offscreen")
