/*
 * Carries a file type and an address between the object and its config node, the type a word in
 * the node and a number here.
 */
#include "skin/media/skinexternalfile.h"

#include "config/hlxconfigskinexternalfile.h"
#include "config/vocabulary/skinvocabulary.h"

void SkinExternalFile::readConfig(HlxConfigSkinExternalFile *node)
{
    fileType = skinExternalFileTypeKeys.id(node->stringValue("filetype", QStringLiteral("css")), 1);
    url = node->url();
}

void SkinExternalFile::writeConfig(HlxConfigSkinExternalFile *node) const
{
    node->setStringValue("filetype", skinExternalFileTypeKeys.key(fileType));
    node->setUrl(url);
}
