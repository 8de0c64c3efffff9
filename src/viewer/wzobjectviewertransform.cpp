// The transformation tool's sub-modes with their helper images, the warnings bar and auto crop.
#include "viewer/wzobjectviewer.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "image/widgets/wzprogressdialog.h"
#include "image/widgets/wzprogresswidget.h"
#include "viewer/wzobjectimageviewer.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

// Runs the transformation sub-modes, picks the two images that are compared in them, and warns
// when crop or dewobble values look unsuitable. The four mode flags exclude one another: switching
// one on clears the rest and requests helper images, which setHelperImages later loads for the
// mode then active. The crop warning compares the project's crop with what autoCropRect makes of
// it, and autoCrop proposes that same rectangle through a signal. The dewobble warning comes from
// the ratio of the two axis offsets. Flags, labels and bar are changed together so that they
// agree.
void WzObjectViewer::buildWarningsBar()
{
    m_warningsBar = new QWidget(this);
    auto *layout = new QHBoxLayout(m_warningsBar);
    m_warningIcon = new QLabel(m_warningsBar);
    m_warningIcon->setPixmap(
        QPixmap(QStringLiteral(":/images/warning.png")).scaledToHeight(16, Qt::SmoothTransformation));
    m_warningIcon->setFixedSize(16, 16);
    m_warningIcon->hide();
    QFont italic = font();
    italic.setItalic(true);
    m_cropWarningLabel = new QLabel(
        tr("Warning: You need to adjust the crop or use <a href='autocrop'>auto-crop</a> to cut off the background!"),
        m_warningsBar);
    // The warnings wrap: a line as long as their text would set the window's least width.
    WzRichTextGuard::markOwnRichText(m_cropWarningLabel);
    m_cropWarningLabel->setWordWrap(true);
    m_cropWarningLabel->setFont(italic);
    m_cropWarningLabel->hide();
    connect(m_cropWarningLabel, &QLabel::linkActivated, this, &WzObjectViewer::autoCrop);
    m_dewobbleWarningLabel = new QLabel(
        tr("Warning: Dewobble may not achieve accurate results. For better results, please adjust the dewobble "
           "parameters or <a href='anchorimage'>pick another anchor image!</a>"),
        m_warningsBar);
    WzRichTextGuard::markOwnRichText(m_dewobbleWarningLabel);
    m_dewobbleWarningLabel->setWordWrap(true);
    m_dewobbleWarningLabel->setFont(italic);
    m_dewobbleWarningLabel->hide();
    connect(m_dewobbleWarningLabel, &QLabel::linkActivated, this, &WzObjectViewer::focusDewobbleAnchorImage);
    layout->addWidget(m_warningIcon);
    layout->addWidget(m_cropWarningLabel);
    layout->addWidget(m_dewobbleWarningLabel);
    layout->addStretch();
    m_warningsBar->hide();
}

// Switches the mode for shifting single images. Leaving it requests no view load, unlike the other
// modes, because the main image here already is the one of the current cell.
void WzObjectViewer::toggleIndividualTransformMode(bool on)
{
    m_individualMode = on;
    // Enabled in both directions, since a dewobble axis mode may have locked the column before.
    m_columnBox->setEnabled(true);
    if (on) {
        m_dewobbleMajorMode = m_dewobbleMinorMode = m_rowOffsetMode = false;
        m_imageViewer->setDewobbleMode(false, DewobbleNone);
        m_pendingHelperImages = true;
    }
    m_imageViewer->setViewerMode(on ? ViewerModeIndividual : ViewerModeNone);
}

// Compares the anchor image with the one half the columns further on. The column box is locked
// because the anchor decides what is shown.
void WzObjectViewer::toggleDewobbleMajorMode(bool on)
{
    m_dewobbleMajorMode = on;
    m_columnBox->setEnabled(!on);
    if (on) {
        m_individualMode = m_dewobbleMinorMode = m_rowOffsetMode = false;
        m_imageViewer->setViewerMode(ViewerModeNone);
        m_pendingHelperImages = true;
    } else {
        // setHelperImages has replaced the main image by the anchor's, so the photograph of the
        // current cell has to be loaded again.
        m_pendingViewLoad = true;
    }
    m_imageViewer->setDewobbleMode(on, DewobbleMajorAxis);
}

// The counterpart for the other axis: it compares the images a quarter and three quarters of the
// columns after the anchor, again with the column locked.
void WzObjectViewer::toggleDewobbleMinorMode(bool on)
{
    m_dewobbleMinorMode = on;
    m_columnBox->setEnabled(!on);
    if (on) {
        m_individualMode = m_dewobbleMajorMode = m_rowOffsetMode = false;
        m_imageViewer->setViewerMode(ViewerModeNone);
        m_pendingHelperImages = true;
    } else {
        m_pendingViewLoad = true;
    }
    m_imageViewer->setDewobbleMode(on, DewobbleMinorAxis);
}

// Compares the current row with the one before it in the same column, so the column box is not
// locked here.
void WzObjectViewer::toggleRowOffsetMode(bool on)
{
    m_rowOffsetMode = on;
    if (on) {
        m_individualMode = m_dewobbleMajorMode = m_dewobbleMinorMode = false;
        m_imageViewer->setViewerMode(ViewerModeNone);
        m_pendingHelperImages = true;
    } else {
        m_pendingViewLoad = true;
    }
    m_imageViewer->setDewobbleMode(on, DewobbleRowOffset);
}

// Loads one cell of the grid in the calling thread. The result is null for an empty cell, and also
// for a failed load unless a placeholder was asked for.
WzImageSPtr WzObjectViewer::loadGridImage(const WzObjectProjectSPtr &project, int column, int row, int state,
                                          const WzProgressSPtr &progress, bool placeholder)
{
    const WzObjectImageSPtr cell = project->image(column, row, state, 0);
    WzImageSPtr image = cell ? cell->loadImage(progress) : WzImageSPtr();
    if (!image && placeholder) {
        if (const WzObjectImageSPtr current = project->image(column, row, state, 0))
            image = current->placeholderImage(progress);
    }
    return image;
}

// Loads the main and the helper image that the active mode compares, and waits for them behind a
// progress dialog. Without a mode it removes the helper and returns to the current cell.
void WzObjectViewer::setHelperImages()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    if (!ip)
        return;
    WzProgressDialog dialog(this);
    const WzProgressSPtr progress = dialog.progress();
    int column, row, state;
    navigationView(column, row, state);
    const RtvConfigObjectTransformDewobble *node = ip->transform()->dewobble(row, state);
    // Without dewobble settings for this row and state, the first column serves as the anchor.
    const int anchor = node ? node->anchorImage() : 0;
    // At least 1, so that the remainders below do not divide by zero in an empty project.
    const int columns = std::max(1, project->columns()), rows = std::max(1, project->rows());
    const QList<float> here{float(column), float(row), float(state), 0};
    // A cell that cannot be loaded shows the placeholder of the current cell.
    auto load = [&](int c, int r, bool placeholder) {
        WzImageSPtr image = loadGridImage(project, c, r, state, progress, false);
        if (!image && placeholder) {
            if (const WzObjectImageSPtr cell = project->image(column, row, state, 0))
                image = cell->placeholderImage(progress);
        }
        return image;
    };
    auto position = [&](int c, int r) { return QList<float>{float(c), float(r), float(state), 0}; };
    if (m_individualMode) {
        // The column before the first is the last: with 36 columns, column 0 is compared with 35.
        const int previous = column - 1 < 0 ? columns - 1 : column - 1;
        // Loaded without a placeholder, so the helper may be null here, whereas the other modes
        // ask for a substitute.
        m_helperImage = load(previous, row, false);
        m_helperImagePos = position(previous, row);
        // The main image is kept if it already shows this position, which saves a decode while
        // just the helper changes.
        if (m_mainImagePos != here) {
            m_mainImage = load(column, row, true);
            m_mainImagePos = here;
        }
    } else if (m_dewobbleMajorMode || m_rowOffsetMode) {
        const int a = m_dewobbleMajorMode ? anchor : column;
        m_mainImage = load(a, row, true);
        m_mainImagePos = position(a, row);
        if (m_dewobbleMajorMode) {
            // With 36 columns and anchor 30, 30 + 18 = 48 wraps round to column 12.
            const int h = (anchor + columns / 2) % columns;
            m_helperImage = load(h, row, true);
            m_helperImagePos = position(h, row);
        } else {
            // Row 0 is compared with the last row, so a project with one row compares it with
            // itself.
            const int p = row < 1 ? rows - 1 : row - 1;
            m_helperImage = load(column, p, true);
            m_helperImagePos = position(column, p);
        }
    } else if (m_dewobbleMinorMode) {
        // With 36 columns and anchor 30, the pair is 39 and 57, wrapped to columns 3 and 21. The
        // divisions drop fractions: 10 columns give steps of 2 and 7.
        const int q1 = (anchor + columns / 4) % columns;
        const int q3 = (anchor + columns * 3 / 4) % columns;
        m_mainImage = load(q1, row, true);
        m_mainImagePos = position(q1, row);
        m_helperImage = load(q3, row, true);
        m_helperImagePos = position(q3, row);
    } else {
        m_helperImage.reset();
        // No cell has negative coordinates, so this position marks that there is no helper.
        m_helperImagePos = {-1, -1, -1, -1};
        if (m_mainImagePos != here) {
            m_mainImage = load(column, row, true);
            m_mainImagePos = here;
        }
    }
    m_imageViewer->setHelperImage(m_helperImage);
    // The frame always needs an image; the main image stays null only for an empty cell.
    if (m_mainImage)
        m_imageViewer->setImage(m_mainImage);
}

// Shrinks the rectangle until it lies within every photograph of the grid after its shift. A
// photograph w wide with offset dx covers -dx to w - dx. For w = 1000 and a rectangle from 0 to
// 1000, an offset of 20 moves the right edge to 980, and one of -15 then moves the left edge to
// 15, which leaves a width of 965. Without a main image the sizes are unknown and the rectangle
// comes back unchanged.
QRect WzObjectViewer::autoCropRect(QRect rect)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return QRect();
    if (!m_mainImage)
        return rect;
    const int w = m_mainImage->width(), h = m_mainImage->height();
    for (int state = 0; state < project->states(); ++state) {
        for (int column = 0; column < project->columns(); ++column) {
            for (int row = 0; row < project->rows(); ++row) {
                // Row comes before column here, the other way round from project->image().
                const QPoint offset = project->imageOffset(row, column, state);
                const int dx = offset.x(), dy = offset.y();
                const int left = std::max(rect.x(), -dx);
                const int top = std::max(rect.y(), -dy);
                // Moving the left or top edge keeps the right and bottom edges in place.
                rect.setLeft(left);
                rect.setTop(top);
                // Compares x plus width, because QRect::right() is one less than that for
                // historical reasons.
                if (rect.x() + rect.width() > w - dx)
                    rect.setWidth(w - dx - rect.x());
                if (rect.y() + rect.height() > h - dy)
                    rect.setHeight(h - dy - rect.y());
            }
        }
    }
    return rect;
}

// Proposes the largest part of the present crop that the photographs cover. The project is not
// changed here; the signal carries the new crop to whoever applies it.
void WzObjectViewer::autoCrop()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    if (!ip)
        return;
    const QRect r = project->cropRect(WzImageSPtr());
    const QRect s = autoCropRect(r);
    const RtvConfigObjectCrop *node = ip->crop();
    auto *crop = new WzObjectCrop;
    // Just position and size are new. The remaining values are copied from the present settings,
    // so that applying the crop leaves them as they were.
    crop->enable = node->enable();
    crop->xpos = s.x();
    crop->ypos = s.y();
    crop->width = s.width();
    crop->height = s.height();
    crop->orientation = node->orientation();
    crop->bgColor = node->bgColor();
    crop->bgTransparent = node->bgTransparent();
    emit signalModifyCropObject(tr("Auto Crop"), crop, CropProperty(12));
}

// Warns if auto crop would change the present rectangle, which means that some shifted photograph
// does not cover it. Without a main image both rectangles are equal and the warning goes away. A
// dewobble warning is taken down as well.
void WzObjectViewer::updateCropWarning()
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!project)
        return;
    const QRect r = project->cropRect(WzImageSPtr());
    const QRect s = autoCropRect(r);
    m_cropWarning = s != r;
    m_dewobbleWarning = false;
    m_warningIcon->setVisible(m_cropWarning);
    m_cropWarningLabel->setVisible(m_cropWarning);
    m_dewobbleWarningLabel->hide();
    m_warningsBar->setVisible(m_cropWarning);
}

// Warns if the major and minor offsets are nearly equal in x or in y; one of the two is enough.
// Without dewobble settings it returns early and leaves the present warnings standing.
void WzObjectViewer::updateDewobbleWarning(int row, int state)
{
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    RtvConfigObjectImageProcessing *ip = imageProcessingOf(project);
    const RtvConfigObjectTransformDewobble *node = ip ? ip->transform()->dewobble(row, state) : nullptr;
    if (!node)
        return;
    auto close = [](int major, int minor) {
        // A minor offset of 0 has no ratio and counts as not close, even if the major one is 0
        // too.
        if (minor == 0)
            return false;
        const double ratio = double(major) / double(minor);
        // Offsets of 10 and 9 give about 1.11 and warn, 13 and 10 give 1.3 and do not. Opposite
        // signs give a negative ratio, which does not warn either.
        return 0.8 < ratio && ratio < 1.2;
    };
    const bool warning = close(node->majorOffX(), node->minorOffX()) || close(node->majorOffY(), node->minorOffY());
    m_cropWarning = false;
    m_dewobbleWarning = warning;
    m_warningIcon->setVisible(warning);
    m_dewobbleWarningLabel->setVisible(warning);
    m_cropWarningLabel->hide();
    m_warningsBar->setVisible(warning);
}

// Sets both warnings directly, without working them out, and can show them side by side, whereas
// the two update methods each hide the other's label.
void WzObjectViewer::showWarnings(bool cropWarning, bool dewobbleWarning)
{
    m_cropWarning = cropWarning;
    m_dewobbleWarning = dewobbleWarning;
    m_warningIcon->setVisible(cropWarning || dewobbleWarning);
    m_cropWarningLabel->setVisible(cropWarning);
    m_dewobbleWarningLabel->setVisible(dewobbleWarning);
    m_warningsBar->setVisible(cropWarning || dewobbleWarning);
}

void WzObjectViewer::focusDewobbleAnchorImage()
{
    // The dock is opened before the signal goes out, so that what receives the focus can already
    // be on screen. Without a host just the signal is sent.
    if (m_host)
        m_host->openPropertiesDock();
    emit signalFocusDewobbleAnchorImage();
}
