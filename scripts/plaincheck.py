"""The frame of the checks that read the sources as plain text (no build needed): the sources of a
folder, their code without comments and strings, the markers that excuse a use where it is
written, the report and the command line."""
import os
import re
import sys

SKIPPED = {"node_modules"}


def sources(root, folder, suffixes):
    """(path, text) of every file below root's folder whose name ends in one of suffixes, in order."""
    for parent, folders, files in os.walk(os.path.join(root, folder)):
        folders[:] = sorted(name for name in folders if name not in SKIPPED)
        for name in sorted(files):
            if name.endswith(suffixes):
                path = os.path.join(parent, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    yield path, source.read()


def is_script(path):
    return path.endswith((".js", ".mjs", ".cjs"))


def code_only(text, script=False):
    """The text with its comments and string and character literals blanked, lines kept in place:
    C++ (raw strings) or, with script, JavaScript (template literals)."""
    out = []
    at = 0
    size = len(text)
    quotes = "\"'`" if script else "\"'"
    while at < size:
        two = text[at:at + 2]
        if two == "//":
            end = text.find("\n", at)
            end = size if end < 0 else end
            out.append(" " * (end - at))
            at = end
        elif two == "/*":
            end = text.find("*/", at + 2)
            end = size if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[at:end]))
            at = end
        elif (not script and text[at] == "R" and text[at + 1:at + 2] == '"'
              and not (at and (text[at - 1].isalnum() or text[at - 1] == "_"))):
            open_paren = text.find("(", at)
            delimiter = text[at + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = size if end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[at:end]))
            at = end
        elif text[at] in quotes:
            quote = text[at]
            end = at + 1
            while end < size and text[end] != quote and (quote == "`" or text[end] != "\n"):
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, size)
            out.append(re.sub(r"[^\n]", " ", text[at:end]))
            at = end
        else:
            out.append(text[at])
            at += 1
    return "".join(out)


def marker_pattern(marker):
    return re.compile(r"//\s*" + marker + r":(.*)$", re.MULTILINE)


def excuse(lines, index, marked):
    """The marker's reason on the use's line or the comment lines right above it; None without one."""
    found = marked.search(lines[index])
    if found:
        return found.group(1).strip()
    above = index - 1
    while above >= 0 and lines[above].strip().startswith("//"):
        found = marked.search(lines[above])
        if found:
            return found.group(1).strip()
        above -= 1
    return None


def marked_report(root, path, lines, uses, marker, use_noun, marker_noun):
    """The report lines of one file: each use (the index of its line) that no marker excuses, named
    as use_noun; each marker without a reason, and each that excuses none (marker_noun: what it
    would excuse)."""
    marked = marker_pattern(marker)
    relative = os.path.relpath(path, root)
    report = []
    excused = set()
    for line in uses:
        reason = excuse(lines, line, marked)
        where = "%s:%d" % (relative, line + 1)
        if reason is None:
            report.append("%s: %s: %s" % (where, use_noun, lines[line].strip()))
        elif not reason:
            report.append("%s: the \"%s:\" marker gives no reason" % (where, marker))
        else:
            excused.add(line)
    for index, text_line in enumerate(lines):
        if not marked.search(text_line):
            continue
        below = index
        while below < len(lines) and lines[below].strip().startswith("//"):
            below += 1
        if index not in excused and below not in excused:
            report.append("%s:%d: a \"%s:\" marker that excuses no %s" % (relative, index + 1, marker, marker_noun))
    return report


def evaluated(report, advice):
    """The check's report lines, advice after any finding, and whether it passed."""
    if report:
        report = report + [advice]
    return report, not report


def main(doc, default_root, evaluate, passed_text):
    """The command line of a check: `<check> [--root FOLDER]`; its exit code."""
    root = default_root
    if len(sys.argv) == 3 and sys.argv[1] == "--root":
        root = os.path.abspath(sys.argv[2])
    elif len(sys.argv) != 1:
        sys.exit(doc)
    report, ok = evaluate(root)
    print("\n".join(report) if report else passed_text)
    return 0 if ok else 1
