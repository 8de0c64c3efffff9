#!/usr/bin/env python3
"""Lists every bound of a reader in src/ set outside the readers' table.

What a reader of bytes from outside may take (its bytes, depth, items, pixels, time) is set in one
table, ReaderKinds[] (src/base/wzreaderkinds.h, with the XML limits of src/base/wzxmllimits.h),
which the property test of received bytes draws its places from: a cap set beside the table is a
reader that test never sees. The readers that take bytes whole (base/wzcappedread.h,
base/wzreplycap.h) take a kind's bounds, never a number, so a cap can only come from bounds; this
check asks clang for each use, however it is written, of

- bounds of a reader (WzByteBounds, WzPictureBounds, WzJsonBounds, WzXmlLimits) made anywhere
  but the table's headers: given values, or made empty to be filled in (a copy of a table's entry
  is the table's);
- a read of a file or a device (WzGatedFile::read, QIODevice::read) whose size is a cap of its
  own: a variable named max...Bytes or max...Size that neither lies in the table's headers nor is
  taken from them;
- such a cap compared with a size (what a header announces, what was read so far: a value named
  ...size, ...bytes or ...length, or a call of size()), or handed to a function's parameter that
  takes a cap (named max...Bytes or max...Size), so that a reader that weighs its bytes itself
  before or while it reads them takes its cap from the table too. A constant taken from the table,
  or from a constant taken from it, is the table's.

It fails on each use that is not excused where it is written: by a comment "Cap: <reason>" on the
line where the use begins, or in the comment lines right above it, one marker a use (the reason
says why the bound is no reader's of bytes from outside, or why it cannot be a kind of the table);
on such a marker that excuses no use or gives no reason; and when it cannot tell: a unit clang
could not parse, or a table whose own bounds it did not find.

    check-reader-caps.py <build folder> [--root FOLDER]

Run after a build (RTV_CLANG_QUERY, RTV_CLANG and RTV_NINJA name the programs when they are not
on the PATH); scripts/check-sources.py runs it with the other checks on one parse of the sources.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcequery  # noqa: E402

SOURCES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The table's headers: the only places a reader's bounds are set.
TABLE = [os.path.join("src", "base", "wzreaderkinds.h"), os.path.join("src", "base", "wzxmllimits.h")]
MARKER = "Cap"
BOUNDS = ["::WzByteBounds", "::WzPictureBounds", "::WzJsonBounds", "::WzXmlLimits"]
# Classes whose read(size) reads a file or a device.
READERS = ["::WzGatedFile", "::QIODevice"]
OWN_CAP_NAME = "[mM]ax[A-Za-z0-9]*(Bytes|Size)$"
# What a cap is compared with: a size, by its name or a call of size().
SIZE_NAME = "([sS]ize|[bB]ytes|[lL]ength)$"


names = sourcequery.names


def queries():
    """The matchers, each binding an outermost use as "cap" and the function it is written in as
    "capfn"."""
    in_table = 'isExpansionInFileMatching("/wz(readerkinds|xmllimits)[.]h$")'
    bounds = "cxxRecordDecl(hasAnyName(%s))" % names(BOUNDS)
    table_ref = "declRefExpr(to(varDecl(%s)))" % in_table
    # A bound taken from the table, or from a constant that takes it from the table.
    taken = "varDecl(hasInitializer(anyOf(%s, hasDescendant(%s))))" % (table_ref, table_ref)
    derived = "declRefExpr(to(%s))" % taken
    # A constant, not a parameter or a variable that passes on a bound it was given.
    own = ('declRefExpr(to(varDecl(matchesName("%s"), unless(parmVarDecl()), anyOf(hasGlobalStorage(), isConstexpr()), '
           'unless(%s), unless(%s), unless(hasInitializer(anyOf(%s, hasDescendant(%s)))))))'
           % (OWN_CAP_NAME, in_table, taken, derived, derived))
    holds_own = "anyOf(%s, hasDescendant(%s))" % (own, own)
    named_size = ('expr(anyOf(declRefExpr(to(namedDecl(matchesName("%s")))), memberExpr(member(matchesName("%s")))))'
                  % (SIZE_NAME, SIZE_NAME))
    size = "expr(anyOf(%s, hasDescendant(%s)), unless(%s))" % (named_size, named_size, holds_own)
    use = "stmt(anyOf(" + ", ".join([
        # Bounds given values, or made empty to be filled in.
        "initListExpr(hasType(qualType(hasCanonicalType(hasDeclaration(%s)))))" % bounds,
        "cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(%s), unless(isCopyConstructor()), "
        "unless(isMoveConstructor()))))" % bounds,
        # A file or a device read within a cap of its own.
        "cxxMemberCallExpr(callee(cxxMethodDecl(hasName(\"read\"), ofClass(cxxRecordDecl(isSameOrDerivedFrom("
        "hasAnyName(%s)))))), hasAnyArgument(expr(%s)))" % (names(READERS), holds_own),
        # A cap of its own weighed against a size, or handed on as a cap.
        "binaryOperator(isComparisonOperator(), anyOf(allOf(hasLHS(expr(%s)), hasRHS(%s)), "
        "allOf(hasLHS(%s), hasRHS(expr(%s)))))" % (holds_own, size, size, holds_own),
        "callExpr(forEachArgumentWithParam(expr(%s), parmVarDecl(matchesName(\"%s\"))))" % (holds_own, OWN_CAP_NAME),
    ]) + "))"
    return sourcequery.use_queries("cap", "capfn", use)


evaluate = sourcequery.marker_evaluation(
    "cap", MARKER, TABLE,
    "a reader's bound set outside the readers' table", "bound",
    "Set what a reader of bytes from outside takes as a kind of ReaderKinds[] (src/base/wzreaderkinds.h), "
    "and read within that kind's bounds: readCapped(file, SomeBounds), WzReplyCap::limit(reply, SomeBounds), "
    "file.read(SomeBounds.maxBytes).")


def main():
    return sourcequery.check_main(__doc__, SOURCES, queries, evaluate,
                                  "Every reader's bound in src/ is taken from the readers' table.")


if __name__ == "__main__":
    sys.exit(main())
