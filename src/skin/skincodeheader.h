#pragma once

#include <QString>

// A code element's text may begin with a header comment "/*! ... */" that carries a
// style block ("<style>...</style>") and named JSON lists ("wzproperties": [...]).

// Splits a code text that begins with "/*!" into its header and the code after it.
// Nested comments inside the header are dropped first. header and body stay as they
// were when the comment is not closed.
void splitCodeHeader(const QString &code, QString &header, QString &body);
// The CSS between "<style>" and "</style>" of the header; empty without a header.
QString codeHeaderStyle(const QString &code);
// {"name": [...]}: a JSON object text holding the header's list of that name; empty
// when the header has none or its brackets do not close.
QString codeHeaderJsonBlock(const QString &code, const QString &name);
// The custom properties ("wzproperties") and variables ("wzvariables") a code declares.
QString codePropertiesJson(const QString &code);
QString codeHeaderVariables(const QString &code);
