#pragma once

#include "skin/media/wzskinimage.h"
#include "skineditor/controller/skinelementtools.h"
#include "skineditor/controller/skinundocommand.h"

class SkinPictureStore;

// Creates an element of a drawing tool's kind with a free ID ("Rectangle 1") under a
// parent, and makes it the selected, active element. The first redo builds the element;
// later redos and undos move that same element in and out of the tree, so commands
// pushed after this one keep finding it.
class CreateElementUndoCommand : public SkinUndoCommand
{
public:
    // The rectangle is in canvas pixels. Without a parent the element goes under the
    // active element, or under the root.
    CreateElementUndoCommand(const SkinModel2SPtr &model, SkinElementTools::ElementTool tool, float x, float y,
                             float width, float height, const SkinElementSPtr &parentElement = {},
                             QUndoCommand *parent = nullptr);

    // Contents of image and button (image), SVG and Lottie elements; set before the push.
    void setImage(const WzSkinImage &image) { m_image = image; }
    void setSourceFilename(const QString &fileName) { m_sourceFilename = fileName; }
    void setSvgData(const QByteArray &data) { m_svgData = data; }
    void setLottieData(const QByteArray &data) { m_lottieData = data; }
    // Takes the store's copies of the picture or SVG document set (SkinElement::admitPictures).
    bool admitPictures(SkinPictureStore &store);

    // The ID base of a tool's elements ("Rectangle"); empty for a tool that builds none.
    static QString idBase(SkinElementTools::ElementTool tool);

protected:
    void applyChange(const SkinModel2SPtr &m) override;
    void revertChange(const SkinModel2SPtr &m) override;
    void logFields(SkinUndoLog &line) const override;

private:
    SkinElementSPtr build(const SkinModel2SPtr &model) const;

    SkinElementSPtr m_parentElement;
    SkinElementSPtr m_element;
    SkinElementSPtr m_previousActiveElement;
    SkinElementTools::ElementTool m_tool;
    float m_x;
    float m_y;
    float m_width;
    float m_height;
    WzSkinImage m_image;
    QByteArray m_svgData;
    QByteArray m_lottieData;
    QString m_sourceFilename;
};
