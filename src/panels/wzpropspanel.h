#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class WzCollapseHeader;

// A panel of collapsible sections stacked from top to bottom. Each section's open state is
// remembered under its shown title; in solo mode opening one section closes the others.
class WzPropsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit WzPropsPanel(QWidget *parent = nullptr);
    ~WzPropsPanel() override;

    // Registers a header that the subclass has already laid out with its content.
    void addHeader(WzCollapseHeader *header, bool defaultOpen);
    virtual void setSoloMode(bool v);
    bool isSoloMode() const { return soloMode; }
    const QList<WzCollapseHeader *> &sectionHeaders() const { return headers; }

    // The settings key of a section with this shown title.
    static QString sectionKey(const QString &title);

signals:
    void signalToggleSoloMode(bool value);

public slots:
    void slotPropertiesHeaderToggled(bool value);
    void slotPropertiesHeaderSoloMode(bool value);
    void openPropertiesHeader(WzCollapseHeader *h);

protected:
    QVBoxLayout *layout;

private:
    void openOnly(WzCollapseHeader *h);

    QList<WzCollapseHeader *> headers;
    bool soloMode = false;
};
