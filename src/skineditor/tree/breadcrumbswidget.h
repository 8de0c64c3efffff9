#pragma once

#include "skineditor/model/skinmodel2.h"

#include <QMap>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// The way back out of an expanded element, above the editing area: "Skin", the scroll
// areas and cloners that enclose the expanded element, and the expanded element itself.
// A link shows that element's subtree, or the whole skin. Hidden outside expanded mode.
class BreadcrumbsWidget : public QWidget
{
    Q_OBJECT

public:
    // The window owns the model and the widget alike.
    BreadcrumbsWidget(SkinModel2 *model, QWidget *parent = nullptr);
    ~BreadcrumbsWidget() override;

    SkinModel2 *model = nullptr;
    QHBoxLayout *layout = nullptr;
    QMap<QLabel *, SkinElementSPtr> labelElements;

public slots:
    void updateBreadcrumbs();
    void breadcrumbElementClicked();
};
