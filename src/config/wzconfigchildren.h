#pragma once

#include "config/wzconfignode.h"

#include <QDomDocument>
#include <QList>

// The structure rules shared by the configuration classes that keep wrappers of their
// child elements. They are part of the file format: single children are completed on
// open, new repeated children go to the end, removers leave the wrapper to the caller.
namespace WzConfigChildren {

// Wraps the first child element named tag, appended empty when there is none, as a
// QObject child of owner that carries the tag as its object name.
template <typename T>
T *wrapSingle(WzConfigNode *owner, const char *tag)
{
    auto *child = new T(owner->findOrCreateChildElement(tag));
    child->setParent(owner);
    child->setObjectName(QString::fromLatin1(tag));
    return child;
}

// One wrapper, without QObject parent, per direct child element named tag, in document order.
template <typename T>
QList<T *> wrapAll(const QDomNode &node, const QString &tag)
{
    QList<T *> children;
    for (QDomElement child = node.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        children.append(new T(child));
    return children;
}

// Creates an element named tag, wraps it as a QObject child of owner, lets write fill it,
// then lists the wrapper and appends the element as the owner element's last child.
template <typename T, typename Write>
T *append(WzConfigNode *owner, QList<T *> &list, const QString &tag, Write write)
{
    QDomNode parent = owner->node();
    const QDomElement element = parent.ownerDocument().createElement(tag);
    auto *child = new T(element);
    child->setParent(owner);
    write(child);
    list.append(child);
    parent.appendChild(element);
    return child;
}

template <typename T>
T *append(WzConfigNode *owner, QList<T *> &list, const QString &tag)
{
    return append(owner, list, tag, [](T *) {});
}

// Detaches the child's element and unlists the wrapper; the caller owns the wrapper now.
template <typename T>
void remove(WzConfigNode *owner, QList<T *> &list, T *child)
{
    if (!child)
        return;
    owner->node().removeChild(child->node());
    list.removeOne(child);
}

// Removes every listed child, first to last; afterEach runs once per removal.
template <typename T, typename AfterEach>
void removeAll(WzConfigNode *owner, QList<T *> &list, AfterEach afterEach)
{
    while (!list.isEmpty()) {
        remove(owner, list, list.first());
        afterEach();
    }
}

// Destroys single-child wrappers before they are built again.
template <typename... T>
void destroy(T *&...children)
{
    ((delete children, children = nullptr), ...);
}

// The first listed child whose text under key equals text exactly.
template <typename T>
T *findByText(const QList<T *> &list, const QByteArray &key, const QString &text)
{
    for (T *child : list) {
        if (child->stringValue(key, QString()) == text)
            return child;
    }
    return nullptr;
}

} // namespace WzConfigChildren
