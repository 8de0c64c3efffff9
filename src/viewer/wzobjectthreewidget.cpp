#include "viewer/wzobjectthreewidget.h"

#include "base/wzcappedread.h"
#include "base/wzwebenginesandbox.h"
#include "widgets/controls/wzlinks.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>

WzThreeModelPage::WzThreeModelPage(QWebEngineProfile *profile, QObject *parent)
    : WzConfinedWebPage(profile, parent)
{
}

bool WzThreeModelPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("qrc"))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        openExternalLink(url);
    return false;
}

QVariantMap WzThreeCallback::modelFile()
{
    m_modelBytes.clear();
    if (m_absolutePath.isEmpty())
        return {{QStringLiteral("error"), tr("No model file.")}};
    WzGatedFile file = m_gate.openFile(m_absolutePath);
    WzCappedRead read = readCapped(file, ModelFileBounds);
    if (!read.isRead())
        return {{QStringLiteral("error"), read.refusal}};
    m_modelBytes = std::move(read.bytes);
    return {{QStringLiteral("size"), m_modelBytes.size()},
            {QStringLiteral("pieces"), (m_modelBytes.size() + PieceBytes - 1) / PieceBytes}};
}

QString WzThreeCallback::modelPiece(int index)
{
    const qint64 start = qint64(index) * PieceBytes;
    if (index < 0 || start >= m_modelBytes.size())
        return {};
    const QString piece = QString::fromLatin1(m_modelBytes.mid(start, PieceBytes).toBase64());
    if (start + PieceBytes >= m_modelBytes.size())
        m_modelBytes.clear();
    return piece;
}

void WzThreeCallback::setModelFile(const QString &fileName, const QString &absolutePath, const WzFileGate &gate)
{
    const bool changed = fileName != m_modelFileName || absolutePath != m_absolutePath;
    m_modelFileName = fileName;
    m_absolutePath = absolutePath;
    m_gate = gate;
    if (changed)
        emit modelFileNameChanged(fileName);
}

WzObjectThreeWidget::WzObjectThreeWidget(const WzObjectProjectSPtr &project, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
{
    // The page lives in a static library's resources, which nothing else would pull in.
    Q_INIT_RESOURCE(viewer3d);
    m_pageUrl = QUrl(QStringLiteral("qrc:/resources/three/viewer.html"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_channel = new QWebChannel(this);
    m_callback = new WzThreeCallback(m_channel);
    // Without its sandbox the web engine would end the program, and the user's unsaved work.
    if (const QString refusal = WzWebEngineSandbox::refusal(); !refusal.isEmpty()) {
        m_refusal = new QLabel(tr("The 3D preview cannot be shown. %1").arg(refusal), this);
        m_refusal->setWordWrap(true);
        m_refusal->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_refusal);
        return;
    }
    // The page's own files and the model it is handed, whose parts come inside it (data and blob
    // addresses): nothing a model names elsewhere.
    m_page = new WzThreeModelPage(newConfinedProfile({"qrc", "data", "blob"}, this), this);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_channel->registerObject(QStringLiteral("callback"), m_callback);
    m_page->setWebChannel(m_channel, 0);
    m_view->load(m_pageUrl); // file-gate: the preview server's own address for the page the user previews
    m_view->show();
    layout->addWidget(m_view);
    auto *notes = new WzWebPageNotes(this);
    notes->follow(m_page);
    layout->addWidget(notes);
}

void WzObjectThreeWidget::setModelFileName(const QString &fileName)
{
    QString absolute;
    const WzObjectProjectSPtr project = m_project.toStrongRef();
    if (!fileName.isEmpty()) {
        absolute = fileName;
        if (QFileInfo(fileName).isRelative() && project)
            absolute = QDir(project->basePath(true)).absoluteFilePath(fileName);
    }
    // The project names the model: it is read as the project may read, never a pipe.
    m_callback->setModelFile(fileName, absolute, project ? project->fileGate() : WzFileGate());
}
