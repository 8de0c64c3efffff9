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
    // wzUpdate, which rebuilds the copies, in the order it runs: the size of the grid, the
    // filter, the check whether anything changed, the items, the loop that makes one copy
    // per item, and the end of a build.
    QStringList updateFunctionCode() const;
    QStringList gridSizeCode() const;
    QStringList filterCode() const;
    QStringList rebuildCheckCode() const;
    QStringList itemListCode() const;
    QStringList itemLoopHeadCode() const;
    QStringList tableLoopHeadCode() const;
    QStringList instanceCode() const;
    QStringList gridStepCode() const;
    QStringList updateEndCode() const;
    QStringList inheritedTagsCode() const;
    QStringList dataCode() const;
    // The line with the cloner's script identifier for every "%1" ("me._%1" is its div).
    QString withId(QString line) const;
    QString withId(const char *line) const;
};
