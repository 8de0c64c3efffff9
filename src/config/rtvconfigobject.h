/*
 * Declares the typed view of an object movie project: RtvConfigObject at the root, with sections
 * for settings, input, control, user data, image processing, output and hotspots. Callers go from
 * the root through the section accessors and read or write single values through the accessors the
 * property macros declare. The sections do not refer to each other, so a rule that spans two of
 * them, such as a start column that fits the input grid, has to be kept by the caller. Section
 * pointers belong to the current tree and must be fetched again after it is rebuilt.
 */
#pragma once

#include "base/wzsystemutils.h"
#include "config/rtvconfigobjecthotspots.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "config/rtvconfigobjectoutput.h"
#include "config/wzconfigproject.h"

// The configuration tree of an object movie project, built on the document's <object>
// element. Building it completes the document: every single child element the tree knows
// is created when missing.

class RtvConfigObjectProjectSettings : public WzConfigNode
{
    Q_OBJECT
    // Language of the project's texts, "en-US" style.
    WZ_CONFIG_PROPERTY(QString, language, Language, "language", systemLanguageTag())
    WZ_CONFIG_PROPERTY(bool, translateHotspotMedia, TranslateHotspotMedia, "translatehotspotmedia", true)
    WZ_CONFIG_PROPERTY(QString, translationsPath, TranslationsPath, "translationspath", QStringLiteral("translations"))
    WZ_CONFIG_MAP(translationsAvailable, TranslationsAvailable, "translationsavailable")
    WZ_CONFIG_MAP(translationsNames, TranslationsNames, "translationsnames")
    WZ_CONFIG_MAP(translationsEnabled, TranslationsEnabled, "translationsenabled")
    WZ_CONFIG_PROPERTY(QString, cloudId, CloudId, "cloudid", QString())
    WZ_CONFIG_PROPERTY(QString, cloudAccountId, CloudAccountId, "cloudaccountid", QString())
    // Set while the files of the last publish are not all online: it failed or was stopped.
    WZ_CONFIG_PROPERTY(bool, cloudUploadIncomplete, CloudUploadIncomplete, "cloudincomplete", false)

public:
    // Nothing to build here: the settings have no child wrappers, and the macros cover the values
    // and translation maps.
    explicit RtvConfigObjectProjectSettings(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// One input image, the element "image".
class RtvConfigObjectInputImage : public WzConfigNode
{
    Q_OBJECT
    // Grid position "column,row,state,animation".
    WZ_CONFIG_PROPERTY(QString, orderId, OrderId, "orderid", QString())
    WZ_CONFIG_PROPERTY(QString, filename, Filename, "filename", QString())

public:
    explicit RtvConfigObjectInputImage(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// Holds the wrappers of the "image" elements and deletes those in its list when destroyed.
// Pointers from images() or addImage() must therefore not be used after this node is gone or after
// removeAllImages().
class RtvConfigObjectInputImages : public WzConfigNode
{
    Q_OBJECT

public:
    explicit RtvConfigObjectInputImages(const QDomNode &node);
    ~RtvConfigObjectInputImages() override;

    // Returns a copy of the pointer list, so a loop over it is not disturbed by addImage(). The
    // images are shared, not copied.
    QList<RtvConfigObjectInputImage *> images() const { return m_images; }
    // Passes on nothing but the tag, so the caller sets the order id and file name of the new
    // image.
    RtvConfigObjectInputImage *addImage();
    void removeAllImages();

private:
    QList<RtvConfigObjectInputImage *> m_images;
};

// Describes the source images as a grid of columns, rows, states and animations. The defaults give
// 12 x 1 x 1 x 1 = 12 positions. With the default sequence pattern, row 0 and column 5 form the
// name "image_0_5.jpg".
class RtvConfigObjectInput : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, columns, Columns, "columns", 12)
    WZ_CONFIG_PROPERTY(int, rows, Rows, "rows", 1)
    WZ_CONFIG_PROPERTY(int, states, States, "states", 1)
    WZ_CONFIG_PROPERTY(int, animations, Animations, "animations", 1)
    WZ_CONFIG_ENUM(inputType, InputType, "type", WzConfigEnum::ObjectInputType, "images", 0)
    // Forms an image file name from row and column.
    WZ_CONFIG_PROPERTY(QString, sequencePattern, SequencePattern, "sequencepattern",
                       QStringLiteral("'image_'+ (row) + '_' + (column) + '.jpg'"))
    WZ_CONFIG_PROPERTY(QString, modelFilename, ModelFilename, "modelfilename", QString())

public:
    // Wraps the "images" child, so building the input section also builds the wrappers of its
    // images.
    explicit RtvConfigObjectInput(const QDomNode &node);

    // Assigned in the constructor and not changed afterwards, so the pointer stays the same for
    // the life of this node.
    RtvConfigObjectInputImages *inputImages() const { return m_inputImages; }

private:
    RtvConfigObjectInputImages *m_inputImages = nullptr;
};

// Holds how the object is turned, zoomed and first shown. The start column, row and state are
// plain numbers that nothing here checks against the sizes in RtvConfigObjectInput, so look at
// them again when the grid shrinks. The two zoom limits, "zoommax" and "zoommaxpixels", have
// separate keys, so setting one leaves the other as it was.
class RtvConfigObjectControl : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(bool, wrapHorizontal, WrapHorizontal, "wraphorizontal", true)
    WZ_CONFIG_PROPERTY(bool, wrapVertical, WrapVertical, "wrapvertical", false)
    WZ_CONFIG_PROPERTY(bool, reverseHorizontal, ReverseHorizontal, "reversehorizontal", false)
    WZ_CONFIG_PROPERTY(bool, reverseVertical, ReverseVertical, "reversevertical", false)
    WZ_CONFIG_PROPERTY(bool, swapVerticalHorizontal, SwapVerticalHorizontal, "swapverticalhorizontal", false)
    WZ_CONFIG_PROPERTY(int, startColumn, StartColumn, "startcolumn", 0)
    WZ_CONFIG_PROPERTY(int, startRow, StartRow, "startrow", 0)
    WZ_CONFIG_PROPERTY(int, startState, StartState, "startstate", 0)
    WZ_CONFIG_ENUM(controlType, ControlType, "type", WzConfigEnum::ObjectControlType, "grabber", 0)
    WZ_CONFIG_PROPERTY(bool, allowZoom, AllowZoom, "allowzoom", true)
    WZ_CONFIG_PROPERTY(bool, autoMoveMode, AutoMoveMode, "automovemode", true)
    WZ_CONFIG_PROPERTY(double, zoomDefault, ZoomDefault, "zoomdefault", 1.0)
    WZ_CONFIG_ENUM(zoomMaxUnit, ZoomMaxUnit, "zoommaxunit", WzConfigEnum::ZoomMaxUnit, "pixels", 1)
    WZ_CONFIG_PROPERTY(double, zoomMax, ZoomMax, "zoommax", 2.0)
    WZ_CONFIG_PROPERTY(double, zoomMaxPixels, ZoomMaxPixels, "zoommaxpixels", 2.0)
    WZ_CONFIG_PROPERTY(double, centerX, CenterX, "centerx", 0.0)
    WZ_CONFIG_PROPERTY(double, centerY, CenterY, "centery", 0.0)
    WZ_CONFIG_PROPERTY(double, panMin, PanMin, "panmin", 0.0)
    WZ_CONFIG_PROPERTY(double, panMax, PanMax, "panmax", 360.0)
    WZ_CONFIG_PROPERTY(double, tiltMin, TiltMin, "tiltmin", 0.0)
    WZ_CONFIG_PROPERTY(double, tiltMax, TiltMax, "tiltmax", 90.0)

public:
    explicit RtvConfigObjectControl(const QDomNode &node)
        : WzConfigNode(node)
    {
    }
};

// Joins fixed text fields with a child node for custom properties. A new fixed field needs only
// another macro line, while the custom ones are reached through customProps().
class RtvConfigObjectUserdata : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, title, Title, "title", QString())
    WZ_CONFIG_PROPERTY(QString, description, Description, "description", QString())
    WZ_CONFIG_PROPERTY(QString, author, Author, "author", QString())
    // Free text, never parsed.
    WZ_CONFIG_PROPERTY(QString, dateTime, DateTime, "datetime", QString())
    WZ_CONFIG_PROPERTY(QString, copyright, Copyright, "copyright", QString())
    WZ_CONFIG_PROPERTY(QString, source, Source, "source", QString())
    WZ_CONFIG_PROPERTY(QString, information, Information, "information", QString())
    WZ_CONFIG_PROPERTY(QString, comment, Comment, "comment", QString())

public:
    // Wraps the "customprops" child, which is why this constructor is not inline like those of the
    // plain value nodes.
    explicit RtvConfigObjectUserdata(const QDomNode &node);

    WzConfigCustomPropsValues *customProps() const { return m_customProps; }

private:
    WzConfigCustomPropsValues *m_customProps = nullptr;
};

// Root of the tree. Its own values are read like those of the other nodes, while the sections are
// separate wrappers that deleteChildNodes() destroys and createChildNodes() makes anew.
class RtvConfigObject : public WzConfigProject
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, filename, Filename, "filename", QString())
    // Folder of the input image files.
    WZ_CONFIG_PROPERTY(QString, basePath, BasePath, "basepath", QString())
    // For templates and scripts, which reach the user data through the object.
    Q_PROPERTY(RtvConfigObjectUserdata *userdata READ userdata WRITE setUserdata)

public:
    // Leaves the object with its sections in place, so callers need not call createChildNodes()
    // themselves after construction.
    explicit RtvConfigObject(const QDomNode &node);

    RtvConfigObjectProjectSettings *projectSettings() const { return m_projectSettings; }
    RtvConfigObjectUserdata *userdata() const { return m_userdata; }
    // Replaces the pointer only and writes nothing to the document. The object set last is also
    // the one deleteChildNodes() destroys.
    void setUserdata(RtvConfigObjectUserdata *userdata);
    RtvConfigObjectInput *input() const { return m_input; }
    RtvConfigObjectControl *control() const { return m_control; }
    RtvConfigObjectImageProcessing *imageProcessing() const { return m_imageProcessing; }
    RtvConfigObjectHotspots *hotspots() const { return m_hotspots; }
    RtvConfigObjectOutput *output() const { return m_output; }

    // Ends the life of the section wrappers, so drop pointers to them first and call
    // createChildNodes() before using the sections again.
    void deleteChildNodes() override;
    // Overwrites the section pointers without freeing what they held, so on a built tree
    // deleteChildNodes() has to run first.
    void createChildNodes() override;

private:
    // The section pointers start as null and are filled when the constructor calls
    // createChildNodes().
    RtvConfigObjectProjectSettings *m_projectSettings = nullptr;
    RtvConfigObjectUserdata *m_userdata = nullptr;
    RtvConfigObjectInput *m_input = nullptr;
    RtvConfigObjectControl *m_control = nullptr;
    RtvConfigObjectImageProcessing *m_imageProcessing = nullptr;
    RtvConfigObjectHotspots *m_hotspots = nullptr;
    RtvConfigObjectOutput *m_output = nullptr;
};
