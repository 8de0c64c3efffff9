#pragma once

#include "skin/skinelement.h"

// A node marker: shows a clone of one element of the skin in its normal state and of
// another in its active state.
class SkinElementMarker : public SkinElement
{
public:
    explicit SkinElementMarker(const SkinSPtr &skin);
    SkinElementMarker(const SkinElementMarker &other) = default;
    ~SkinElementMarker() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    QRect selectionRect(bool withoutClones) const override;
    // The marker's place united with its two clones placed there, unless withoutClones.
    QRect rectWithChildren(bool withoutClones) const override;
    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 16; }

    QString normalCloneId() const { return m_normalCloneId; }
    void setNormalCloneId(const QString &id) { m_normalCloneId = id; }
    QString activeCloneId() const { return m_activeCloneId; }
    void setActiveCloneId(const QString &id) { m_activeCloneId = id; }
    QString nodeId() const { return m_nodeId; }
    void setNodeId(const QString &id) { m_nodeId = id; }

protected:
    SkinElementMarker &operator=(const SkinElementMarker &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementMarker &>(other); }

private:
    QString m_normalCloneId;
    QString m_activeCloneId;
    QString m_nodeId;
};
