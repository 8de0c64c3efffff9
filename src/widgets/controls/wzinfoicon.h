#pragma once

#include <QLabel>
#include <QString>

// A hint icon next to a field; a click shows the hint and reports the click, so that the
// owner can open the documentation it refers to.
class WzInfoIcon : public QLabel
{
    Q_OBJECT
public:
    explicit WzInfoIcon(const QString &toolTip = QString(), const QString &documentation = QString(),
                        const QString &secondReference = QString(), QWidget *parent = nullptr);

    QString documentation() const { return m_documentation; }
    QString secondReference() const { return m_secondReference; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_documentation;
    QString m_secondReference;
};
