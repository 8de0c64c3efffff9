"""Keeps what clang-query found in each translation unit, so that a run of the source checks
parses only the units whose inputs changed since a run that parsed them.

An entry is keyed by a digest of everything its finding depends on: the unit's compile command,
the content of the unit and of every file it includes (from the build's record of includes), the
queries and what is parsed with them, which clang-query and clang parse (their files' places, sizes
and times), and the code that reads their answers. The source root and the build folder are taken out of the key and of the
paths an entry keeps, so that a clone in another folder finds the same entries. A unit whose
includes the build's record does not vouch for is parsed and not kept.

An entry carries its own key and the digest of what it holds, and is written whole to a temporary
file renamed into place: an entry cut short, changed, of another key or not ours is parsed again,
never trusted, since a finding wrongly empty would hide a use the checks must name.

The cache lives in $RTV_SOURCE_CHECK_CACHE, by default ${XDG_CACHE_HOME:-~/.cache}/rotavista/
source-checks beside ccache's folder, so that every build folder and clone shares it;
RTV_SOURCE_CHECK_CACHE=off parses every unit.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The head of an object file's record in `ninja -t deps`: its path, when, and whether it holds.
DEPS_HEAD = re.compile(r"^(\S.*): #deps \d+, deps mtime (\d+) \((VALID|STALE)\)$")
# What marks an entry as ours.
FORMAT = "rotavista source-check cache 1"
# A parse of this tree keeps some 560 entries of half a kilobyte, 2.3 MB on disk in blocks of 4 KB:
# 64 MB hold the findings of some twenty-five states of the tree (branches, builds with and without
# unity batches), and a folder of that size is listed and read quickly.
LIMIT_BYTES = 64 * 1024 * 1024
# Beyond the limit, the least recently used entries go until the cache is this much of it, so that
# the next runs do not sweep again at once.
SWEPT_TO = 0.8
# A temporary file this old belongs to a run that stopped while writing it.
STALE_TEMPORARY_SECONDS = 3600
TEMPORARY_PREFIX = ".tmp-"
# The code that turns clang-query's answers into findings: a change to it changes every key.
READERS = [os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
           for name in ("sourcequery.py", "sourcecache.py")]


def folder_from_environment():
    """The cache's folder, or None when the environment turns the cache off."""
    chosen = os.environ.get("RTV_SOURCE_CHECK_CACHE", "")
    if chosen == "off":
        return None
    if chosen:
        return os.path.abspath(chosen)
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "rotavista", "source-checks")


def digest(data):
    return hashlib.sha256(data).hexdigest()


class PlaceNames:
    """Writes the source root and the build folder in a path or a text as names of their own, and
    back: the same file has the same name in every clone."""

    NAMES = ("<root>", "<build>")

    def __init__(self, root, build):
        forms = {}
        for folder, name in zip((root, build), self.NAMES):
            for form in (os.path.abspath(folder), os.path.realpath(folder)):
                forms[form] = name
        self.real = dict(zip(self.NAMES, (os.path.realpath(root), os.path.realpath(build))))
        # The longest first: the build folder often lies in the root. A folder's name counts only
        # whole: /work/a names no part of /work/ab.
        ordered = sorted(forms, key=len, reverse=True)
        self.names = forms
        self.text_pattern = re.compile("(%s)(?![^/\"'\\s;:,=])" % "|".join(re.escape(f) for f in ordered))
        self.byte_pattern = re.compile(self.text_pattern.pattern.encode())
        self.folders = [form + os.sep for form in ordered]

    def of_text(self, text):
        return self.text_pattern.sub(lambda found: self.names[found.group(1)], text)

    def of_bytes(self, data):
        return self.byte_pattern.sub(lambda found: self.names[found.group(1).decode()].encode(), data)

    def is_inside(self, path):
        return any(path.startswith(folder) for folder in self.folders)

    def placed(self, named):
        """The path a name stands for in this tree (the real paths, as the checks expect)."""
        for name, real in self.real.items():
            if named == name or named.startswith(name + "/"):
                return real + named[len(name):]
        return named


def tool_versions():
    """What tells the programs that parse apart: each one's place, with links resolved, and its
    size and time of last change, as ccache tells compilers apart (asking each for its version
    would cost a start of each on every run)."""
    versions = []
    for program in (os.environ.get("RTV_CLANG_QUERY", "clang-query"), os.environ.get("RTV_CLANG", "clang++")):
        found = shutil.which(program)
        try:
            place = os.path.realpath(found or program)
            status = os.stat(place)
            versions.append("%s %d %d" % (place, status.st_size, status.st_mtime_ns))
        except OSError as error:
            versions.append("%s: %s" % (program, error.strerror))
    return versions


class UnitCache:
    """The findings of translation units, kept in a folder by the digest of their inputs."""

    def __init__(self, folder, root, build, record, say=print):
        self.folder = folder
        self.names = PlaceNames(root, build)
        self.record = record
        self.say = say
        self.common = digest("\0".join([FORMAT] + tool_versions() + [self._read(path).decode("utf-8", "replace")
                                                                      for path in READERS]).encode())
        self.file_digests = {}
        self.found = self.unknown = 0
        self.writable = True

    @classmethod
    def from_environment(cls, build, root, say=None):
        """The cache the environment names for the checks of build (its sources in root), or None
        when it is turned off or cannot be used: said in one line, and every unit is parsed."""
        say = say or (lambda line: print(line, file=sys.stderr))
        folder = folder_from_environment()
        if folder is None:
            return None
        try:
            os.makedirs(folder, exist_ok=True)
            probe, probe_path = tempfile.mkstemp(dir=folder, prefix=TEMPORARY_PREFIX)
            os.close(probe)
            os.remove(probe_path)
        except OSError as error:
            say("The source checks' cache %s cannot be written (%s): every unit is parsed." % (folder, error.strerror))
            return None
        record = include_record(build)
        if record is None:
            say("The build's record of includes in %s cannot be read: every unit is parsed." % build)
            return None
        return cls(folder, root, build, record, say)

    @staticmethod
    def _read(path):
        with open(path, "rb") as f:
            return f.read()

    def _file_digest(self, path):
        """The digest of a file's content, the root and build folder named as in every clone; None
        when it cannot be read."""
        if path not in self.file_digests:
            try:
                data = self._read(path)
            except OSError:
                self.file_digests[path] = None
                return None
            if self.names.is_inside(path):
                data = self.names.of_bytes(data)
            self.file_digests[path] = digest(data)
        return self.file_digests[path]

    def key(self, entry, target, setup):
        """The key of a unit (a compile command's entry, writing the object file target) parsed
        with setup (the texts that say how it is parsed); None when its includes are not known for
        certain, and it is then parsed and not kept."""
        includes = self.record.get(target)
        if includes is None:
            self.unknown += 1
            return None
        parts = [self.common] + [self.names.of_text(text) for text in setup]
        parts += [self.names.of_text(entry["directory"]), self.names.of_text(entry["file"]),
                  self.names.of_text(entry["command"])]
        for path in sorted(set(includes) | {os.path.normpath(entry["file"])}):
            content = self._file_digest(path)
            if content is None:
                self.unknown += 1
                return None
            parts.append("%s %s" % (self.names.of_text(path), content))
        return digest("\0".join(parts).encode())

    def _entry_path(self, key):
        return os.path.join(self.folder, key + ".json")

    def load(self, key):
        """The matches kept for key (as sourcequery.run gives them), or None: missing, cut short,
        changed, of another key or not ours."""
        path = self._entry_path(key)
        try:
            with open(path, encoding="utf-8") as f:
                kept = json.load(f)
        except (OSError, ValueError):
            return None
        if not isinstance(kept, dict) or kept.get("format") != FORMAT or kept.get("key") != key:
            return None
        matches = kept.get("matches")
        if not is_match_list(matches) or kept.get("digest") != digest(canonical(matches)):
            return None
        try:
            os.utime(path)  # used now: the last to go when the cache is swept
        except OSError:
            pass
        self.found += 1
        return [{name: (self.names.placed(place), line, column) for name, place, line, column in match}
                for match in matches]

    def store(self, key, matches):
        """Keeps the matches of a unit parsed whole (without errors) under key: those that bind
        something in the source tree or the build folder, the only ones a check looks at (the
        system's headers, matched again in every unit that includes them, would make an entry
        some thirty times larger)."""
        if not self.writable:
            return
        kept = [sorted([name, self.names.of_text(place), line, column] for name, (place, line, column) in match.items())
                for match in matches if any(self.names.is_inside(place) for place, _, _ in match.values())]
        text = json.dumps({"format": FORMAT, "key": key, "digest": digest(canonical(kept)), "matches": kept})
        temporary = None
        try:
            handle, temporary = tempfile.mkstemp(dir=self.folder, prefix=TEMPORARY_PREFIX)
            with os.fdopen(handle, "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(temporary, self._entry_path(key))
        except OSError as error:
            self.writable = False
            self.say("The source checks' cache %s cannot be written (%s): the rest is parsed and not kept."
                     % (self.folder, error.strerror))
            if temporary:
                remove_quietly(temporary)

    def finish(self, units):
        """Sweeps the cache down to its bound, and says how much of the run of units it served."""
        sweep(self.folder)
        self.say("Source checks: %d translation units from the cache in %s, %d parsed%s." % (
            self.found, self.folder, units - self.found,
            " (%d of them not kept: the build's record of includes does not vouch for them)" % self.unknown
            if self.unknown else ""))


def canonical(matches):
    return json.dumps(matches, separators=(",", ":")).encode()


def is_match_list(matches):
    """Whether matches is what an entry keeps: lists of [binding, path, line, column]."""
    return isinstance(matches, list) and all(
        isinstance(match, list) and all(
            isinstance(binding, list) and len(binding) == 4 and isinstance(binding[0], str)
            and isinstance(binding[1], str) and type(binding[2]) is int and type(binding[3]) is int
            for binding in match)
        for match in matches)


def remove_quietly(path):
    try:
        os.remove(path)
    except OSError:
        pass


def sweep(folder, limit=LIMIT_BYTES):
    """Removes temporary files left by runs that stopped and, beyond limit, the least recently used
    entries. Another run may remove the same files at once: what is gone already is passed over."""
    now, files, total = time.time(), [], 0
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        path = os.path.join(folder, name)
        try:
            status = os.stat(path)
        except OSError:
            continue
        if name.startswith(TEMPORARY_PREFIX):
            if now - status.st_mtime > STALE_TEMPORARY_SECONDS:
                remove_quietly(path)
            continue
        size = status.st_blocks * 512  # what the entry takes on disk
        files.append((status.st_mtime_ns, size, path))
        total += size
    if total <= limit:
        return
    for _, size, path in sorted(files):
        if total <= limit * SWEPT_TO:
            break
        remove_quietly(path)
        total -= size


def dependency_record(build):
    """What ninja recorded each object file of build to include: {object path: (whether ninja
    holds the record valid, the time it was made in nanoseconds, [paths])}, paths absolute; None
    when there is no record to read."""
    ninja = os.environ.get("RTV_NINJA", "ninja")
    try:
        listing = subprocess.run([ninja, "-C", build, "-t", "deps"], capture_output=True, text=True)
    except OSError:
        return None
    if listing.returncode != 0:
        return None
    record, paths = {}, None
    for line in listing.stdout.splitlines():
        head = DEPS_HEAD.match(line)
        if head:
            paths = []
            record[os.path.normpath(os.path.join(build, head.group(1)))] = (head.group(3) == "VALID",
                                                                            int(head.group(2)), paths)
        elif line.startswith(" ") and line.strip() and paths is not None:
            paths.append(os.path.normpath(os.path.join(build, line.strip())))
    return record


def include_record(build):
    """What the build's record (ninja's) says each object file included: {object path: [paths]},
    only for the objects whose record is no older than any file it names (an edit since the build
    may have added an include the record does not know). None when there is no record."""
    listing = dependency_record(build)
    if listing is None:
        return None
    times, known = {}, {}

    def changed_after(path, moment):
        if path not in times:
            try:
                times[path] = os.stat(path).st_mtime_ns
            except OSError:
                times[path] = None
        return times[path] is None or times[path] > moment

    for target, (valid, moment, paths) in listing.items():
        if valid and not any(changed_after(path, moment) for path in paths):
            known[target] = paths
    return known
