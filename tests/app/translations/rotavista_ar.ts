<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>CurrentLanguage</name>
    <message>
        <source>English</source>
        <comment>Name of the language in it&apos;s language</comment>
        <translation>العربية</translation>
    </message>
    <message>
        <source>Translation by &lt;a href=&quot;https://www.tallowmere.com/translations&quot;&gt;Your Name&lt;/a&gt;.</source>
        <translation>Translation by &lt;a href=&quot;x&quot;&gt;Your Name&lt;/a&gt;.</translation>
    </message>
</context>
</TS>
