#pragma once

#include "skin/elements/skinelementcontainer.h"

#include <QStringList>

// A container whose children the player repeats once per data row.
class SkinElementCloner : public SkinElementContainer
{
public:
    explicit SkinElementCloner(const SkinSPtr &skin);
    SkinElementCloner(const SkinElementCloner &other) = default;
    ~SkinElementCloner() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 17; }

    QStringList clonerFilterTags() const { return m_clonerFilterTags; }
    void setClonerFilterTags(const QStringList &tags) { m_clonerFilterTags = tags; }
    // Rows of the table source: tag, title and description joined by "|".
    QStringList clonerTitles() const { return m_clonerTitles; }
    void setClonerTitles(const QStringList &titles) { m_clonerTitles = titles; }

    int clonerDirection = 0; // horizontal, vertical, singlerow, singlecolumn
    bool clonerInvert = false;
    bool clonerCenter = false;
    bool clonerInvertOrder = false;
    bool clonerAutoSize = false;
    bool clonerTransition = false;
    double clonerTransitionTime = 1.0;
    float clonerRepeat = 1.0f;
    int clonerRepeatUnit = 2; // "rows"
    int clonerSource = 3;     // nodes, table, translations, hotspots, floorplans
    QString clonerFilterHsSkinId;
    bool clonerExpose = false;
    QString clonerExposeDescription;
    bool clonerInheritTags = true;
    bool clonerSkipEmpty = true;
    bool clonerScrollToView = true;

protected:
    SkinElementCloner &operator=(const SkinElementCloner &other) = default;
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementCloner &>(other); }

private:
    QStringList m_clonerFilterTags;
    QStringList m_clonerTitles;
};

// The fields of a row of a cloner's table: tag|title|description.
// The text before the first "|" (all of it without one).
QString pipeFieldFirst(const QString &row);
// Between the first and the second "|" (after the only one; all of it without one).
QString pipeFieldSecond(const QString &row);
// After the second "|", further ones included; empty with fewer than two.
QString pipeFieldRest(const QString &row);
