/*
 * Builds a hit for either a variable or an element, leaving the other pointer null.
 */
#include "skineditor/search/searchresult.h"

SearchResult::SearchResult(SkinVariable *variable, const QString &text, int kind)
    : text(text)
    , variable(variable)
    , kind(kind)
{
}

SearchResult::SearchResult(const SkinElementSPtr &element, const QString &text, int kind)
    : text(text)
    , element(element)
    , kind(kind)
{
}
