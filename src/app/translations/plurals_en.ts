<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English forms of the messages that count with %n: one and more than one. -->
<TS version="2.1" language="en">
<context>
    <name>DlgObjectMainWindow</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n image(s) of the project &apos;%1&apos; cannot be found:
%2</source>
        <translation>
            <numerusform>%n image of the project &apos;%1&apos; cannot be found:
%2</numerusform>
            <numerusform>%n images of the project &apos;%1&apos; cannot be found:
%2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n image(s) cannot be shown as they should:
%1</source>
        <translation>
            <numerusform>%n image cannot be shown as it should:
%1</numerusform>
            <numerusform>%n images cannot be shown as they should:
%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message numerus="yes">
        <source>The crop at %1, %2 of %3 x %4 pixels lies wholly beside %n image(s) as they are exported (by their size, Rotate Images and their offsets), which leaves nothing of them: %5. Move the crop onto them in the Crop panel, or switch it off.</source>
        <translation>
            <numerusform>The crop at %1, %2 of %3 x %4 pixels lies wholly beside %n image as it is exported (by its size, Rotate Images and its offsets), which leaves nothing of it: %5. Move the crop onto it in the Crop panel, or switch it off.</numerusform>
            <numerusform>The crop at %1, %2 of %3 x %4 pixels lies wholly beside %n images as they are exported (by their size, Rotate Images and their offsets), which leaves nothing of them: %5. Move the crop onto them in the Crop panel, or switch it off.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The offsets move %n image(s) wholly out of the picture, which leaves nothing of them: %1. Change their offsets in the Transformation panel, or switch the offsets off.</source>
        <translation>
            <numerusform>The offsets move %n image wholly out of the picture, which leaves nothing of it: %1. Change its offset in the Transformation panel, or switch the offsets off.</numerusform>
            <numerusform>The offsets move %n images wholly out of the picture, which leaves nothing of them: %1. Change their offsets in the Transformation panel, or switch the offsets off.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n image file(s) not found: %1</source>
        <translation>
            <numerusform>%n image file not found: %1</numerusform>
            <numerusform>%n image files not found: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n image(s) could not be read:</source>
        <translation>
            <numerusform>%n image could not be read:</numerusform>
            <numerusform>%n images could not be read:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n photograph(s) hidden or in a hidden folder, not chosen by you: %1. Add them to the project again to publish them.</source>
        <translation>
            <numerusform>%n photograph is hidden or lies in a hidden folder, and you did not choose it: %1. Add it to the project again to publish it.</numerusform>
            <numerusform>%n photographs are hidden or lie in a hidden folder, and you did not choose them: %1. Add them to the project again to publish them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Published %n photograph(s) from outside the project folder &apos;%2&apos;: %1</source>
        <translation>
            <numerusform>Published %n photograph from outside the project folder &apos;%2&apos;: %1</numerusform>
            <numerusform>Published %n photographs from outside the project folder &apos;%2&apos;: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Published %n photograph(s) with other names (hard links), which may lie outside the project folder &apos;%2&apos;: %1</source>
        <translation>
            <numerusform>Published %n photograph that has other names (hard links), which may lie outside the project folder &apos;%2&apos;: %1</numerusform>
            <numerusform>Published %n photographs that have other names (hard links), which may lie outside the project folder &apos;%2&apos;: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Published the asset folder &apos;%1&apos;: %n file(s)</source>
        <translation>
            <numerusform>Published the asset folder &apos;%1&apos;: %n file</numerusform>
            <numerusform>Published the asset folder &apos;%1&apos;: %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The images have no size to cut into tiles: %n image file(s) not found: %1</source>
        <translation>
            <numerusform>The images have no size to cut into tiles: %n image file not found: %1</numerusform>
            <numerusform>The images have no size to cut into tiles: %n image files not found: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WzBatchObjectExporter</name>
    <message numerus="yes">
        <source>%n output(s)</source>
        <translation>
            <numerusform>%n output</numerusform>
            <numerusform>%n outputs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DockWidgetOutput</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The output &apos;%1&apos; would write over %n file(s) that no export of it wrote, or that were changed since:
%2
Replace them? They are kept until the export is complete, and come back when it fails or is canceled.</source>
        <translation>
            <numerusform>The output &apos;%1&apos; would write over %n file that no export of it wrote, or that was changed since:
%2
Replace it? It is kept until the export is complete, and comes back when it fails or is canceled.</numerusform>
            <numerusform>The output &apos;%1&apos; would write over %n files that no export of it wrote, or that were changed since:
%2
Replace them? They are kept until the export is complete, and come back when it fails or is canceled.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message numerus="yes">
        <source>The output &apos;%1&apos; would write over %n file(s) that no export of it wrote, or that were changed since: %2. Move them away, or let the export replace them (they are kept until it is complete): Generate in the window asks, and rotavista -x replaces them with --replace-files.</source>
        <translation>
            <numerusform>The output &apos;%1&apos; would write over %n file that no export of it wrote, or that was changed since: %2. Move it away, or let the export replace it (it is kept until it is complete): Generate in the window asks, and rotavista -x replaces it with --replace-files.</numerusform>
            <numerusform>The output &apos;%1&apos; would write over %n files that no export of it wrote, or that were changed since: %2. Move them away, or let the export replace them (they are kept until it is complete): Generate in the window asks, and rotavista -x replaces them with --replace-files.</numerusform>
        </translation>
    </message>
</context>
</TS>
