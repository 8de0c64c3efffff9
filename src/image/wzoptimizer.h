#pragma once

#include <QObject>

// An empty object type, known to the meta-type system by name.
class WzOptimizer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
