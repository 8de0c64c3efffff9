/*
 * Moves the settings of a PDF viewer element between its members and the config node, after the
 * rectangle base has handled its own. Both methods cover the same members, so a new setting has to
 * be added to both or it will not survive saving and loading.
 */
#include "skin/elements/skinelementpdf.h"

#include "config/hlxconfigskinelement.h"

SkinElementPdf::SkinElementPdf(const SkinSPtr &skin)
    : SkinElementRectangle(skin)
{
}

SkinElementPdf::~SkinElementPdf() = default;

void SkinElementPdf::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementRectangle::readConfig(node, archive);
    // Only the string is kept; archive is passed to the base call and no document is opened here.
    pdfFile = node->pdfFile();
    pdfToolbar = node->pdfToolbar();
    pdfSidebar = node->pdfSidebar();
    pdfTextSearch = node->pdfTextSearch();
    pdfAllowFullscreen = node->pdfAllowFullscreen();
    pdfAllowPrinting = node->pdfAllowPrinting();
    pdfAllowDownload = node->pdfAllowDownload();
    pdfTools = node->pdfTools();
    pdfEnableLinks = node->pdfEnableLinks();
    pdfStartPage = node->pdfStartPage();
    unloadOnHide = node->unloadOnHide();
}

void SkinElementPdf::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementRectangle::writeConfig(node, archive, counter);
    // Replaces the 7 the base call stored, so it has to come after that call.
    node->setElementType(20);
    node->setPdfFile(pdfFile);
    node->setPdfToolbar(pdfToolbar);
    node->setPdfSidebar(pdfSidebar);
    node->setPdfTextSearch(pdfTextSearch);
    node->setPdfAllowFullscreen(pdfAllowFullscreen);
    node->setPdfAllowPrinting(pdfAllowPrinting);
    node->setPdfAllowDownload(pdfAllowDownload);
    node->setPdfTools(pdfTools);
    node->setPdfEnableLinks(pdfEnableLinks);
    node->setPdfStartPage(pdfStartPage);
    node->setUnloadOnHide(unloadOnHide);
}
