#!/usr/bin/env bash
# Renders the icons of the main window and its docks from these drawings into resources/images (ImageMagick).
set -euo pipefail
cd "$(dirname "$0")"
out=../../images
for svg in *.svg; do
  name=${svg%.svg}
  case $name in
    undo|redo|openinbrowser|template|trash|gears|display|check|cancel) target=$out/actions/$name.png ;;
    *) target=$out/$name.png ;;
  esac
  convert -background none -density 96 "$svg" -resize 64x64 -depth 8 "$target"
done
# The pictures of camera settings (program modes, white balance, battery, lens, arrows).
for svg in camera/*.svg; do
  name=$(basename "${svg%.svg}")
  convert -background none -density 96 "$svg" -resize 64x64 -depth 8 "$out/$name.png"
done
# The skin editor's menu, logic and four-value pictures.
for svg in skineditor/*.svg; do
  name=$(basename "${svg%.svg}")
  case $name in
    up|down|select_all) target=$out/actions/$name.png ;;
    *) target=$out/$name.png ;;
  esac
  convert -background none -density 96 "$svg" -resize 64x64 -depth 8 "$target"
done
