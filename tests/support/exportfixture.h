#pragma once

// A small object project on disk for the export tests: solid-colour JPEG images in a grid,
// the project file with one HTML5 output, loaded into a project.
#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"
#include "support/exportimages.h"
#include "support/projecttestsupport.h"

#include <QDir>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

namespace ExportFixture {

struct Project
{
    QString folder;
    QSharedPointer<WzObjectProject> project;

    RtvConfigObjectOutputHtmlCss *output() const
    {
        const auto outputs = project->config()->output()->outputs();
        return outputs.isEmpty() ? nullptr : qobject_cast<RtvConfigObjectOutputHtmlCss *>(outputs.first());
    }
    QString path(const QString &relative) const { return QDir(folder).filePath(relative); }
};

// Writes images "img_<column>_<row>.jpg" (those not listed in missing) of width x height,
// the project file with the given output, hotspot and further object elements, and loads it.
inline Project make(const QString &folder, int columns, int rows, QSize size, const QString &outputXml,
                    const QString &moreXml = {}, const QList<int> &missing = {})
{
    Project fixture;
    fixture.folder = folder;
    QString images;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString name = QStringLiteral("img_%1_%2.jpg").arg(column).arg(row);
            if (!missing.contains(column + columns * row))
                writeJpeg(QDir(folder).filePath(name), size.width(), size.height(), colourOf(column, row));
            images += QStringLiteral("<image><orderid>%1,%2,0,0</orderid><filename>%3</filename></image>")
                          .arg(column)
                          .arg(row)
                          .arg(name);
        }
    }
    const QString text = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n"
                                        "<rotavistaconfig rev=\"20533\" version=\"4.0beta\"><object>"
                                        "<input><images>%1</images><columns>%2</columns><rows>%3</rows>"
                                        "<states>1</states><animations>1</animations></input>"
                                        "<output>%4</output>%5</object></rotavistaconfig>\n")
                             .arg(images)
                             .arg(columns)
                             .arg(rows)
                             .arg(outputXml, moreXml);
    writeFile(QDir(folder).filePath(QStringLiteral("fixture.rtvx")), text.toUtf8());
    fixture.project.reset(new WzObjectProject);
    if (fixture.project->load(QDir(folder).filePath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()) != 0)
        qWarning("fixture project did not load");
    return fixture;
}

} // namespace ExportFixture
