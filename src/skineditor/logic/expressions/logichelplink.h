#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The one way the logic editor's help links leave the program: the documentation page of a
// reference, under the documentation base of the setting "network/docsite", opened in the
// desktop browser. Tests put their own opener in place of the browser.

QUrl logicDocumentationUrl(const QString &reference);
bool openLogicDocumentation(const QString &reference);

using LogicHelpOpener = std::function<bool(const QUrl &url)>;
// Replaces the opener; an empty function restores the desktop browser.
void setLogicHelpOpener(const LogicHelpOpener &opener);
