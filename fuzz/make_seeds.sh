#!/bin/bash
# Writes the fuzz targets' seed corpora under fuzz/seeds/<target>/: small valid files of
# every reader, which the fuzzers start from and CTest replays. Only missing folders are written, so
# the committed seeds stay as they are; delete a folder to make it anew.
# Usage: fuzz/make_seeds.sh [build directory with the seed makers, default build]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target make_quicktime_seeds make_ptp_seeds -j2
seeds=fuzz/seeds
mkdir -p "$seeds"

# Small valid files of every image format (under the fuzzers' 64 KB input limit).
if [ ! -d "$seeds/tif" ]; then
  mkdir -p "$seeds"/{tif,psd,psb,kro,bin,fakeimg,jpg,png}
  convert -size 37x21 gradient:red-blue -alpha set "$seeds/tif/rgba.tif"
  convert -size 37x21 gradient: -depth 16 -compress lzw "$seeds/tif/grey16-lzw.tif"
  convert -size 600x40 gradient:red-blue -compress zip -define tiff:tile-geometry=256x256 "$seeds/tif/tiled.tif"
  tiffcp -c lzw:2 -r 3 "$seeds/tif/rgba.tif" "$seeds/tif/predictor.tif"
  tiffcp -c packbits -B "$seeds/tif/rgba.tif" "$seeds/tif/packbits-be.tif"
  convert -size 37x21 gradient:red-blue "$seeds/psd/rgb.psd"
  convert -size 37x21 gradient: -compress rle "$seeds/psd/grey-rle.psd"
  cp "$seeds/psd/rgb.psd" "$seeds/psb/rgb.psd"
  convert -size 37x21 gradient:red-blue "$seeds/jpg/rgb.jpg"
  convert -size 37x21 gradient:red-blue -alpha set "$seeds/png/rgba.png"
  # Every colour type, bit depth, interlacing and the chunks the reader looks at.
  python3 fuzz/make_png_seeds.py "$seeds/png"
  # A tiled TIFF with its pyramid in the file, read tile by tile on demand.
  convert -size 1100x600 gradient:red-blue -depth 8 "$seeds/tif/gradient.png"
  vips tiffsave "$seeds/tif/gradient.png" "$seeds/tif/pyramid.tif" --tile --pyramid --tile-width 512 \
    --tile-height 512 --compression deflate
  rm "$seeds/tif/gradient.png"
  # Strips over more than one tile, so that a tiled read builds its pyramid alongside.
  convert -size 600x530 gradient:green-blue -depth 8 -compress zip "$seeds/tif/strips.tif"
  printf 'KRO\x01\x00\x00\x00\x03\x00\x00\x00\x02\x00\x00\x00\x08\x00\x00\x00\x03' >"$seeds/kro/rgb.kro"
  head -c 18 /dev/urandom >>"$seeds/kro/rgb.kro"
  head -c 600 /dev/urandom >"$seeds/bin/dump.bin"
  echo '{"width": 700, "height": 600, "depth": 16, "metadata": {"tags": ["a"], "latitude": 1}}' \
    >"$seeds/fakeimg/small.fakeimg"
fi
# The PNG text chunks, and what a stranger's picture is looked through as before Qt's handlers get
# it: the image seeds, with texts, two profiles and strip tables of bytes.
if [ ! -d "$seeds/pngtexts" ]; then
  mkdir -p "$seeds/picturehandoff"
  cp "$seeds/png/c2-d8.png" "$seeds/png/c3-d8-adam7.png" "$seeds/tif/rgba.tif" "$seeds/tif/tiled.tif" \
    "$seeds/picturehandoff/"
  python3 fuzz/make_handoff_seeds.py "$seeds/pngtexts" "$seeds/picturehandoff"
fi
# What GIF, WebP, BMP and JPEG files claim: a file of each as made, an animation of each of GIF and
# WebP, run-length BMP rows, a progressive JPEG, and claims beyond a screen, a canvas and the rows.
if [ ! -d "$seeds/pictureclaims" ]; then
  mkdir -p "$seeds/pictureclaims"
  convert -size 37x21 gradient:red-blue "$seeds/pictureclaims/still.gif"
  convert -delay 10 -size 37x21 gradient:red-blue gradient:blue-red -loop 0 "$seeds/pictureclaims/animation.gif"
  convert -size 37x21 gradient:red-blue -define webp:lossless=true "$seeds/pictureclaims/lossless.webp"
  convert -size 37x21 gradient:red-blue -quality 50 "$seeds/pictureclaims/lossy.webp"
  convert -delay 10 -size 37x21 gradient:red-blue gradient:blue-red -loop 0 "$seeds/pictureclaims/animation.webp"
  convert -size 37x21 gradient:red-blue "$seeds/pictureclaims/rgb.bmp"
  convert -size 37x21 gradient:red-blue -colors 16 -compress rle "BMP3:$seeds/pictureclaims/rle.bmp"
  convert -size 37x21 gradient:red-blue "BMP2:$seeds/pictureclaims/core.bmp"
  convert -size 37x21 gradient:red-blue -interlace plane "$seeds/pictureclaims/progressive.jpg"
  cp "$seeds/jpg/rgb.jpg" "$seeds/pictureclaims/"
  python3 fuzz/make_claims_seeds.py "$seeds/pictureclaims"
fi
# The picture digest reads every image format: the image seeds, and a BigTIFF of each byte order.
if [ ! -d "$seeds/picturedigest" ]; then
  mkdir -p "$seeds/picturedigest"
  cp "$seeds/jpg/rgb.jpg" "$seeds/png/rgba.png" "$seeds/png/c3-d8.png" "$seeds/tif/rgba.tif" "$seeds/tif/tiled.tif" \
    "$seeds/psd/rgb.psd" "$seeds/psd/grey-rle.psd" "$seeds/kro/rgb.kro" "$seeds/picturedigest/"
  tiffcp -8 "$seeds/tif/rgba.tif" "$seeds/picturedigest/big.tif"
  tiffcp -8 -B "$seeds/tif/tiled.tif" "$seeds/picturedigest/big-tiled-be.tif"
  convert -size 37x21 gradient:red-blue "$seeds/picturedigest/big.psb"
  # A directory whose count times its entry size wraps to nothing.
  python3 -c 'import struct, sys; open(sys.argv[1], "wb").write(b"II+\0" + struct.pack("<HHQQ", 8, 0, 16, 1 << 62) + bytes(64))' \
    "$seeds/picturedigest/entries-2e62.tif"
fi
# Skin archives made by zip and by Python, and small skin documents.
if [ ! -d "$seeds/zipreader" ]; then
  mkdir -p "$seeds/zipreader" "$seeds/skinxml"
  work=$(mktemp -d)
  mkdir -p "$work/images"
  printf '<skin><elements><element><type>container</type><id>a</id></element></elements></skin>' >"$work/skin.xml"
  printf 'not really a picture' >"$work/images/a.png"
  (cd "$work" && zip -q -r -X "$OLDPWD/$seeds/zipreader/zip.wzsk" . && zip -q -0 -fd -fz- "$OLDPWD/$seeds/zipreader/stored.wzsk" skin.xml)
  python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
z.writestr("skin.xml", "<skin/>" * 40)
z.writestr("bilder/été.png", "x")
z.close()' "$seeds/zipreader/python.wzsk"
  cp "$work/skin.xml" "$seeds/skinxml/plain.xml"
  cat >"$seeds/skinxml/legacy.xml" <<'XML'
<skin><version>2</version><width>300</width><elements>
 <element><type>container</type><id>Box 1</id><anchor>4</anchor><x>10</x><y>20</y><width>200</width><height>100</height>
  <element><type>container</type><id>box_1</id><anchor>8</anchor><xunit>percent</xunit><x>5</x><wunit>percent</wunit><width>0</width>
   <logicblock><logicproperty>position</logicproperty><expression><newvalue>100/50</newvalue>
    <condition><logictrigger>variable</logictrigger><variablename>v</variablename></condition></expression></logicblock>
   <logicblock><logicproperty>size</logicproperty><expression><newvalue>10</newvalue></expression></logicblock>
  </element>
  <action><type>toggleposition</type><actionvalue>1</actionvalue><actionvalue2>2</actionvalue2>
   <filterexpression><condition><logictrigger>fov</logictrigger></condition></filterexpression></action>
  <action><type>rotatepan</type><actionvalue>x</actionvalue></action>
  <modifier><type>movex</type><source>tilt</source><factor>0.5</factor></modifier>
 </element>
 <element><type>swf</type></element><element><image>a.png</image><imageover>b.png</imageover></element>
</elements></skin>
XML
  rm -rf "$work"
fi
# Numbers of a skin, one a line: plain, signed, with exponents, at and past the float range.
if [ ! -d "$seeds/skinscriptnumbers" ]; then
  mkdir -p "$seeds/skinscriptnumbers"
  printf '10\n20\n30.5\n-40\n100\n50\n45\n1.5\n0.5\n0.8\n' >"$seeds/skinscriptnumbers/plain.txt"
  printf '3.4e38\n-3.4e38\n1e-45\n0\n-0\n1e39\n' >"$seeds/skinscriptnumbers/range.txt"
  printf '1,5\n 7 \n+3\n.5\n5.\n0x10\n' >"$seeds/skinscriptnumbers/forms.txt"
fi
# Small movies made by the tests' movie builder.
if [ ! -d "$seeds/quicktime" ]; then
  mkdir -p "$seeds/quicktime"
  "$build/tests/fuzzreplay/make_quicktime_seeds" "$seeds/quicktime"
fi
# Small PO files: a template of ours, a translation as msginit and editors leave it.
if [ ! -d "$seeds/pofile" ]; then
  mkdir -p "$seeds/pofile"
  printf '#, fuzzy\nmsgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"X-Source-Language: en\\n"\n\n#. User Data Title|x\nmsgid "It\x27s \\"q\\"\\t\\n"\nmsgstr ""\n\n' \
    >"$seeds/pofile/template.pot"
  cat >"$seeds/pofile/de_AT.po" <<'PO'
# German translation.
#, fuzzy
msgid ""
msgstr ""
"Language: de_AT\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

#. Point Hotspot: h1 / Title
#: skin.xml:12
#, fuzzy, c-format
#| msgid "Zoom"
msgctxt "menu"
msgid "Zoom in"
msgstr "Vergrößern"

msgid "%d image"
msgid_plural "%d images"
msgstr[0] "%d Bild"
msgstr[1] "%d Bilder"

msgid ""
"two\n"
"lines"
msgstr "zwei\nZeilen"

#~ msgid "Old"
#~ msgstr "Alt"
PO
  printf '\xff\xfem\x00s\x00g\x00i\x00d\x00 \x00"\x00a\x00"\x00\r\x00\n\x00' >"$seeds/pofile/utf16.po"
fi
# One valid answer per reader of PTP data.
if [ ! -d "$seeds/ptpdataset" ]; then
  mkdir -p "$seeds/ptpdataset"
  "$build/tests/fuzzreplay/make_ptp_seeds" "$seeds/ptpdataset"
fi
# Project files: the new-project template, the test suite's project with hotspots and masks, and
# small ones with a sequence pattern, user texts with includes and placeholders, and an old version.
if [ ! -d "$seeds/projectfile" ]; then
  mkdir -p "$seeds/projectfile"
  cp resources/new_project.rtvx tests/fixtures/project/elements.rtvx "$seeds/projectfile/"
  cat >"$seeds/projectfile/sequence.rtvx" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<rotavistaconfig version="4.0beta"><object><input><type>sequence</type>
<sequencepattern>'img_' + fill(column,3,'0') + '_' + rfill(row,2) + '.jpg'</sequencepattern>
<columns>4</columns><rows>2</rows><states>1</states><animations>1</animations></input>
<userdata><title>$n &lt;!-- @inc.txt --&gt;</title><description>&lt;!-- /md --&gt;*x* $(n) $(t) $ut</description></userdata>
<output><htmlcss><filename>output/object.xml</filename><html><filename>$d/output/index.html</filename></html></htmlcss></output>
<basepath>sub</basepath></object></rotavistaconfig>
XML
  cat >"$seeds/projectfile/version3.rtvx" <<'XML'
<rotavistaconfig version="3.1"><object><input><images><image><orderid>3</orderid><filename>a.jpg</filename></image>
<image><orderid>0,0,0,0</orderid><filename>C:/x/y.png</filename></image></images><columns>4</columns></input>
<output><htmlcss><allowzoom>1</allowzoom><zoommax>3</zoommax></htmlcss></output>
<hotspots><hotspot><id>h</id><type>poly</type><polyitem><polygons>(0,0)(5,5)(0,5)</polygons></polyitem></hotspot></hotspots>
</object></rotavistaconfig>
XML
fi
# Answers of a network camera's event loop and of the cloud service's lists.
if [ ! -d "$seeds/camerajson" ]; then
  mkdir -p "$seeds/camerajson" "$seeds/cloudjson"
  cat >"$seeds/camerajson/events.json" <<'JSON'
{"id":1,"result":[{"type":"availableApiList","names":["getEvent","setFNumber","actTakePicture"]},
{"type":"cameraStatus","cameraStatus":"IDLE"},null,
{"type":"shutterSpeed","currentShutterSpeed":"1/60","shutterSpeedCandidates":["1/30","1/60","1/125"]},
{"type":"fNumber","currentFNumber":"5.6","fNumberCandidates":["4.0","5.6","8.0"]},
{"type":"isoSpeedRate","currentIsoSpeedRate":"100","isoSpeedRateCandidates":["100","200"]},
{"type":"exposureMode","currentExposureMode":"Manual","exposureModeCandidates":["Manual","Program Auto"]},
{"type":"stillQuality","stillQuality":"Fine","candidate":["Fine","Standard"]},
{"type":"postviewImageSize","currentPostviewImageSize":"2M"},{"type":"liveviewStatus","liveviewStatus":true},
{"type":"batteryInfo","batteryInfo":[{"levelNumer":2,"levelDenom":3}]},{"type":"takePicture"}]}
JSON
  printf '{"id":1,"result":[{"type":"batteryInfo","batteryInfo":[{"levelNumer":-1,"levelDenom":0}]}]}' \
    >"$seeds/camerajson/battery.json"
  printf '{"id":1,"error":[40400,"Not Available Now"]}' >"$seeds/camerajson/error.json"
  cat >"$seeds/cloudjson/accounts.json" <<'JSON'
[{"_id":"acc1","accountName":"acc1","accountLabel":"Studio","folder":"f","created":"2023-04-05T06:07:08.123Z",
"limits":{"storage":1000000000,"projectLimit":10},"storage":{"usage":1000,"limit":5000000000.0},
"projects":{"usage":0,"limit":10},"user":{"usage":1,"limit":3}}]
JSON
  cat >"$seeds/cloudjson/projects.json" <<'JSON'
[{"_id":"p1","name":"Mug","folder":"auto-1","publicUrl":"https://x/pub/p1/","privateUrl":"https://x/priv/p1/",
"account":"acc1","created":"2024-01-02T03:04:05Z","size":123456789,"fileCount":12,
"stats":{"total":{"launchCnt":1e3,"requestCnt":4,"transferBytes":5},"lastMonth":{"launchCnt":1,"requestCnt":2,"transferBytes":3}},
"custom":[{"a":1}]}]
JSON
fi
# Component documents: elements with actions, logic and a variable, nested and of an older version;
# and packages of them as the program writes them, one with the older entry name.
if [ ! -d "$seeds/componentinsert" ]; then
  mkdir -p "$seeds/componentinsert" "$seeds/componentpackage"
  cat >"$seeds/componentinsert/panel.xml" <<'XML'
<?xml version='1.0' encoding='utf-8'?>
<skin><elements>
 <element><type>container</type><id>box</id><x>10</x><y>20</y><width>60</width><height>40</height>
  <element><type>text</type><id>label</id><anchor>8</anchor><xunit>percent</xunit><x>5</x><text> </text>
   <action><type>setvariablevalue</type><actionvariablename>v</actionvariablename><actionvalue>1</actionvalue></action>
   <action><type>hide</type><actiontarget>box</actiontarget></action>
   <logicblock><logicproperty>visible</logicproperty><expression><newvalue>1</newvalue>
    <condition><logictrigger>variable</logictrigger><variablename>v</variablename></condition></expression></logicblock>
  </element>
 </element>
 <element><type>marker</type><id>m</id><normalcloneid>box</normalcloneid></element>
</elements>
<variable><name>v</name><type>1</type><value>0</value></variable>
<variable><name>w</name><type>0</type></variable>
</skin>
XML
  printf '<skin><elements><element><type>button</type><id>b</id><xunit>percent</xunit></element></elements></skin>' \
    >"$seeds/componentinsert/button.xml"
  python3 -c 'import sys, zipfile
for name, entry in (("package.wzskc", "component.xml"), ("legacy.wzskc", "component.wzsk")):
    z = zipfile.ZipFile(sys.argv[2] + "/" + name, "w", zipfile.ZIP_DEFLATED)
    z.writestr(entry, open(sys.argv[1]).read())
    z.writestr("info.xml", "<?xml version=\"1.0\"?>\n<componentinfo><title>Panel</title><author>a</author>"
               "<version>2</version><tags>x|y</tags></componentinfo>")
    z.writestr("preview.png", "not really a picture")
    z.close()' "$seeds/componentinsert/panel.xml" "$seeds/componentpackage"
fi
# Markup a skin, a component and a project never hold but a stranger's file may: prefixes no
# declaration binds, namespace declarations, processing instructions, white space alone, and a
# document type with entities.
if [ ! -f "$seeds/skinxml/markup.xml" ]; then
  cat >"$seeds/skinxml/markup.xml" <<'XML'
<?xml version='1.0' encoding='utf-8'?>
<?style sheet?>
<skin xmlns:p="" xmlns:a1="u" xmlns:a2="v"><p:x/><elements>
 <element><type>text</type><id>t</id><text>   </text><?a?><p:y a1:z="1"/><code>
   </code></element>
</elements></skin>
<?after?>
XML
  printf '<!DOCTYPE skin [<!ENTITY a "&#60;k/&#62;"><!ENTITY b "&a;&a;"><!NOTATION n SYSTEM "n">]>\n<skin><elements><element><type>text</type><id>&b;</id></element></elements></skin>' \
    >"$seeds/skinxml/doctype.xml"
  sed 's/<skin /<skin xmlns:q="" /; s/<elements>/<elements><q:element><type>button<\/type><\/q:element>/' \
    "$seeds/skinxml/markup.xml" >"$seeds/componentinsert/markup.xml"
  cat >"$seeds/projectfile/markup.rtvx" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<?a?>
<rotavistaconfig version="4.0beta" xmlns:q=""><q:x/><object xmlns:a1="u"><?b c?><input><columns>2</columns>
<rows>1</rows></input><userdata><title>  </title></userdata></object></rotavistaconfig>
XML
  printf '<!DOCTYPE rotavistaconfig [<!ENTITY t "title">]><rotavistaconfig version="4.0beta"><object><userdata><title>&t;</title></userdata></object></rotavistaconfig>' \
    >"$seeds/projectfile/doctype.rtvx"
fi
# SVG documents of skin elements: plain shapes and text, a style sheet instruction, pictures by
# address and inside the document (a raster one, and an SVG one with an instruction of its own),
# a document type with entities, and gzip-compressed data.
if [ ! -d "$seeds/svg" ]; then
  mkdir -p "$seeds/svg"
  python3 - "$seeds/svg" <<'PY'
import base64, gzip, struct, sys, zlib
out = sys.argv[1]
def png():
    raw = b''.join(b'\x00' + b'\xff\x00\x00\xff' * 2 for _ in range(2))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 2, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
ns = 'xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
def write(name, text):
    open(f'{out}/{name}', 'w').write(text)
write('plain.svg', f'<svg {ns} viewBox="0 0 40 20" width="40" height="20"><rect x="2" y="2" width="36" height="16" '
      'fill="#1e90ff" stroke="black"/><circle cx="20" cy="10" r="5" style="fill:yellow"/><text x="4" y="15">Hi</text></svg>\n')
write('stylesheet.svg', f'<?xml version="1.0"?>\n<?xml-stylesheet type="text/css" href="/dev/zero"?>\n<svg {ns} '
      'viewBox="0 0 10 10"><style type="text/css">rect { fill: red }</style><rect width="10" height="10"/></svg>\n')
picture = base64.b64encode(png()).decode()
inner = base64.b64encode(b'<?xml-stylesheet type="text/css" href="/dev/zero"?><svg xmlns="http://www.w3.org/2000/svg" '
                         b'width="4" height="4"><rect width="4" height="4"/></svg>').decode()
write('images.svg', f'<svg {ns} viewBox="0 0 30 10"><image x="0" width="10" height="10" xlink:href="data:image/png;base64,'
      f'{picture}"/><image x="10" width="10" height="10" href="/etc/hostname"/><image x="20" width="10" height="10" '
      f'xlink:href="data:image/svg+xml;base64,{inner}"/></svg>\n')
write('entities.svg', f'<?xml version="1.0"?>\n<!DOCTYPE svg [<!ENTITY e SYSTEM "file:///etc/hostname"><!ENTITY w "wide">]>\n'
      f'<svg {ns} viewBox="0 0 10 10"><text>&w;&e;</text><!-- note --><g><![CDATA[x<y]]></g></svg>\n')
open(f'{out}/compressed.svgz', 'wb').write(gzip.compress(
    f'<svg {ns} viewBox="0 0 8 8"><path d="M0 0 L8 8 L0 8 Z" fill="green"/></svg>'.encode(), mtime=0))
PY
fi

# Texts a published page shows as HTML: kept formatting and pictures, what the page leaves out.
if [ ! -d "$seeds/pagemarkup" ]; then
  mkdir -p "$seeds/pagemarkup"
  printf '%s' '<b>bold</b> <img src="images/p.png" alt="A" width=10> <a href="https://example.org" target=_blank>x</a>' \
    >"$seeds/pagemarkup/formatting.html"
  printf '%s' '<img src="https://example.org/p.png" onerror="x()"><script>var s="<b onclick=1>";</script><span style="color:red;position:fixed">T</span>' \
    >"$seeds/pagemarkup/dropped.html"
  printf '%s' '<a href="&#x6A;avascript:run()">T</a><!-- <script> --><!DOCTYPE html><p src=x>' \
    >"$seeds/pagemarkup/references.html"
  printf '%s' '<div class="wzmarkdown"><p><img src="my%20pic.png?v=2" alt="A picture" /></p></div>' \
    >"$seeds/pagemarkup/markdown.html"
  printf '%s' '../%2e%2e/images\..\p.png' >"$seeds/pagemarkup/picture.txt"
fi
