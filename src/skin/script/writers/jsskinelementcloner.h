#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of cloners: the cloner's members, its paging and automatic positioning, and
// the update function that rebuilds one copy of the cloner's children per item of its
// data source (nodes, a table, translations, point hotspots or floor plans).
class JsSkinElementCloner : public JsSkinElementResizable
{
public:
    using JsSkinElementResizable::JsSkinElementResizable;

    QStringList createElementCode() const override;
    QMap<QString, QString> cssProperties() const override;
    void eventCode() override;
    QStringList updateCode() const override;

    // Centres the copies of a single row or column when they all fit; count is the
    // script expression of the number of items.
    QStringList centreOffsetCode(const QString &count) const;

private:
    QStringList pagingCode() const;
    QStringList autoPositionCode() const;
    QStringList filterFunctionCode() const;
    QStringList updateFunctionCode() const;
    QStringList inheritedTagsCode() const;
    QStringList dataCode() const;
};
