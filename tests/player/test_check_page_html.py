#!/usr/bin/env python3
"""The page HTML check names every way a text can enter a page as HTML, or run as script, in the code
our pages run:
each form below, planted into a copy of the sources, makes it fail and name the place; the copy as
it is, and the template engine's own calls, pass.

    test_check_page_html.py <check-page-html.py> <source folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile

FOLDERS = ["resources/player/src", "resources/templates", "resources/pdfviewer", "resources/webserver",
           "resources/viewer3d", "src/skin/script"]

# (file, text appended, whether the check must fail)
PLANTED = [
    ("resources/player/src/hotspots.js", "\tfunction f(el, t) { el.innerHTML = t; }\n", True),
    ("resources/player/src/members.js", "\tfunction f(el, t) { el.outerHTML = t; }\n", True),
    ("resources/player/src/view.js", "\tfunction f(el, t) { el.insertAdjacentHTML('beforeend', t); }\n", True),
    ("resources/player/src/media.js", "\tfunction f(t) { document.write(t); }\n", True),
    ("resources/player/src/input.js", "\tfunction f(t) { document . writeln(t); }\n", True),
    ("resources/player/src/levels.js", "\tfunction f(f, t) { f.srcdoc = t; }\n", True),
    ("resources/player/src/drawing.js", "\tfunction f(r, t) { return r.createContextualFragment(t); }\n", True),
    ("resources/pdfviewer/viewer.mjs", "export function f(el, t) { el.innerHTML = t; }\n", True),
    ("resources/webserver/websocket_inject.js", "function f(el, t) { el['innerHTML'] = t; }\n", True),
    ("src/skin/script/writers/jsskinelementtext.cpp",
     'static const char *planted = "els.innerHTML=hs;";\n', True),
    ("src/skin/script/javascriptskinplaceholders.cpp",
     'static const QString planted = QStringLiteral(R"js(\n    this.wzTextDiv.insertAdjacentHTML(\'afterbegin\', hs);\n)js");\n',
     True),
    ("src/skin/script/javascriptskin.cpp", 'static const char *planted = "el" ".outerHTML=" "t";\n', True),
    ("resources/templates/html5/normal.wzt", "<script>document.body.innerHTML = location.hash;</script>\n", True),
    ("resources/templates/html5/wzpkg.wzt", "<?wzs document.writeln('<script>document.write(location.hash)</script>'); ?>\n",
     True),
    # what runs a text as script, or names the property it sets by a text put together
    ("resources/player/src/hotspots.js", "\tfunction f(el, t) { el.setAttribute('onclick', t); }\n", True),
    ("resources/player/src/members.js", "\tfunction f(el, t) { el.setAttribute(\"onerror\", t); }\n", True),
    ("resources/player/src/view.js", "\tfunction f(t) { return eval(t); }\n", True),
    ("resources/player/src/media.js", "\tfunction f(t) { return new Function(t); }\n", True),
    ("resources/player/src/input.js", "\tfunction f(t) { return Function('return ' + t)(); }\n", True),
    ("resources/player/src/levels.js", "\tfunction f(t) { setTimeout(\"go(\" + t + \")\", 10); }\n", True),
    ("resources/player/src/drawing.js", "\tfunction f(t) { setInterval('tick()', 10); }\n", True),
    ("resources/player/src/hotspots.js", "\tfunction f(a, t) { a.href = 'javascript:' + t; }\n", True),
    ("resources/player/src/members.js", "\tfunction f(a, t) { a.setAttribute('href', 'javascript:' + t); }\n", True),
    ("resources/player/src/view.js", "\tfunction f(el, t) { el['inner' + 'HTML'] = t; }\n", True),
    ("resources/player/src/media.js", "\tfunction f(el, n, t) { el['on' + n] = t; }\n", True),
    ("resources/player/src/input.js",
     "\tfunction f(t) { return new DOMParser().parseFromString(t, 'text/html'); }\n", True),
    ("resources/player/src/levels.js", "\tfunction f(el, t) { el.setHTMLUnsafe(t); }\n", True),
    ("resources/player/src/drawing.js", "\tfunction f(d) { return document.importNode(d.body, true); }\n", True),
    ("src/skin/script/writers/jsskinelementtext.cpp",
     'static const char *planted = "els.setAttribute(\'onload\',hs);";\n', True),
    ("src/skin/script/javascriptskin.cpp", 'static const char *planted = "setTimeout(hs,10);eval(hs);";\n', True),
    # what only reads or sets a text, and words in comments, are not
    ("resources/player/src/hotspots.js", "\tfunction f(t) { return new DOMParser().parseFromString(t, 'text/xml'); }\n",
     False),
    ("resources/player/src/members.js", "\tfunction f(g) { setTimeout(g, 10); }\n", False),
    ("resources/player/src/view.js", "\tfunction f(el, t) { el.setAttribute('title', t); }\n", False),
    ("resources/player/src/media.js", "\t/* no eval(text) and no javascript: addresses here */\n", False),
    ("resources/player/src/input.js", "\tfunction f(m, id) { return m['tile' + id]; }\n", False),
    # the template engine's own writing, and words in comments, are not the page's
    ("resources/templates/html5/normal.wzt", "<?wzs document.write(\"<p>\" + document.encode(title) + \"</p>\"); ?>\n",
     False),
    ("src/skin/script/javascriptskin.cpp", "// once set with innerHTML, now through the sanitiser\n", False),
    ("resources/player/src/markup.js", "\tfunction f(el, t) { el.textContent = t; }\n", False),
]


SINK_WORDS = ["innerHTML", "outerHTML", "insertAdjacentHTML", "srcdoc", "createContextualFragment", "write",
              "setAttribute", "eval", "Function", "setTimeout", "setInterval", "javascript", "['", "DOMParser",
              "setHTMLUnsafe", "importNode"]


def copy_sources(source, target):
    for folder in FOLDERS:
        shutil.copytree(os.path.join(source, folder), os.path.join(target, folder),
                        ignore=shutil.ignore_patterns("node_modules"))


def run(check, root):
    done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    check, source = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        copy_sources(source, root)
        code, output = run(check, root)
        if code != 0:
            failures.append("the sources as they are fail:\n" + output)
        for relative, planted, fails in PLANTED:
            path = os.path.join(root, relative)
            with open(path, encoding="utf-8") as original:
                kept = original.read()
            with open(path, "a", encoding="utf-8") as target:
                target.write(planted)
            code, output = run(check, root)
            # the place named is the planted line
            sink_line = kept.count("\n") + 1 + next(i for i, line in enumerate(planted.split("\n"))
                                                    if not fails or any(w in line for w in SINK_WORDS))
            if fails and (code != 1 or "%s:%d:" % (relative, sink_line) not in output):
                failures.append("%s: %r is not named at line %d (exit %d):\n%s" % (relative, planted, sink_line, code,
                                                                                  output))
            if not fails and code != 0:
                failures.append("%s: %r is named, and is no way into a page:\n%s" % (relative, planted, output))
            with open(path, "w", encoding="utf-8") as target:
                target.write(kept)
    if failures:
        print("\n\n".join(failures))
        return 1
    print("Each planted way into a page is named at its line; the sources and the rest pass.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
