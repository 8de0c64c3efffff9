/*
 * Looks texts up in Qt's installed translators; one without a translation comes back unchanged.
 */
#include "output/exporttext.h"

#include <QCoreApplication>

QString exportText(const char *text)
{
    return QCoreApplication::translate("Export", text);
}
