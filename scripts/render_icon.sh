#!/usr/bin/env bash
# Draws a program's 32 x 32 desktop icon from its scalable one:
#
#   scripts/render_icon.sh data/org.tanrelo.Directrix.svg data/org.tanrelo.Directrix.png
#
# rsvg-convert draws the SVG (its crisp edges on pixel centres), and
# ImageMagick maps every pixel onto the icons' four colours without
# dithering and writes an indexed PNG with no gamma, time or text chunks, so
# that the PNG is byte for byte the same on every run and Qt reads exactly
# the colours the window's icon is built from (window/Application.cpp).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: render_icon.sh ICON.svg ICON.png" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rsvg-convert -w 32 -h 32 "$1" -o "$work/drawn.png"
# The palette: the window colour, the axes, the curve, the conditions.
convert xc:'#c0dcc0' xc:'#c0c0c0' xc:'#ff00ff' xc:'#800000' +append "$work/palette.png"
convert "$work/drawn.png" -background '#c0dcc0' -flatten +dither -remap "$work/palette.png" -strip \
  -define png:exclude-chunks=date,time -type Palette "PNG8:$2"
