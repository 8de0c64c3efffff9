#pragma once

#include <QLabel>
#include <QString>

// A label standing for a file or URL (the stored file), which may differ from the text it
// shows. A clickable label is drawn like a link and reports left clicks.
class WzFileLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WzFileLabel(const QString &text = QString(), QWidget *parent = nullptr, Qt::WindowFlags flags = {},
                         bool clickable = false);

    // Stores the path; the shown text stays as it is.
    void setFile(const QString &path);
    QString storedFile() const { return m_file; }
    // The stored file in the system's separators; how owners read the value back.
    QString nativeFileName() const;
    // The text as the label draws it in its width: a path too long keeps its file name whole and
    // gives up the folders first.
    QString shownText() const;

public slots:
    virtual void openInFinder();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    void resetMinimumSize();

    bool clickable;
    QString m_file;
};
