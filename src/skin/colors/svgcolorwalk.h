#pragma once

#include "skin/colors/wzskincolors.h"
#include "skin/skinelement.h"

#include <QColor>
#include <QList>
#include <QString>

class QDomDocument;
class QDomElement;

// One declaration "name: value" of a CSS declaration list, with where its value stands.
struct CssDeclaration
{
    QString name;
    int valueStart = 0;
    int valueLength = 0;
    // Position just after the ";" that ends it; -1 for a last declaration without one.
    int end = -1;
};

// The declarations of text[from, to), in order (empty ones left out).
QList<CssDeclaration> parseCssDeclarations(const QString &text, int from = 0, int to = -1);
// A colour as CSS writes it: a keyword ("red", "transparent"), #rgb, #rgba, #rrggbb or
// #rrggbbaa (alpha last); invalid for anything else (none, url(#…), currentColor).
QColor parseCssColor(const QString &value);
// Sets the value of the property's declaration, or appends a declaration for it.
void setStyleProperty(QString &text, const QString &name, const QString &value);

// The walk over a parsed SVG document that finds the fill, stroke, stop, flood and
// lighting colours of its elements (presentation attributes, style attributes and CSS
// rules of style elements) and either adds them to a colour collection or writes the
// collection's new colours in their place.
class SvgColorWalk
{
public:
    SvgColorWalk(WzSkinColors &colors, const SkinElementSPtr &owner, WzSkinColors::SvgMode mode,
                 const QList<const WzSkinColor *> &applied = {});

    // Walks from the document element; true when rewriting changed the document.
    bool run(QDomDocument &document);

private:
    struct Paint;
    void walk(QDomElement element, bool inheritedFill);
    // Reads the element's attributes into paint; returns whether its descendants inherit a fill.
    bool readAttributes(const QDomElement &element, Paint &paint, bool inheritedFill) const;
    void finishElement(QDomElement &element, const Paint &paint);
    void processStyleSheet(QDomElement &styleElement);
    const WzSkinColor *replacement(int kind, const QColor &found) const;

    WzSkinColors &m_colors;
    SkinElementSPtr m_owner;
    WzSkinColors::SvgMode m_mode;
    QList<const WzSkinColor *> m_applied;
    bool m_changed = false;
};
