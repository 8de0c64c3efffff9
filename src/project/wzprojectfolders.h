#pragma once

#include <QDir>
#include <QStringList>

// Enters each sub-folder of names in turn, creating it when it is missing; stops at the deepest
// folder it could reach. The per-user folders of templates, backups and skins are made so.
QDir enterFolders(QDir dir, const QStringList &names);
