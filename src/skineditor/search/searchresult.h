#pragma once

#include "skin/skinelementlogicblock.h"

#include <QObject>
#include <QString>

class SkinVariable;

// One hit of the skin search, or one warning of an element or skin variable: the place it
// designates (the kind with the members that kind needs) and its text as the result row
// shows it. A plain record; whoever keeps the list it was appended to owns it.
class SearchResult : public QObject
{
    Q_OBJECT

public:
    enum Kind : int {
        Warning = 0,
        ElementId = 1,
        ActionTarget = 2,
        ActionValue = 3,
        ActionValue2 = 4,
        ActionVariable = 5,
        ActionFilterVariable = 6,
        ActionFilterCompareValue = 7,
        LogicVariable = 8,
        LogicCompareValue = 9,
        LogicValue = 10,
        Text = 11,
        TextVariable = 12,
        LogicTextVariable = 13,
        TableTag = 14,
        FilterTag = 15,
        MarkerTag = 16,
        TableTitle = 17,
        TableDescription = 18,
        ExternalUrl = 19,
        CloneAsNormal = 20,
        CloneAsActive = 21,
        // 22 is never created.
        VideoFile = 23,
        PosterFile = 24,
        PdfFile = 25,
        Notes = 26,
        Code = 27,
        HotspotProxyId = 28,
        CssClasses = 29,
        CssStyles = 30,
        CssStylesInner = 31,
        VariableName = 32,
        VariableDescription = 33,
        VariableInitValue = 34,
    };

    SearchResult(SkinVariable *variable, const QString &text, int kind);
    SearchResult(const SkinElementSPtr &element, const QString &text, int kind);

    QString text;                         // rich text: the matched text in bold
    SkinElementSPtr element;              // null for a hit of a skin variable
    int actionIndex = -1;                 // action kinds: the action's index in the element's list
    SkinElementLogicBlockSPtr logicBlock; // logic kinds: the block as it was when found
    int trigger = 0;                      // compare-value kinds: the condition's logic trigger
    QString tag;                          // cloner kinds: the tag of the entry or filter tag
    SkinVariable *variable = nullptr;     // null for a hit of an element
    bool selected = true;                 // takes part in a replacement
    int kind;
};
