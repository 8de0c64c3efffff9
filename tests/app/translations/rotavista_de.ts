<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CurrentLanguage</name>
    <message>
        <source>English</source>
        <comment>Name of the language in it&apos;s language</comment>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Translation by &lt;a href=&quot;https://www.tallowmere.com/translations&quot;&gt;Your Name&lt;/a&gt;.</source>
        <translation>Übersetzung von Erika Muster.</translation>
    </message>
</context>
<context>
    <name>DlgObjectAbout</name>
    <message>
        <source>Object Movie Creator</source>
        <translation>Objektfilm-Ersteller</translation>
    </message>
</context>
</TS>
