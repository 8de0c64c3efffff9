#pragma once

#include "config/wzconfigchildren.h"
#include "config/wzconfignode.h"

#include <QList>

// The wrappers of one kind of child element of a skin node, in document order.
// The list owns its wrappers. Wrappers that removeAll() takes out stay alive as
// QObject children of their former owner, because callers may still hold them.
template <typename Wrapper>
class HlxConfigSkinChildList
{
    Q_DISABLE_COPY_MOVE(HlxConfigSkinChildList)

public:
    explicit HlxConfigSkinChildList(const char *tag)
        : m_tag(QString::fromLatin1(tag))
    {
    }
    ~HlxConfigSkinChildList() { clear(); }

    const QList<Wrapper *> &items() const { return m_items; }

    // Wraps every direct child element of node that carries this list's tag.
    void wrapChildren(const QDomNode &node) { m_items.append(WzConfigChildren::wrapAll<Wrapper>(node, m_tag)); }

    // A new empty element, appended as the owner's last child and wrapped. Unlike
    // WzConfigChildren::append, the QObject parent is the caller's choice: skin
    // elements leave their child wrappers to the list alone.
    Wrapper *append(WzConfigNode &owner, QObject *qobjectParent = nullptr)
    {
        QDomNode ownerNode = owner.node();
        const QDomElement element = ownerNode.ownerDocument().createElement(m_tag);
        auto *wrapper = new Wrapper(element);
        wrapper->setParent(qobjectParent);
        m_items.append(wrapper);
        ownerNode.appendChild(element);
        return wrapper;
    }

    // Takes every element of the list out of the owner's element.
    void removeAll(WzConfigNode &owner)
    {
        while (!m_items.isEmpty()) {
            Wrapper *wrapper = m_items.first();
            WzConfigChildren::remove(&owner, m_items, wrapper);
            if (!wrapper->parent())
                wrapper->setParent(&owner);
        }
    }

    void clear()
    {
        qDeleteAll(m_items);
        m_items.clear();
    }

private:
    const QString m_tag;
    QList<Wrapper *> m_items;
};
