#!/usr/bin/env python3
"""Makes the demo project: photographs of a mug rendered with POV-Ray from mug.pov, a ".rtvx"
project over them with two hotspots, and one HTML5 output with the built-in skin.

The photographs are rendered once, in parallel on the cores it may use, into a cache folder, and copied
into the project folder (a copy, not a second name of the cached file: the project owns its
photographs, and an export names photographs with other names); a later run only writes the project
again."""
import argparse
import concurrent.futures
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, 'mug.pov')

# Camera of mug.pov, to place the hotspots on the photographs.
CAMERA_DISTANCE = 9.0
CAMERA_HEIGHT = 1.3
CAMERA_ANGLE = 35.0
MIN_TILT = 10.0
TILT_RANGE = 30.0

# Points on the mug (POV-Ray coordinates, before the mug turns) and what the hotspots say.
HOTSPOTS = [
    ('Handle', (1.80, 1.25, 0.0), 'The handle', 'Glazed like the rest of the mug.'),
    ('Dots', (0.0, 0.85, -1.20), 'Blue dots', 'They show where the front of the mug is.'),
]


def tilt(row, rows):
    return MIN_TILT + (TILT_RANGE * row / (rows - 1) if rows > 1 else 0.0)


def project_point(point, column, columns, row, rows, width, height):
    """Image position of a point of the mug, or None where the mug hides it."""
    pan = math.radians(-360.0 * column / columns)
    x, y, z = point
    # POV-Ray turns a point about y: x' = x cos a + z sin a, z' = -x sin a + z cos a
    xr = x * math.cos(pan) + z * math.sin(pan)
    zr = -x * math.sin(pan) + z * math.cos(pan)
    if zr > 0.35:  # on the far side
        return None
    t = math.radians(tilt(row, rows))
    cam = (0.0, CAMERA_DISTANCE * math.sin(t) + CAMERA_HEIGHT, -CAMERA_DISTANCE * math.cos(t))
    d = (xr - cam[0], y - cam[1], zr - cam[2])
    # camera axes: forward towards the look-at point (0, height, 0), up tilted with it
    fwd = (0.0, -math.sin(t), math.cos(t))
    up = (0.0, math.cos(t), math.sin(t))
    depth = sum(a * b for a, b in zip(d, fwd))
    sx = d[0] / depth
    sy = sum(a * b for a, b in zip(d, up)) / depth
    scale = (width / 2.0) / math.tan(math.radians(CAMERA_ANGLE / 2.0))
    return round(width / 2.0 + sx * scale), round(height / 2.0 - sy * scale)


def frame_name(column, row):
    return 'mug_r%d_c%02d.jpg' % (row, column)


# POV-Ray gives up before rendering anything when its own worker thread takes longer than its fixed
# startup limit of a few seconds to come up, which happens on a heavily loaded machine. Only that
# failure is met by starting it again; any other error ends the run.
POVRAY_STARTUP_TIMEOUT = b'Timed out waiting for worker thread startup'


def render_povray(arguments, cwd):
    for attempt in range(5):
        result = subprocess.run(['povray'] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=cwd)
        if result.returncode == 0:
            return
        if POVRAY_STARTUP_TIMEOUT not in result.stderr:
            break
        time.sleep(1 + attempt)
    raise subprocess.CalledProcessError(result.returncode, ['povray'] + arguments, stderr=result.stderr)


def render_frame(cache, column, columns, row, rows, width, height):
    target = os.path.join(cache, frame_name(column, row))
    if os.path.exists(target):
        return False
    with tempfile.TemporaryDirectory(dir=cache) as tmp:
        png = os.path.join(tmp, 'frame.png')
        render_povray(['-i' + SCENE, '-o' + png, '+W%d' % width, '+H%d' % height, '+A0.3', '+R2',
                       '-D', '-V', '+WT1', '+FN', 'Declare=Column=%d' % column, 'Declare=Columns=%d' % columns,
                       'Declare=Row=%d' % row, 'Declare=Rows=%d' % rows], tmp)
        jpg = os.path.join(tmp, 'frame.jpg')
        subprocess.run(['convert', png, '-quality', '92', jpg], check=True)
        os.replace(jpg, target)  # complete frames only: an interrupted run renders the rest later
    return True


def usable_cores():
    """The cores this process may run on (taskset, cgroup cpusets), not all the machine has."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def render_all(cache, columns, rows, width, height):
    os.makedirs(cache, exist_ok=True)
    jobs = [(c, r) for r in range(rows) for c in range(columns)]
    missing = [j for j in jobs if not os.path.exists(os.path.join(cache, frame_name(*j)))]
    if not missing:
        return
    cores = usable_cores()
    print('Rendering %d demo photographs at %dx%d on %d cores into %s' % (len(missing), width, height, cores, cache),
          flush=True)
    done = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=cores) as pool:
        futures = [pool.submit(render_frame, cache, c, columns, r, rows, width, height) for c, r in missing]
        for future in concurrent.futures.as_completed(futures):
            try:
                future.result()
            except subprocess.CalledProcessError as e:
                sys.exit('Rendering failed: %s\n%s' % (' '.join(e.cmd[:2]), (e.stderr or b'').decode(errors='replace')))
            done += 1
            if done % 12 == 0 or done == len(missing):
                print('  %d of %d' % (done, len(missing)), flush=True)


def copy_images(cache, images, columns, rows):
    os.makedirs(images, exist_ok=True)
    for r in range(rows):
        for c in range(columns):
            source = os.path.join(cache, frame_name(c, r))
            target = os.path.join(images, frame_name(c, r))
            if os.path.lexists(target):
                kept, cached = os.lstat(target), os.stat(source)
                if (kept.st_nlink == 1 and os.path.isfile(target) and not os.path.islink(target)
                        and kept.st_size == cached.st_size and kept.st_mtime_ns == cached.st_mtime_ns):
                    continue
                # Removed, never written through: an earlier run may have linked it to the cache.
                os.remove(target)
            shutil.copy2(source, target)


def project_xml(columns, rows, width, height):
    out = ['<?xml version="1.0" encoding="utf-8"?>', '<!-- Rotavista project file  -->',
           '<rotavistaconfig rev="20533" version="4.0beta">', ' <object>', '  <input>', '   <images>']
    for r in range(rows):
        for c in range(columns):
            out.append('    <image><orderid>%d,%d,0,0</orderid><filename>images/%s</filename></image>' % (c, r, frame_name(c, r)))
    out += ['   </images>', '   <columns>%d</columns>' % columns, '   <rows>%d</rows>' % rows,
            '   <states>1</states>', '   <animations>1</animations>', '  </input>',
            '  <userdata><title>Demo mug</title><description>A mug rendered with POV-Ray.</description></userdata>',
            '  <control/>', '  <output>', '   <htmlcss>',
            '    <filename>output/mug.xml</filename>',
            '    <skinfile>rotavista_controlbar</skinfile>',
            '    <windowwidth>800</windowwidth><windowheight>600</windowheight>',
            '    <html><filename>output/index.html</filename></html>',
            '   </htmlcss>', '  </output>', '  <basepath></basepath>', '  <hotspots>']
    for ident, point, title, description in HOTSPOTS:
        out.append('   <hotspot><id>%s</id><title>%s</title><description>%s</description>'
                   '<linktype>info</linktype><type>point</type>' % (ident, escape(title), escape(description)))
        for r in range(rows):
            for c in range(columns):
                pos = project_point(point, c, columns, r, rows, width, height)
                if pos:
                    out.append('    <pointitem><column>%d</column><row>%d</row><state>0</state>'
                               '<xpos>%d</xpos><ypos>%d</ypos></pointitem>' % (c, r, pos[0], pos[1]))
        out.append('   </hotspot>')
    out += ['  </hotspots>', '  <imageprocessing><crop/><levels/><sharpen/><masks/><transform/></imageprocessing>',
            ' </object>', '</rotavistaconfig>', '']
    return '\n'.join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--out', required=True, help='project folder; the project is <out>/mug.rtvx')
    parser.add_argument('--cache', help='folder of the rendered photographs (default: the user cache)')
    parser.add_argument('--columns', type=int, default=36)
    parser.add_argument('--rows', type=int, default=3)
    parser.add_argument('--size', default='1600x1200', help='width x height of the photographs')
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.lower().split('x'))
    if args.columns < 2 or args.rows < 1 or width < 16 or height < 16:
        sys.exit('make-demo: columns, rows or size out of range')
    cache_root = args.cache or os.path.join(os.environ.get('XDG_CACHE_HOME') or os.path.expanduser('~/.cache'),
                                            'rotavista', 'demo')
    cache = os.path.join(cache_root, '%dx%d_%dx%d' % (args.columns, args.rows, width, height))
    if not shutil.which('povray'):
        sys.exit('make-demo: POV-Ray is missing (Debian package "povray"; scripts/install-deps.sh installs it)')
    render_all(cache, args.columns, args.rows, width, height)
    copy_images(cache, os.path.join(args.out, 'images'), args.columns, args.rows)
    project = os.path.join(args.out, 'mug.rtvx')
    with open(project + '.tmp', 'w', encoding='utf-8') as f:
        f.write(project_xml(args.columns, args.rows, width, height))
    os.replace(project + '.tmp', project)
    print(project)


if __name__ == '__main__':
    main()
