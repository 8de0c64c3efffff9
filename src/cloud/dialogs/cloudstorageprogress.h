#pragma once
// How much of a cloud account's storage is used: a caption, a bar coloured by the share used
// and "used / limit". Hidden until an account with a storage limit is shown.
#include <QWidget>

class QLabel;
class QProgressBar;

class CloudStorageProgress : public QWidget
{
    Q_OBJECT
public:
    // Without showLabel the owner places the caption itself.
    explicit CloudStorageProgress(bool showLabel, QWidget *parent = nullptr);

    QLabel *captionLabel() const { return m_caption; }
    QProgressBar *bar() const { return m_bar; }
    QLabel *valueLabel() const { return m_value; }

public slots:
    void setStorage(qint64 usage, qint64 limit);

private:
    QLabel *m_caption;
    QProgressBar *m_bar;
    QLabel *m_value;
};
