/*
 * Writes the script of an element that repeats its content once per tour node, tag, hotspot,
 * translation or floor plan, in a grid or a single paged line. createElementCode emits the state
 * members, helper functions and starting data; the emitted wzUpdate does the work in the browser.
 * It computes the grid size, resolves the filter, returns early if nothing changed, and otherwise
 * replaces the copies. The C++ pieces of wzUpdate share script variables and leave braces open for
 * each other, so their order is fixed. eventCode makes wzUpdate run again on size changes and, for
 * fetched lists, once the configuration is loaded.
 */
#include "skin/script/writers/jsskinelementcloner.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"

namespace {

// Compared with the direction stored in the element, so the numbers must not change. Vertical with
// 3 columns puts items 0 to 2 in row 0 and item 3 in row 1; Horizontal with 3 rows puts items 0 to
// 2 in column 0 and item 3 in column 1. The two single directions stop after one line.
enum Direction { Horizontal = 0, Vertical = 1, SingleRow = 2, SingleColumn = 3 };
// Also compared with a stored value. Nodes and Hotspots give a copy a plain id as its "nodeId";
// the other three build an object that has at least a tag and a title.
enum Source { Nodes = 0, Table = 1, Translations = 2, Hotspots = 3, Floorplans = 4 };
using namespace SkinLengthUnits;

// The script uses this key in two ways: compared with an element's wzType, and appended to
// "wzskin_" to test the class of a div.
const QString ScrollareaKey = QStringLiteral("scrollarea");

// These directions get the paging functions, the player variables about further pages and the
// centring by item count.
bool isSingleLine(const SkinElementCloner &c)
{
    return c.clonerDirection == SingleRow || c.clonerDirection == SingleColumn;
}

// Rows of a fixed number of columns are filled ("vertical", "singlerow"), else columns
// of a fixed number of rows.
bool fillsRows(const SkinElementCloner &c)
{
    return c.clonerDirection == Vertical || c.clonerDirection == SingleRow;
}

// The sources whose filter is a list of tags: the nodes and the table of tags.
bool filtersByTags(const SkinElementCloner &c)
{
    return c.clonerSource == Nodes || c.clonerSource == Table;
}

} // namespace

QMap<QString, QString> JsSkinElementCloner::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementResizable::cssProperties();
    // The div itself has the size of one cell, since gridSizeCode divides the parent's size by the
    // div's own. The copies lie next to and below it, so they would be cut off if the overflow
    // were hidden.
    css.insert(QStringLiteral("overflow"), QStringLiteral("visible"));
    return css;
}

QStringList JsSkinElementCloner::updateCode() const
{
    if (!element)
        return {};
    // No filter is passed, so sources that filter fall back to the one stored on the element and a
    // refresh keeps a filter set earlier.
    return {QStringLiteral("me._%1.wzUpdate();").arg(jsId())};
}

QStringList JsSkinElementCloner::createElementCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    // The methods called below use the cast cloner without testing it, so this check has to come
    // before them.
    if (!cloner || !generator || !generator->currentSkin())
        return {};
    QStringList lines = JsSkinElementResizable::createElementCode();
    if (!cloner->permeable)
        lines << QStringLiteral("el.wzPermeable=false;");
    // A single line ignores the element's repeat value. Its 100 is read as a percentage in
    // gridSizeCode, so the line fills the room its parent has.
    lines << (isSingleLine(*cloner) ? QStringLiteral("el.wzNumRepeat = 100;")
                                    : QStringLiteral("el.wzNumRepeat = %1;").arg(scriptNumber(cloner->clonerRepeat)));
    // Both grid counts start at 0 while wzUpdate computes at least 1, so the first call does not
    // take the early return and builds the copies. wzWidth and wzHeight are the distances from one
    // cell to the next; eventCode recomputes them for sizes in percent.
    lines << scriptLines(QStringLiteral(R"js(
    el.wzNumRows = 0;
    el.wzNumCols = 0;
    el.wzCloneOffset = 0;
    el.wzCloneOffsetChanged = false;
    )js")) << QStringLiteral("el.wzWidth = %1;").arg(scriptNumber(cloner->width()))
          << QStringLiteral("el.wzHeight = %1;").arg(scriptNumber(cloner->height())) << scriptLines(QStringLiteral(R"js(
          el.wzUpdating = false;
          el.wzFilter = [];
          el.wzFilterHsSkinId = '';
          el.wzInstances = [];
          el.wzNumFilterPassed = 0;
          )js"));
    if (isSingleLine(*cloner))
        lines << pagingCode();
    if (cloner->clonerAutoSize)
        lines << autoPositionCode();
    // dataCode comes last because it fills members that the lines above set to empty values, such
    // as wzFilter.
    lines << filterFunctionCode() << updateFunctionCode() << dataCode();
    return lines;
}

QStringList JsSkinElementCloner::pagingCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    const QString id = jsId();
    // A page is one row (or column) of copies; the player variables and the forward
    // step use the same page size, so the last page always shows copies.
    const QString page =
        cloner->clonerDirection == SingleRow ? QStringLiteral("wzNumCols") : QStringLiteral("wzNumRows");
    // With 10 items and 4 columns, wzGoUp moves the offset from 0 to 4 and then 8, and stops there
    // because 8 + 4 is not below 10. The page size can change with the parent's size, so a step
    // back may pass the start: from offset 4 with 5 columns it would reach -1, which is raised to
    // 0. The changed flag makes wzUpdate rebuild although the grid size is the same.
    return scriptLines(QStringLiteral(R"js(
    el.wzGoUp = function() {
        if (me._%1.wzCloneOffset + me._%1.%2 < me._%1.wzNumFilterPassed) {
            me._%1.wzCloneOffset += me._%1.%2;
            me._%1.wzCloneOffsetChanged = true;
            me._%1.wzUpdate();
        }
    }
    el.wzGoDown = function() {
        if (me._%1.wzCloneOffset > 0) {
            me._%1.wzCloneOffset -= me._%1.%2;
            me._%1.wzCloneOffset = Math.max(me._%1.wzCloneOffset, 0);
            me._%1.wzCloneOffsetChanged = true;
            me._%1.wzUpdate();
        }
    }
    )js")
                           .arg(id, page));
}

// Writes wzAutoPosition, which packs copies of differing size. The outer loop goes over the rows
// (or columns), the inner one over the cells of each, and currElement counts through the copies in
// creation order. The last line may be only partly filled and the line count may include one with
// no copies at all, so each step first tests that a copy is left.
QStringList JsSkinElementCloner::autoPositionCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    const QString id = jsId();
    const QString time = scriptNumber(cloner->clonerTransitionTime);
    const bool byRows = cloner->clonerDirection == Vertical || cloner->clonerDirection == SingleColumn;
    // Packing rows sets top and height; packing columns left and width.
    const QString pos = byRows ? QStringLiteral("top") : QStringLiteral("left");
    const QString size = byRows ? QStringLiteral("height") : QStringLiteral("width");
    const QString Size = byRows ? QStringLiteral("Height") : QStringLiteral("Width");
    const QString current = byRows ? QStringLiteral("currYPos") : QStringLiteral("currXPos");
    const QString maximum = byRows ? QStringLiteral("rowMaxHeight") : QStringLiteral("colMaxWidth");
    const QString child = QStringLiteral("me._%1.childNodes[currElement]").arg(id);

    QStringList lines{QStringLiteral("el.wzAutoPosition = function(init) {"),
                      QStringLiteral("\tvar %1 = 0;").arg(current),
                      QStringLiteral("\tvar numElements = me._%1.wzInstances.length;").arg(id),
                      QStringLiteral("\tvar currElement = 0;"),
                      QStringLiteral("\tfor (var i=0; i<me._%1.%2; i++) {")
                          .arg(id, byRows ? QStringLiteral("wzNumRows") : QStringLiteral("wzNumCols")),
                      QStringLiteral("\t\tvar %1 = 0;").arg(maximum),
                      QStringLiteral("\t\tfor (var j=0; j<me._%1.%2; j++) {")
                          .arg(id, byRows ? QStringLiteral("wzNumCols") : QStringLiteral("wzNumRows")),
                      byRows ? QStringLiteral("\t\t\tif (numElements > currElement) {")
                             : QStringLiteral("\t\t\tif (numElements>currElement) {")};
    // With init true, as wzUpdate passes it, the copies take their places without animation. On
    // other calls the position is animated; the size is animated too if the copy's content is
    // larger than its box and it is not the last copy. A time of 0.5 gives "top 0.5s, height 0.5s"
    // when packing rows.
    if (cloner->clonerTransition)
        lines << QStringLiteral("\t\t\t\tif (!init) {")
              << QStringLiteral("\t\t\t\t\tif (%1.client%2 < %1.scroll%2 && currElement < (numElements - 1)) {")
                     .arg(child, Size)
              << QStringLiteral("\t\t\t\t\t\t%1.style.transition = '%2 ' + %3 + 's, %4 ' + %3 + 's';")
                     .arg(child, pos, time, size)
              << QStringLiteral("\t\t\t\t\t} else {")
              << QStringLiteral("\t\t\t\t\t\t%1.style.transition = '%2 ' + %3 + 's';").arg(child, pos, time)
              << scriptLines(QStringLiteral(R"js(
                                  }
                              }
                              %1.style.overflow = 'hidden';
              )js")
                                 .arg(child));
    // The size is set to 0px before the scroll size is read, because otherwise the old size would
    // be reported for content that has shrunk. The largest size found in a line is then added to
    // the position: if the tallest copy of a row has 50 pixels, the next row starts 50 lower.
    lines << QStringLiteral("\t\t\t\t%1.style['%2'] = %3 + 'px';").arg(child, pos, current)
          << QStringLiteral("\t\t\t\t%1.style['%2'] ='0px';").arg(child, size)
          << QStringLiteral("\t\t\t\t%1 = Math.max(%1, %2.scroll%3);").arg(maximum, child, Size)
          << QStringLiteral("\t\t\t\t%1.style['%2'] = %3 + 'px';").arg(child, size, maximum)
          << scriptLines(QStringLiteral(R"js(
                      }
                      currElement++;
                  }
          )js"))
          << QStringLiteral("\t\t%1 += %2;").arg(current, maximum) << QStringLiteral("\t}");
    // Scroll areas above the cloner can measure the final layout only when the animation has
    // ended, so they are updated after the transition time, converted from seconds to
    // milliseconds: 0.5 becomes 500. The walk goes on up to the skin's root, so nested scroll
    // areas are updated too.
    if (cloner->clonerTransition)
        lines << scriptLines(QStringLiteral(R"js(
            setTimeout(function() {
                var p = me._%1.parentElement;
                while (p != null && p !== me.divSkin) {
        )js")
                                 .arg(id))
              << scriptLines(QStringLiteral(R"js(
                          if (p.wzType && p.wzType == '%1') {
                              if (p.wzUpdatePosition) {
                                  p.wzUpdatePosition();
                              }
                          }
                          p = p.parentElement;
                      }
              )js")
                                 .arg(ScrollareaKey))
              << QStringLiteral("\t}, %1);").arg(scriptNumber(cloner->clonerTransitionTime * 1000.0));
    lines << QStringLiteral("}");
    return lines;
}

// Writes the function that wzUpdate uses to reduce the fetched ids to those that pass. For tags a
// node must carry all of the filter's entries: with the filter "a", "b" a node tagged only "a" is
// dropped. An empty filter passes all nodes.
QStringList JsSkinElementCloner::filterFunctionCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    if (filtersByTags(*cloner))
        return scriptLines(QStringLiteral(R"js(
        el.getFilteredNodes = function(tourNodes, filter) {
            var filteredNodes = [];
            for (var i = 0; i < tourNodes.length; i++) {
                var nodeId = tourNodes[i];
                var passed = true;
                var nodeData = player.getNodeUserdata(nodeId);
                if (filter.length > 0) {
                    for (var j=0; j < filter.length; j++) {
                        if (nodeData['tags'].indexOf(filter[j].trim()) == -1) passed = false;
                    }
                }
                if (passed) {
                    filteredNodes.push(nodeId);
                }
            }
            return filteredNodes;
        }
        )js"));
    // The filter arrives as the stored string or as the array given to wzUpdate. The loose
    // comparisons work for both, since JavaScript turns an array into its joined text: an empty
    // array equals '' and an array holding only "x" equals "x".
    if (cloner->clonerSource == Hotspots)
        return scriptLines(QStringLiteral(R"js(
        el.getFilteredHotspots = function(pointHotspots, filter) {
            if (filter == '') return pointHotspots;
            var filteredHotspots = [];
            for (var i = 0; i < pointHotspots.length; i++) {
                var curHs = player.getHotspot(pointHotspots[i]);
                if (curHs.skinid == filter) {
                    filteredHotspots.push(pointHotspots[i]);
                }
            }
            return filteredHotspots;
        }
        )js"));
    return {};
}

// Extends the filter by the tags of the cloners around this one. Each enclosing cloner is one
// "parentScope." further out: for C inside B inside A, B is reached by "parentScope." and A by
// "parentScope.parentScope.".
QStringList JsSkinElementCloner::inheritedTagsCode() const
{
    QStringList lines;
    QString scope;
    auto previous = element.dynamicCast<SkinElementCloner>();
    for (SkinElementSPtr e = element->parent(); e; e = e->parent()) {
        const auto enclosing = e.dynamicCast<SkinElementCloner>();
        if (!enclosing)
            continue;
        scope += QStringLiteral("parentScope.");
        // The flag tested is that of the cloner one level further in, because it decides whether
        // tags are taken over from this enclosing one. The scope text has already grown by then,
        // so it stays right when a level adds nothing.
        if (previous->clonerInheritTags)
            lines << QStringLiteral("\tif (%1wzTag) filter.push(%1wzTag);").arg(scope)
                  << QStringLiteral("\tfilter=filter.concat(%1_%2.wzFilter);").arg(scope, enclosing->jsId());
        previous = enclosing;
    }
    lines << QStringLiteral("\tif (me.wzTag) filter.push(me.wzTag);");
    return lines;
}

// Centres the whole line when all items fit into the parent. With 350 pixels of room and 2 items
// of 100, the offset is (350 - 200) / 2 = 75. With 5 items the condition fails and the offset from
// rebuildCheckCode stays. The parent size variable it reads is declared by gridSizeCode.
QStringList JsSkinElementCloner::centreOffsetCode(const QString &count) const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    if (!cloner || !cloner->clonerCenter || !isSingleLine(*cloner))
        return {};
    const QString id = jsId();
    QStringList lines{QStringLiteral("\tvar numNodes = %1;").arg(count)};
    if (cloner->clonerDirection == SingleRow)
        lines << scriptLines(QStringLiteral(R"js(
            if ((parentWidth - me._%1.offsetLeft) > (me._%1.offsetWidth * numNodes)) {
                centerOffsetHor = ((parentWidth - me._%1.offsetLeft) - (me._%1.offsetWidth * numNodes)) / 2;
            }
        )js")
                                 .arg(id));
    else
        lines << scriptLines(QStringLiteral(R"js(
            if ((parentHeight - me._%1.offsetTop) > (me._%1.offsetHeight * numNodes)) {
                centerOffsetVert = ((parentHeight - me._%1.offsetTop) - (me._%1.offsetHeight * numNodes)) / 2;
            }
        )js")
                                 .arg(id));
    return lines;
}

// A plain replacement, unlike arg(), accepts text without the marker and leaves a %2 in place for
// a later replacement.
QString JsSkinElementCloner::withId(QString line) const
{
    return line.replace(QStringLiteral("%1"), jsId());
}

QString JsSkinElementCloner::withId(const char *line) const
{
    return withId(QString::fromUtf8(line));
}

QStringList JsSkinElementCloner::updateFunctionCode() const
{
    // The updating flag makes a nested call return at once while a build is running. Each way out
    // of the function after this point therefore has to clear it, or later updates would do
    // nothing.
    QStringList lines{QStringLiteral("el.wzUpdate = function(filter) {"),
                      withId("\tif(me._%1.wzUpdating == true) return;"), withId("\tme._%1.wzUpdating = true;"),
                      withId("\tvar el=me._%1;")};
    // gridSizeCode and filterCode come before the check because it compares their results.
    // itemLoopHeadCode opens the loop over the items, instanceCode and gridStepCode fill it, and
    // gridStepCode closes it.
    lines << gridSizeCode() << filterCode() << rebuildCheckCode() << itemListCode() << itemLoopHeadCode()
          << instanceCode() << gridStepCode() << updateEndCode() << QStringLiteral("}");
    return lines;
}

// Computes how many cells fit into a line and keeps the result in a local variable, so that
// rebuildCheckCode can compare it with the count of the last build. A count given in columns or
// rows is used as it is; a pixel size is divided by the size of one cell.
QStringList JsSkinElementCloner::gridSizeCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    const int direction = cloner->clonerDirection;
    const int repeatUnit = cloner->clonerRepeatUnit;
    QStringList lines;
    // The number of columns of each row, or of rows of each column.
    if (fillsRows(*cloner)) {
        // In the percent case the room is the parent's width less the cloner's own offset: 1000
        // wide, offset 100, repeat 50 and cells of 120 give 450 / 120, rounded down to 3. Inside a
        // subelement div the grandparent is measured, and for a scroll area its wzAvailableWidth
        // is taken. A width of 0 falls back to the grandparent's client width.
        lines << QStringLiteral("\tvar curNumCols = 0;");
        if (direction == Vertical && repeatUnit == Columns)
            lines << withId("\tcurNumCols = me._%1.wzNumRepeat;");
        else if (direction == Vertical && repeatUnit == Pixels)
            lines << withId("\tcurNumCols = me._%1.wzNumRepeat / me._%1.offsetWidth;");
        else if (direction == SingleRow || repeatUnit == Percent)
            lines << withId("\tvar parentWidth = me._%1.parentNode.classList.contains('wzskin_subelement') ? "
                            "(me._%1.parentNode.parentNode.classList.contains('wzskin_")
                         + ScrollareaKey
                         + withId("') ? me._%1.parentNode.parentNode.wzAvailableWidth : "
                                  "me._%1.parentNode.parentNode.clientWidth) : me._%1.parentNode.clientWidth;")
                  << scriptLines(withId(QStringLiteral(R"js(
                      if (parentWidth == 0) parentWidth = me._%1.parentNode.parentNode.clientWidth;
                      curNumCols = Math.floor(((parentWidth - me._%1.offsetLeft) * me._%1.wzNumRepeat / 100.0) / me._%1.offsetWidth);
                  )js")));
        // A parent narrower than one cell would give 0 columns. At least one is kept, so the
        // copies still appear.
        lines << QStringLiteral("\tif (curNumCols < 1) curNumCols = 1;");
    } else {
        // The same computation for columns of a fixed number of rows, with heights and the top
        // offset in place of widths and the left offset.
        lines << QStringLiteral("\tvar curNumRows = 0;");
        if (direction == Horizontal && repeatUnit == Rows)
            lines << withId("\tcurNumRows = me._%1.wzNumRepeat;");
        else if (direction == Horizontal && repeatUnit == Pixels)
            lines << withId("\tcurNumRows = me._%1.wzNumRepeat / me._%1.offsetHeight;");
        else if (direction == SingleColumn || repeatUnit == Percent)
            lines << withId("\tvar parentHeight = me._%1.parentNode.classList.contains('wzskin_subelement') ? "
                            "(me._%1.parentNode.parentNode.classList.contains('wzskin_")
                         + ScrollareaKey
                         + withId("') ? me._%1.parentNode.parentNode.wzAvailableHeight : "
                                  "me._%1.parentNode.parentNode.clientHeight) : me._%1.parentNode.clientHeight;")
                  << scriptLines(withId(QStringLiteral(R"js(
                      if (parentHeight == 0) parentHeight = me._%1.parentNode.parentNode.clientHeight;
                      curNumRows = Math.floor(((parentHeight - me._%1.offsetTop) * me._%1.wzNumRepeat / 100.0) / me._%1.offsetHeight);
                  )js")));
        lines << QStringLiteral("\tif (curNumRows < 1) curNumRows = 1;");
    }
    return lines;
}

QStringList JsSkinElementCloner::filterCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    QStringList lines;
    // The filter: given, or the stored one.
    if (filtersByTags(*cloner)) {
        // An array passed to wzUpdate is also stored, so later calls without an argument use it
        // again. Otherwise the local variable takes the stored filter, and the pieces that follow
        // can rely on "filter" being set.
        lines << scriptLines(QStringLiteral(R"js(
            if (typeof filter=='object') {
                el.wzFilter = filter;
            } else {
                filter = el.wzFilter;
            };
        )js"));
        if (cloner->clonerInheritTags)
            lines << inheritedTagsCode();
        // rebuildCheckCode compares the filters position by position. Sorting makes "b", "a" equal
        // to "a", "b", so a different order alone causes no rebuild.
        lines << QStringLiteral("\tfilter=filter.sort();");
    } else if (cloner->clonerSource == Hotspots) {
        // The stored form is a string, so a given array is joined before it is kept.
        lines << scriptLines(QStringLiteral(R"js(
            if (typeof filter=='object') {
                el.wzFilterHsSkinId = filter.join();
            } else {
                filter = el.wzFilterHsSkinId;
            };
        )js"));
    }
    return lines;
}

QStringList JsSkinElementCloner::rebuildCheckCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    const int direction = cloner->clonerDirection;
    const bool rows = fillsRows(*cloner);
    // Nothing to rebuild when the grid and the filter are unchanged: copies exist and the
    // sorted filter is the one of the last build.
    const QString sameFilter =
        QStringLiteral("(el.wzInstances.length > 0) && (filter.length === el.wzCurrentFilter.length) && "
                       "(filter.every(function(value, index) { return value === el.wzCurrentFilter[index] }) )");
    // The test for existing copies must stay first: before the first build wzCurrentFilter is not
    // set, and reading its length would fail. Sources without tags have no such comparison, so
    // their condition is false and each call rebuilds.
    QString unchanged = filtersByTags(*cloner) ? sameFilter : QStringLiteral("false");
    // Paging keeps the grid size and the filter, so the offset flag has to force the rebuild. A
    // centred line is rebuilt on each call because its offset follows the parent's size even when
    // the count stays: with cells of 100, both 350 and 380 pixels hold 3.
    if (isSingleLine(*cloner))
        unchanged += cloner->clonerCenter ? QStringLiteral(" && false") : withId(" && (!me._%1.wzCloneOffsetChanged)");
    QStringList lines;
    // The early return clears the updating flag first, since updateEndCode is not reached. In the
    // other branch the fixed count is stored and the growing one restarts at 1. The centre offsets
    // are declared there with var, so they remain visible to the rest of the function.
    lines << (rows ? QStringLiteral("\tif ((el.wzNumCols == curNumCols) && %1) {")
                   : QStringLiteral("\tif ((el.wzNumRows == curNumRows) && %1) {"))
                 .arg(unchanged)
          << scriptLines(withId(QStringLiteral(R"js(
                  me._%1.wzUpdating = false;
                  return;
              } else {
          )js")))
          << (rows ? QStringLiteral("\t\tel.wzNumRows = 1;") : QStringLiteral("\t\tel.wzNumCols = 1;"))
          << (rows ? QStringLiteral("\t\tel.wzNumCols = curNumCols;")
                   : QStringLiteral("\t\tel.wzNumRows = curNumRows;"))
          << scriptLines(QStringLiteral(R"js(
              var centerOffsetHor = 0;
              var centerOffsetVert = 0;
          )js"));
    // Half of the room left beside the full cells: 350 pixels with cells of 100 leave 50, so the
    // line starts at 25. centreOffsetCode replaces this value when all items fit.
    if (cloner->clonerCenter && direction == SingleRow)
        lines << withId("\tcenterOffsetHor = ((parentWidth - me._%1.offsetLeft) % me._%1.offsetWidth) / 2;");
    if (cloner->clonerCenter && direction == SingleColumn)
        lines << withId("\tcenterOffsetVert = ((parentHeight - me._%1.offsetTop) % me._%1.offsetHeight) / 2;");
    // Cleared only on the rebuilding path, which has now taken the new offset into account.
    lines << scriptLines(withId(QStringLiteral(R"js(
                me._%1.wzCloneOffsetChanged = false;
            }
        )js")));
    return lines;
}

// Remembers the filter for the next comparison and empties both the list of instances and the div,
// so that the two keep describing the same copies.
QStringList JsSkinElementCloner::itemListCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    // The old copies go; the items are fetched anew.
    QStringList lines = scriptLines(QStringLiteral(R"js(
        el.wzCurrentFilter = filter;
        el.wzInstances = [];
        if (el.hasChildNodes() == true) {
            while (el.firstChild) {
                el.removeChild(el.firstChild);
            }
        }
    )js"));
    // The table source needs the nodes as well: it counts them per tag and remembers the first
    // match. With the order inverted, that first match is the one that would otherwise come last.
    if (filtersByTags(*cloner)) {
        lines << QStringLiteral("\tvar tourNodes = player.getNodeIds();");
        // Reversed before filtering and paging, so the page offset counts in the reversed order.
        if (cloner->clonerInvertOrder)
            lines << QStringLiteral("\ttourNodes = tourNodes.reverse();");
    } else if (cloner->clonerSource == Hotspots) {
        lines << QStringLiteral("\tvar pointHotspots = player.getPointHotspotIds();");
        if (cloner->clonerInvertOrder)
            lines << QStringLiteral("\tpointHotspots = pointHotspots.reverse();");
    }
    // row and column name the next free cell. currentIndex counts the copies made, while the loop
    // variable counts the items: at offset 4 the first copy stands for item 4 but has index 0.
    lines << scriptLines(QStringLiteral(R"js(
        var row = 0;
        var column = 0;
        var currentIndex = 0;
        var keepCloning = true;
    )js"));
    return lines;
}

QStringList JsSkinElementCloner::itemLoopHeadCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    // Each source opens the loop over its items and names the current one "nodeId".
    switch (cloner->clonerSource) {
    // The list is filtered before centreOffsetCode because the centring needs the number of items
    // that are left. nodeData is read here for the title that instanceCode passes on.
    case Nodes:
        return QStringList{withId("\ttourNodes = me._%1.getFilteredNodes(tourNodes, filter);")}
               << centreOffsetCode(QStringLiteral("tourNodes.length")) << scriptLines(withId(QStringLiteral(R"js(
                      me._%1.wzNumFilterPassed = tourNodes.length;
                      for (var i = 0; i < tourNodes.length; i++) {
                          var nodeId = tourNodes[i];
                          var nodeData = player.getNodeUserdata(nodeId);
                  )js")));
    case Table:
        return tableLoopHeadCode();
    case Hotspots:
        return QStringList{withId("\tpointHotspots = me._%1.getFilteredHotspots(pointHotspots, filter);")}
               << centreOffsetCode(QStringLiteral("pointHotspots.length")) << scriptLines(withId(QStringLiteral(R"js(
                      me._%1.wzNumFilterPassed = pointHotspots.length;
                      for (var i = 0; i < pointHotspots.length; i++) {
                          var nodeId = pointHotspots[i];
                  )js")));
    // Entries of this list are no tour nodes, so an object takes the place of the id: its tag is
    // the language code and its title the language name.
    case Translations:
        return centreOffsetCode(QStringLiteral("el.wzTranslations.length")) << scriptLines(withId(QStringLiteral(R"js(
                   me._%1.wzNumFilterPassed = el.wzTranslations.length;
                   for (var i = 0; i < el.wzTranslations.length; i++) {
                       var cItem = el.wzTranslations[i];
                       var nodeId = {};
                       nodeId['tag'] = cItem.langCode;
                       nodeId['title'] = cItem.langName;
               )js")));
    // Serves the floor plans. The list holds only ids, so the title comes from the map details,
    // and the id itself becomes the tag.
    default:
        return centreOffsetCode(QStringLiteral("el.wzFloorplans.length")) << scriptLines(withId(QStringLiteral(R"js(
                   me._%1.wzNumFilterPassed = el.wzFloorplans.length;
                   for (var i = 0; i < el.wzFloorplans.length; i++) {
                       var cItem = player.getMapDetails(el.wzFloorplans[i]);
                       var nodeId = {};
                       nodeId['tag'] = el.wzFloorplans[i];
                       nodeId['title'] = cItem.title;
               )js")));
    }
}

// Opens the loop over the tag table. A row with an empty tag matches all nodes, so it counts those
// that pass the filter. How many rows remain is known only as the loop runs, so wzNumFilterPassed
// starts at 0 and grows with the rows instead of being set in advance.
QStringList JsSkinElementCloner::tableLoopHeadCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    // A table row counts the nodes that carry its tag and pass the filter.
    QStringList lines = scriptLines(withId(QStringLiteral(R"js(
        me._%1.wzNumFilterPassed = 0;
        var firstNode;
        for (var i = 0; i < el.wzTagTable.length; i++) {
            var cItem = el.wzTagTable[i];
            firstNode = '';
            cItem.nodecount = 0;
            for (var j=0; j < tourNodes.length; j++) {
                var nodeData = player.getNodeUserdata(tourNodes[j]);
                if ((nodeData['tags'].indexOf(cItem.tag) != -1) || (cItem.tag=='')) {
                    var passed = true;
                    if (filter.length > 0) {
                        for (var k=0; k < filter.length; k++) {
                            if (nodeData['tags'].indexOf(filter[k].trim()) == -1) passed = false;
                        }
                    }
                    if (passed) {
                        cItem.nodecount++;
                        if (firstNode == '') firstNode = tourNodes[j];
                    }
                }
            }
            cItem.firstnode=firstNode;
    )js")));
    // Stands before the counter is raised, so skipped rows do not appear in the total that decides
    // whether another page exists.
    if (cloner->clonerSkipEmpty)
        lines << QStringLiteral("\t\tif (cItem.nodecount == 0) continue;");
    lines << scriptLines(withId(QStringLiteral(R"js(
            me._%1.wzNumFilterPassed++;
            var nodeId = {};
            nodeId['tag'] = cItem.tag;
            nodeId['title'] = cItem.title;
            nodeId['description'] = cItem.description;
            nodeId['nodecount'] = cItem.nodecount;
            nodeId['firstnode'] = cItem.firstnode;
    )js")));
    return lines;
}

// Runs inside the loop of itemLoopHeadCode. Items before the page offset or after a full line are
// passed over with "continue" rather than ending the loop, so the table source still counts its
// remaining rows.
QStringList JsSkinElementCloner::instanceCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    const int direction = cloner->clonerDirection;
    // One copy per item past the paging offset, placed in its cell of the grid.
    QStringList lines = scriptLines(withId(QStringLiteral(R"js(
            if (!keepCloning || i < me._%1.wzCloneOffset) continue;
            var parameter={};
    )js")));
    // Here %2 becomes a minus sign or nothing. An inverted Vertical grid grows upwards: row 2 with
    // a cell height of 40 lies at -80px. An inverted Horizontal grid grows to the left in the same
    // way.
    lines << withId("\t\tparameter.top = centerOffsetVert + (%2row * me._%1.wzHeight) + 'px';")
                 .replace(QStringLiteral("%2"),
                          direction == Vertical && cloner->clonerInvert ? QStringLiteral("-") : QString())
          << withId("\t\tparameter.left = centerOffsetHor + (%2column * me._%1.wzWidth) + 'px';")
                 .replace(QStringLiteral("%2"),
                          direction == Horizontal && cloner->clonerInvert ? QStringLiteral("-") : QString())
          << (cloner->widthUnit == Percent ? QStringLiteral("\t\tparameter.width='100%';")
                                           : withId("\t\tparameter.width=me._%1.wzWidth + 'px';"))
          << (cloner->heightUnit == Percent ? QStringLiteral("\t\tparameter.height='100%';")
                                            : withId("\t\tparameter.height=me._%1.wzHeight + 'px';"))
          << QStringLiteral("\t\tparameter.index=currentIndex;");
    // Only the loop over the nodes has a nodeData that belongs to the current item.
    if (cloner->clonerSource == Nodes)
        lines << QStringLiteral("\t\tparameter.title=nodeData['title'];");
    // The class name contains the cloner's identifier, so the script must define a class of
    // exactly that name before wzUpdate runs. The current me is passed along as well as the
    // cloner's div.
    lines << scriptLines(withId(QStringLiteral(R"js(
            var inst = new SkinCloner_%1_Class(nodeId, me, el, parameter);
            currentIndex++;
    )js")));
    if (cloner->clonerAutoSize)
        lines << (direction == Horizontal ? QStringLiteral("\t\tinst.__div.style['width'] = '0px';")
                                          : QStringLiteral("\t\tinst.__div.style['height'] = '0px';"));
    // The div is attached before its size is updated, so it already has a parent then. The link
    // from the div back to its instance is what the scrolling code in eventCode uses to find a
    // copy's node.
    lines << scriptLines(QStringLiteral(R"js(
            el.wzInstances.push(inst);
            el.appendChild(inst.__div);
            inst.__div.wzObj=inst;
            skin.updateSize(inst.__div);
    )js"));
    return lines;
}

QStringList JsSkinElementCloner::gridStepCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    const int direction = cloner->clonerDirection;
    // The next cell: along the row (column); a full single line stops the build, a full
    // row (column) of a grid starts the next one.
    QStringList lines;
    // The position advances after each copy made. With 3 columns, the third copy brings column to
    // 3, which sets it back to 0 and moves on to the next row. The row count rises at that moment,
    // even if no further item follows.
    if (fillsRows(*cloner)) {
        lines << scriptLines(QStringLiteral(R"js(
                column++;
                if (column >= el.wzNumCols) {
        )js"));
        // A single line has no second row; the items that are left are reached by changing the
        // page offset.
        if (direction == SingleRow)
            lines << QStringLiteral("\t\t\tkeepCloning = false;");
        else
            lines << scriptLines(QStringLiteral(R"js(
                        column = 0;
                        row++;
                        el.wzNumRows++;
            )js"));
    } else {
        lines << scriptLines(QStringLiteral(R"js(
                row++;
                if (row >= el.wzNumRows) {
        )js"));
        if (direction == SingleColumn)
            lines << QStringLiteral("\t\t\tkeepCloning = false;");
        else
            lines << scriptLines(QStringLiteral(R"js(
                        row = 0;
                        column++;
                        el.wzNumCols++;
            )js"));
    }
    // Closes the test for a full line and then the item loop opened by itemLoopHeadCode.
    lines << scriptLines(QStringLiteral(R"js(
            }
        }
    )js"));
    return lines;
}

QStringList JsSkinElementCloner::updateEndCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    QStringList lines;
    // Tells the skin whether there are copies before and after this page. The second condition is
    // the one wzGoUp tests, so the variable agrees with what that function will do: offset 4 with
    // 4 columns and 10 items gives true, offset 8 gives false.
    if (isSingleLine(*cloner)) {
        const QString page =
            cloner->clonerDirection == SingleRow ? QStringLiteral("wzNumCols") : QStringLiteral("wzNumRows");
        lines << withId("\tplayer.setVariableValue('%1_hasDown', me._%1.wzCloneOffset > 0);")
              << withId("\tplayer.setVariableValue('%1_hasUp', me._%1.wzCloneOffset + me._%1.%2 < "
                        "me._%1.wzNumFilterPassed);")
                     .replace(QStringLiteral("%2"), page);
    }
    lines << withId("\tme._%1.wzNodeCount = me._%1.wzNumFilterPassed;");
    // The copies must be in the document by now, because their sizes are measured. The true
    // argument places them without a transition.
    if (cloner->clonerAutoSize)
        lines << withId("\tme._%1.wzAutoPosition(true);");
    // The updating flag is cleared before the event is triggered, so a listener can call wzUpdate
    // again without being turned away. A scroll area directly around the cloner is told last, when
    // the copies have their positions.
    lines << scriptLines(withId(QStringLiteral(R"js(
        me._%1.wzUpdating = false;
        player.triggerEvent('clonerchanged');
    )js")))
          << withId("\tif (me._%1.parentNode && me._%1.parentNode.classList.contains('wzskin_subelement') && "
                    "me._%1.parentNode.parentNode.classList.contains('wzskin_")
                 + ScrollareaKey + withId("')) me._%1.parentNode.parentNode.wzUpdatePosition();");
    return lines;
}

// Writes the starting filter and the source's list. The values go into double-quoted script
// strings, so each text is escaped first.
QStringList JsSkinElementCloner::dataCode() const
{
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    QStringList lines{QStringLiteral("el.wzFilter = [];")};
    const QStringList tags = cloner->clonerFilterTags();
    for (qsizetype i = 0; i < tags.size(); ++i)
        lines << QStringLiteral("el.wzFilter[%1] = \"%2\";").arg(QString::number(i), jsEscapeString(tags[i]));
    switch (cloner->clonerSource) {
    case Table:
        // Each title row is split at its separators: the first field is the tag, the second the
        // title and the rest the description.
        lines << QStringLiteral("el.wzTagTable = [");
        for (const QString &row : cloner->clonerTitles())
            lines << QStringLiteral("\t{tag:\"%1\",title:\"%2\",description:\"%3\"},")
                         .arg(jsEscapeString(pipeFieldFirst(row)), jsEscapeString(pipeFieldSecond(row)),
                              jsEscapeString(pipeFieldRest(row)));
        lines << QStringLiteral("\t];");
        // Reversed once, when the element is created. The table is kept between updates, so
        // reversing it in wzUpdate would flip the order on each rebuild.
        if (cloner->clonerInvertOrder)
            lines << QStringLiteral("\tel.wzTagTable = el.wzTagTable.reverse();");
        break;
    case Hotspots:
        lines << QStringLiteral("el.wzFilterHsSkinId = \"%1\";").arg(jsEscapeString(cloner->clonerFilterHsSkinId));
        break;
    case Translations:
        // Starts empty so that a wzUpdate before the configuration is loaded finds a list and
        // makes no copies. eventCode fills it later.
        lines << QStringLiteral("el.wzTranslations = [];");
        break;
    case Floorplans:
        lines << QStringLiteral("el.wzFloorplans = [];");
        break;
    default:
        break;
    }
    return lines;
}

void JsSkinElementCloner::eventCode()
{
    JsSkinElementResizable::eventCode();
    const auto cloner = element.dynamicCast<SkinElementCloner>();
    if (!cloner)
        return;
    const QString id = jsId();
    QStringList resize;
    // Turns the stored percentage into pixels from the parent's present size: 25 percent of 800
    // gives 200. In this handler "this" is the cloner's div.
    if (cloner->widthUnit == Percent)
        resize << QStringLiteral("var pw = this.parentNode.clientWidth;")
               << QStringLiteral("this.wzWidth = (pw*%1)/100.0;").arg(scriptNumber(cloner->storedWidth()));
    if (cloner->heightUnit == Percent)
        resize << QStringLiteral("var ph = this.parentNode.clientHeight;")
               << QStringLiteral("this.wzHeight = (ph*%1)/100.0;").arg(scriptNumber(cloner->storedHeight()));
    // Comes after the size lines because the new copies are placed by wzWidth and wzHeight.
    resize << QStringLiteral("me._%1.wzUpdate();").arg(id);
    addSizeChangedCode(resize);

    // On a change of node, finds the copy that stands for the current node and lets the scroll
    // areas above it bring it into view. The offsets grow by those of each parent passed on the
    // way up, so a scroll area gets the position relative to itself: a copy at 200 in a cloner at
    // 10 is 210 from the cloner's parent.
    if (cloner->clonerScrollToView) {
        const QString eight(8, QLatin1Char(' '));
        addEventCode(
            QStringLiteral("c_changenode"),
            {QStringLiteral("var cnode=player.getCurrentNode();"),
             QStringLiteral("for(var i=0; i<me._%1.childNodes.length; i++) {").arg(id),
             QStringLiteral("\tvar child=me._%1.childNodes[i];").arg(id),
             QStringLiteral("\tif (child.wzObj && child.wzObj.wzNodeId==cnode) {"),
             eight + QStringLiteral("var childOffX = child.offsetLeft;"),
             eight + QStringLiteral("var childOffY = child.offsetTop;"),
             QStringLiteral("\t\tvar p = child.parentElement;"),
             eight + QStringLiteral("while (p != null && p!==this.divSkin) {"),
             QStringLiteral("\t\t\tif (p.wzType && p.wzType == '%1') {").arg(ScrollareaKey),
             QStringLiteral("\t\t\t\tp.wzScrollIntoView(childOffX, childOffY, child.clientWidth, child.clientHeight);"),
             QStringLiteral("\t\t\t}"), QStringLiteral("\t\t\tchildOffX += p.offsetLeft;"),
             QStringLiteral("\t\t\tchildOffY += p.offsetTop;"), QStringLiteral("\t\t\tp = p.parentElement;"),
             QStringLiteral("\t\t}"), QStringLiteral("\t}"), QStringLiteral("}")});
    }
    // These two lists come from the player and are fetched when the configuration has loaded,
    // followed by the update that builds the copies.
    if (cloner->clonerSource == Translations || cloner->clonerSource == Floorplans) {
        const QString member =
            cloner->clonerSource == Translations ? QStringLiteral("wzTranslations") : QStringLiteral("wzFloorplans");
        const QString fetch = cloner->clonerSource == Translations ? QStringLiteral("player.getProjectTranslations()")
                                                                   : QStringLiteral("player.getFloorplanIDs()");
        QStringList loaded{QStringLiteral("me._%1.%2 = %3;").arg(id, member, fetch)};
        // The reversal happens right after fetching and not in wzUpdate, because the stored list
        // is used again by later updates.
        if (cloner->clonerInvertOrder)
            loaded << QStringLiteral("me._%1.%2 = me._%1.%2.reverse();").arg(id, member);
        loaded << QStringLiteral("me._%1.wzUpdate();").arg(id);
        addConfigLoadedCode(loaded);
    }
}
