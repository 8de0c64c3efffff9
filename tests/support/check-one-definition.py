#!/usr/bin/env python3
"""The tests of a folder share one program (rtv_test_program), so a name that two of them define in
their own sources is one name there: the linker keeps one inline function of the two (a member
defined in its class, an implicit destructor) without a word, and one test runs the other's code.
Lists every function with external linkage that the objects of two tests of one program define
where one of the definitions is declared in a test's own source (its .cpp or its .moc) rather
than in a header both include. Where each function is declared comes from the debug information
the build keeps (-g1 holds every function's declaration).

check-one-definition.py <build folder>: exit status 1, with the clashes named, when there is one.
"""
import collections
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys

# Qt's macros that declare the same specialisation in every source that uses them.
ALLOWED = re.compile(r'^_ZN\d*QMetaTypeId')


def readelf_lines(obj, what):
    """The lines of readelf's dump, read as it writes them: a caller may stop early."""
    process = subprocess.Popen(['readelf', '--wide', f'--debug-dump={what}', str(obj)], stdout=subprocess.PIPE,
                               text=True, bufsize=1 << 20)
    try:
        yield from process.stdout
    finally:
        process.stdout.close()
        process.kill()
        process.wait()


def file_table(obj):
    """The names of the files the object's debug information numbers, by number."""
    folders, files = {}, {}
    table = None
    # The tables come before the line program, which is most of the dump and is not read.
    for line in readelf_lines(obj, 'line'):
        if 'The Directory Table' in line:
            table = folders
        elif 'The File Name Table' in line:
            table = files
        elif 'Line Number Statements' in line or line.startswith(' Line Number'):
            break
        elif table is not None:
            # "0\t(udata)\t1\t(line_strp)\t(offset: 0x1ab): name": the forms in brackets left out
            fields = re.sub(r'\([^()]*\)', '', line).replace(':', ' ').split()
            if len(fields) >= 2 and fields[0].isdigit():
                if table is folders:
                    folders[int(fields[0])] = fields[-1]
                elif len(fields) >= 3 and fields[1].isdigit():
                    files[int(fields[0])] = f'{folders.get(int(fields[1]), "")}/{fields[-1]}'
    # A file named relative to the unit's folder (as ccache's base_dir writes the include paths) is
    # the same file as one named whole.
    unit_folder = folders.get(0, '')
    return {number: os.path.normpath(os.path.join(unit_folder, name)) for number, name in files.items()}


ENTRY = re.compile(r'^\s*<\d+><([0-9a-f]+)>: Abbrev Number: \d+ \((DW_TAG_\w+)\)')
REFERENCE = re.compile(r'<0x([0-9a-f]+)>')
NUMBER_AT_END = re.compile(r'(\d+)\s*$')
# Of the debug information, the functions' entries and the attributes read below: the rest (types,
# variables, the other attributes) is nearly all of it, and awk drops it faster than Python reads it.
SUBPROGRAMS = ('/Abbrev Number/ { keep = /DW_TAG_subprogram/; if (keep) print; next } '
               'keep && /DW_AT_(linkage_name|decl_file|abstract_origin|spec[a-z]*|low_pc)/')


def subprogram_lines(obj):
    dump = subprocess.Popen(['readelf', '--wide', '--debug-dump=info', str(obj)], stdout=subprocess.PIPE)
    kept = subprocess.run(['awk', SUBPROGRAMS], stdin=dump.stdout, capture_output=True, text=True, check=True)
    dump.stdout.close()
    if dump.wait() != 0:
        raise RuntimeError(f'readelf could not read {obj}')
    return kept.stdout.splitlines()


def declared_files(obj):
    """The file each function the object defines is declared in, by its linkage name."""
    dies = {}
    current = None
    for line in subprogram_lines(obj):
        entry = ENTRY.match(line)
        if entry:
            current = dies.setdefault(int(entry.group(1), 16), {'tag': entry.group(2)})
        elif current is None:
            continue
        elif 'DW_AT_linkage_name' in line:
            current['linkage'] = line.rsplit(None, 1)[-1]
        elif 'DW_AT_decl_file' in line:
            current['file'] = int(NUMBER_AT_END.search(line).group(1))
        elif 'DW_AT_abstract_origin' in line or 'DW_AT_specification' in line:
            current['origin'] = int(REFERENCE.search(line).group(1), 16)
        elif 'DW_AT_low_pc' in line:
            current['defined'] = True

    def inherited(die, key):
        seen = set()
        while die is not None and key not in die and id(die) not in seen:
            seen.add(id(die))
            die = dies.get(die.get('origin'))
        return die.get(key) if die else None

    files = file_table(obj)
    declared = {}
    for die in dies.values():
        if die['tag'] == 'DW_TAG_subprogram' and die.get('defined'):
            linkage, number = inherited(die, 'linkage'), inherited(die, 'file')
            if linkage and number is not None:
                declared[linkage] = files.get(number, '?')
    return declared


def external_functions(obj):
    listed = subprocess.run(['nm', '--defined-only', str(obj)], capture_output=True, text=True,
                            check=True).stdout
    return {m.group(1) for m in re.finditer(r'^[0-9a-f]+ [TW] (\S+)$', listed, re.M)}


def own_source(path):
    return re.search(r'/tst_\w+\.(cpp|moc)$', path) is not None


def definitions_of(obj):
    """The functions with external linkage the test's object defines, by the file each is declared in."""
    declared = declared_files(obj)
    found = {}
    for symbol in external_functions(obj):
        # A constructor's or destructor's other entry points share the declaration of one.
        source = declared.get(symbol) or declared.get(re.sub(r'([CD])[013]E', r'\g<1>2E', symbol))
        if source and not ALLOWED.match(symbol):
            found[symbol] = source
    return found


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    # A test of a folder's program is compiled through its entry; a program of its own is not.
    objects = sorted((build / 'tests').rglob('CMakeFiles/tst_*.dir/tst_*_entry.cpp.o'))
    # Processes: the parsing is Python's own work, which threads would take in turns.
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count()) as pool:
        found = dict(zip(objects, pool.map(definitions_of, objects)))
    programs = collections.defaultdict(list)
    for obj in objects:
        programs[obj.parent.parent.parent].append(obj)
    clashes = []
    for folder, members in programs.items():
        defined = collections.defaultdict(list)
        for obj in members:
            test = obj.parent.name.removesuffix('.dir')
            for symbol, source in found[obj].items():
                defined[symbol].append((test, source))
        for symbol, places in defined.items():
            if len(places) > 1 and (len({s for _, s in places}) > 1 or any(own_source(s) for _, s in places)):
                shown = subprocess.run(['c++filt', symbol], capture_output=True, text=True).stdout.strip()
                clashes.append(f'{folder.relative_to(build)}: {shown} is defined by '
                               + ', '.join(f'{test} ({pathlib.Path(source).name})' for test, source in places))
    for clash in clashes:
        print(clash)
    if clashes:
        print("Put each test's own classes and functions in an anonymous namespace, or give them names of "
              'their own, or move what they share into a header under tests/support.')
        return 1
    print(f'{len(objects)} tests in {len(programs)} programs: no function defined twice')
    return 0


if __name__ == '__main__':
    sys.exit(main())
