#!/usr/bin/env python3
"""Lists every read of a network reply in the program's sources outside the reply cap.

A reply is read only through WzReplyCap::read (src/base/wzreplycap.cpp), which refuses what
passes the reply's cap: a reader of its own (reply->readAll()) would take a reply of any size
into memory. The check asks clang for the calls that read a QNetworkReply (readAll, read,
readLine, peek, getChar) and for the places that hand one on as a plain QIODevice, whose reader
would read it all the same, in every translation unit of src/ that includes QNetworkReply. It
fails, naming each place, when there is any outside the cap, and also when it cannot tell: a
file clang could not parse, or a cap whose own reads it did not find.

Run after a build: check-reply-readers.py <build folder>
(RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not on the PATH.)
scripts/check-sources.py runs it together with the file gate's check, on one parse of the sources.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcecache  # noqa: E402
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GATE = os.path.join("src", "base", "wzreplycap.cpp")
QUERIES = [
    'let reply cxxRecordDecl(isSameOrDerivedFrom("QNetworkReply"))',
    'match cxxMemberCallExpr(unless(isExpansionInSystemHeader()), callee(cxxMethodDecl(hasAnyName("readAll", "read", "readLine", "peek", "getChar"))), '
    'on(anyOf(hasType(pointsTo(reply)), hasType(reply)))).bind("read")',
    'match implicitCastExpr(unless(isExpansionInSystemHeader()), anyOf(hasCastKind("CK_DerivedToBase"), hasCastKind("CK_UncheckedDerivedToBase")), '
    'hasSourceExpression(hasType(pointsTo(reply))), hasType(pointsTo(cxxRecordDecl(hasName("::QIODevice")))), '
    'unless(hasParent(memberExpr())), unless(hasParent(callExpr(callee(functionDecl(hasAnyName("connect", '
    '"disconnect"))))))).bind("device")',
]


def units_with_replies(build):
    """The objects of src/ whose compilation read the QNetworkReply header, from ninja's records."""
    record = sourcecache.dependency_record(build)
    if record is None:
        sys.exit("The build's record of includes cannot be read: run the checks after a build.")
    return {target for target, (_, _, paths) in record.items()
            if any(path.endswith("/qnetworkreply.h") for path in paths)
            and os.path.relpath(target, build).startswith("src" + os.sep)}


def evaluate(matches, errors):
    """The check's report lines and whether it passed."""
    gate = os.path.join(SOURCES, GATE)
    places, gate_reads = set(), 0
    for match in matches:
        for binding in ("read", "device"):
            if binding not in match:
                continue
            path, line, column = match[binding]
            if path == gate:
                gate_reads += 1
            elif path.startswith(os.path.join(SOURCES, "src") + os.sep):
                kind = "reads a reply" if binding == "read" else "hands a reply on as a QIODevice"
                places.add(f"{os.path.relpath(path, SOURCES)}:{line}:{column}: {kind}")
    if errors:
        return ["clang could not read these sources, so their reads of replies are unknown:"] + sorted(errors), False
    if gate_reads == 0:
        return [f"No read of a reply was found in {GATE}: the check itself does not work."], False
    if places:
        return (["Network replies read outside WzReplyCap::read (src/base/wzreplycap.h), without a size cap:"]
                + sorted(places)), False
    return [], True


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    wanted = units_with_replies(build)
    units = [e for e in sourcequery.source_units(build)
             if sourcequery.object_path(e) in wanted]
    if not units:
        sys.exit("No translation unit of src/ includes QNetworkReply: the build's records are missing.")
    matches, errors = sourcequery.run(units, QUERIES, cache=sourcecache.UnitCache.from_environment(build, SOURCES))
    report, passed = evaluate(matches, errors)
    print("\n".join(report) if report else
          f"Every read of a network reply in {len(units)} translation units goes through WzReplyCap.")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
