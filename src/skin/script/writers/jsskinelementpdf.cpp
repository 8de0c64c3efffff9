#include "skin/script/writers/jsskinelementpdf.h"

#include "base/wztextutils.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/script/skinscripthelpers.h"

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QMap<QString, QString> JsSkinElementPdf::cssProperties() const
{
    QMap<QString, QString> css = JsSkinElementRectangle::cssProperties();
    if (preview) {
        css.insert(QStringLiteral("background-color"), QStringLiteral("white"));
        css.insert(QStringLiteral("background-image"), QStringLiteral("url(\"media/skin_pdf_bg.png\")"));
        css.insert(QStringLiteral("background-repeat"), QStringLiteral("repeat"));
    }
    return css;
}

QStringList JsSkinElementPdf::createElementCode() const
{
    QStringList lines = JsSkinElementRectangle::createElementCode();
    const QString id = jsId();
    const QString me = QStringLiteral("me._") + id;
    if (preview) {
        lines << QStringLiteral("%1.wzInitPdf = function() {};").arg(me);
        return lines;
    }
    const auto pdf = element.dynamicCast<SkinElementPdf>();
    if (!pdf)
        return lines;
    // Both separators: a path written on Windows names its file after the last backslash.
    const QString name = fileNameOfAnyPath(pdf->pdfFile);
    // Percent-encoded as a video's file is: the viewer fetches the address, where "#" or
    // "?" in a name would cut it short.
    mediaSource = name.isEmpty() ? QString() : QStringLiteral("media/") + encodeUrlPath(name);

    lines << QStringLiteral("els=%1__pdf=document.createElement('iframe');").arg(me)
          << QStringLiteral("els.className='wzskin wzskin_%1';").arg(typeKey())
          << scriptLines(QStringLiteral(R"js(
          els.setAttribute('style','position: absolute;');
          %1__pdf.setAttribute('frameborder', '0');
          %1__pdf.setAttribute('width', '100%');
          %1__pdf.setAttribute('height', '100%');
          )js")
                             .arg(me));
    // A frame may only go full screen when its page allows it.
    if (pdf->pdfAllowFullscreen)
        lines << QStringLiteral("%1__pdf.setAttribute('allowfullscreen', 'true');").arg(me);
    lines << scriptLines(QStringLiteral(R"js(
    el.appendChild(els);
    el.wzSubElement = els;
    )js"));
    // A page opened from disk may not hand the viewer its document (the browser forbids the
    // viewer to read files): a link in the element's place opens it in the browser's own viewer.
    lines << QStringLiteral("%1__pdflink=document.createElement('a');").arg(me)
          << scriptLines(QStringLiteral(R"js(
          %1__pdflink.setAttribute('target', '_blank');
          %1__pdflink.setAttribute('style', 'position: absolute; left: 0px; top: 0px; width: 100%; height: 100%; display: none; box-sizing: border-box; padding: 10px; font: 14px sans-serif; text-align: center; color: #202020; background: #f0f0f0;');
          el.appendChild(%1__pdflink);
          )js")
                             .arg(me));

    // The document's address is one encoded query value, so "&" or "#" in a file name
    // cannot add viewer options. An unload keeps the last source and sets the flag the
    // visibility code tests, so a document hidden with "unload on hide" loads again
    // when the element is shown.
    const QString options =
        QStringLiteral("&toolbar=%1&sidebar=%2&textsearch=%3&fullscreen=%4&printing=%5&download=%6&tools=%7&"
                       "enablelinks=%8#page=%9")
            .arg(boolText(pdf->pdfToolbar), boolText(pdf->pdfSidebar), boolText(pdf->pdfTextSearch),
                 boolText(pdf->pdfAllowFullscreen), boolText(pdf->pdfAllowPrinting), boolText(pdf->pdfAllowDownload),
                 boolText(pdf->pdfTools), boolText(pdf->pdfEnableLinks), QString::number(pdf->pdfStartPage));
    lines << scriptLines(QStringLiteral(R"js(
    %1.wzInitPdf = function(file) {
        if (file) {
            if (%1.wzPdfSource == file && !%1.wzPdfNotLoaded) return;
            %1.wzPdfNotLoaded = false;
            %1.wzPdfSource = file;
    )js")
                             .arg(me))
          // Read against the page itself: a page path that begins with "//" must not make its
          // folder a host.
          << QStringLiteral("\t\tlet pdfUrl = new URL(%1.wzPdfSource, window.location.href).href;").arg(me)
          << scriptLines(QStringLiteral(R"js(
                  if (window.location.protocol == 'file:') {
                      %1__pdf.setAttribute('src', '');
                      %1__pdf.style.display = 'none';
                      let linkProtocol = new URL(pdfUrl).protocol;
                      if (linkProtocol == 'file:' || linkProtocol == 'http:' || linkProtocol == 'https:') {
                          %1__pdflink.setAttribute('href', pdfUrl);
                          let name = pdfUrl.split('/').pop();
                          try { name = decodeURIComponent(name); } catch (e) {}
                          %1__pdflink.textContent = 'Open the PDF document ' + name;
                          %1__pdflink.style.display = 'block';
                      }
                      return;
                  }
          )js")
                             .arg(me))
          << QStringLiteral("\t\t%1__pdf.setAttribute('src', basePath + './3rdparty/pdfjs/web/viewer.html?file=' + "
                            "encodeURIComponent(pdfUrl) + '%2');")
                 .arg(me, options)
          << scriptLines(QStringLiteral(R"js(
                  %1__pdf.style.display = 'block';
              } else {
                  %1__pdf.setAttribute('src', '');
                  %1__pdf.style.display = 'none';
                  %1__pdflink.style.display = 'none';
                  %1.wzPdfNotLoaded = true;
              }
          }
          )js")
                             .arg(me));
    lines << scriptLines(QStringLiteral(R"js(
    %1.wzSetCurrentPage = function(page) {
        if (!isNaN(page) && page > 0) %1__pdf.contentWindow.PDFViewerApplication.page = page;
    }
    )js")
                             .arg(me));
    lines << QStringLiteral("%1.wzInitPdf('%2');").arg(me, jsEscapeString(mediaSource));
    return lines;
}
