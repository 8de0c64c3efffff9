/*
 * Extends the rounded box with the options of a PDF viewer; its switches start on and the first
 * page is 1.
 */
#pragma once

#include "skin/elements/skinelementrectangle.h"

// A PDF viewer.
class SkinElementPdf : public SkinElementRectangle
{
public:
    explicit SkinElementPdf(const SkinSPtr &skin);
    SkinElementPdf(const SkinElementPdf &other) = default;
    ~SkinElementPdf() override;
    // Needed in this class because the inherited version would hand cloneOf() a plain
    // SkinElementRectangle.
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    // Must stay equal to the number writeConfig() stores.
    int typeId() const override { return 20; }

    QString pdfFile;
    bool pdfToolbar = true;
    bool pdfSidebar = true;
    bool pdfTextSearch = true;
    bool pdfAllowFullscreen = true;
    bool pdfAllowPrinting = true;
    bool pdfAllowDownload = true;
    bool pdfTools = true;
    bool pdfEnableLinks = true;
    int pdfStartPage = 1;
    bool unloadOnHide = true;

protected:
    SkinElementPdf &operator=(const SkinElementPdf &other) = default;
    // The cast is unchecked, so other has to be a SkinElementPdf.
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementPdf &>(other); }
};
