#pragma once

#include "base/wzfilegate.h"
#include "base/wzreaderkinds.h"
#include "project/wzobjectproject.h"

#include "widgets/web/wzconfinedwebpage.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QWeakPointer>
#include <QWidget>

class QLabel;
class QWebChannel;
class QWebEngineView;

// The page of the 3D model preview: it stays on the program's own resources, and loads nothing
// else, not even what a model names on the web (its profile's requests are confined to them).
// Links to web addresses open in the desktop's browser; every other address is refused.
class WzThreeModelPage : public WzConfinedWebPage
{
    Q_OBJECT
public:
    explicit WzThreeModelPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

// The object the page reaches over the web channel as "callback".
class WzThreeCallback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString modelFileName READ modelFileName NOTIFY modelFileNameChanged)
public:
    explicit WzThreeCallback(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // Most bytes of a model file (its kind's in the readers' table).
    static constexpr qint64 MaxModelBytes = ModelFileBounds.maxBytes;
    // Bytes of the model one piece brings to the page.
    static constexpr qint64 PieceBytes = qint64(4) << 20;

    // The model file, read here (through the project's gate, within MaxModelBytes) so that the
    // page needs no file access: {"size": bytes, "pieces": count}, or {"error": why not}. The page
    // then asks for each piece, as base64, and puts them together: the model costs the file's
    // bytes once on either side, not a base64 text of all of it in several copies.
    Q_INVOKABLE QVariantMap modelFile();
    // Piece index of the model modelFile() read; empty past its end. The bytes are let go once
    // the last piece is taken.
    Q_INVOKABLE QString modelPiece(int index);

    QString modelFileName() const { return m_modelFileName; }
    // The model the project names, read through the project's gate.
    void setModelFile(const QString &fileName, const QString &absolutePath, const WzFileGate &gate);

signals:
    // The page's script connects to it over the web channel (resources/viewer3d/viewer.js)
    // and loads the new model; it is also the property's change notice the channel needs.
    void modelFileNameChanged(const QString &fileName);

private:
    QString m_modelFileName;
    QString m_absolutePath;
    WzFileGate m_gate;
    QByteArray m_modelBytes;
};

// The 3D model preview: a web view showing our page, which renders the project's model. Where
// the web engine cannot keep its pages in a sandbox it shows why instead, and no page.
class WzObjectThreeWidget : public QWidget
{
    Q_OBJECT
public:
    WzObjectThreeWidget(const WzObjectProjectSPtr &project, QWidget *parent = nullptr);

    // The input's model file; relative names are taken against the project's base folder.
    void setModelFileName(const QString &fileName);

    // Null where the web engine cannot run.
    WzThreeModelPage *page() const { return m_page; }
    WzThreeCallback *callback() const { return m_callback; }
    QWebEngineView *view() const { return m_view; }
    QLabel *refusalLabel() const { return m_refusal; }

private:
    QWeakPointer<WzObjectProject> m_project;
    QUrl m_pageUrl;
    QWebEngineView *m_view = nullptr;
    WzThreeModelPage *m_page = nullptr;
    QLabel *m_refusal = nullptr;
    QWebChannel *m_channel = nullptr;
    WzThreeCallback *m_callback = nullptr;
};
