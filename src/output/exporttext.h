#pragma once

#include <QString>

// A text of the export's messages, translated in the "Export" context.
QString exportText(const char *text);
