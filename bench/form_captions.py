#!/usr/bin/env python3
"""Writes the form's captions, read from its .ui file, as a C++ table for the
second start-up floor (bench/CaptionsWindow.cpp).

    form_captions.py FORM.ui OUT.h

One row per caption (a text, or a group box's title) that is not empty: its
face, bold and italic as the form gives them (a widget without a font of its
own takes its parent's), its pixel height, and its rectangle in the client
area.
"""
import sys
import xml.etree.ElementTree as ET


def prop(widget, name):
    return widget.find(f"./property[@name='{name}']")


def walk(widget, font, px, ox, oy, rows):
    f = prop(widget, "font")
    if f is not None:
        font = (f.findtext("./font/family"), f.findtext("./font/bold") == "true",
                f.findtext("./font/italic") == "true")
    p = prop(widget, "fontPixelHeight")
    if p is not None:
        px = int(p.findtext("number"))
    g = prop(widget, "geometry")
    if g is not None and widget.get("name") not in ("Quorvel_Form", "ClientArea"):
        r = g.find("rect")
        ox += int(r.findtext("x"))
        oy += int(r.findtext("y"))
        w, h = int(r.findtext("width")), int(r.findtext("height"))
        for key in ("text", "title"):
            t = prop(widget, key)
            text = t.findtext("string") if t is not None else None
            if text:
                rows.append((font, px, ox, oy, w, h, text, key == "title"))
    for child in widget.findall("./widget") + widget.findall("./layout/item/widget"):
        walk(child, font, px, ox, oy, rows)


def literal(s):
    return '"' + "".join(c if c not in '"\\' else "\\" + c for c in s) + '"'


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: form_captions.py FORM.ui OUT.h")
    rows = []
    walk(ET.parse(sys.argv[1]).getroot().find("widget"), ("", False, False), 12, 0, 0, rows)
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("// Made by bench/form_captions.py from the form's .ui file.\n#pragma once\n\n")
        out.write("struct FormCaption {\n  const char* face;\n  bool bold, italic;\n  int pixels;\n"
                  "  int x, y, width, height;\n  const char* text;\n  bool title;\n};\n\n")
        out.write("inline constexpr FormCaption kFormCaptions[] = {\n")
        for (face, bold, italic), px, x, y, w, h, text, title in rows:
            out.write(f"    {{{literal(face)}, {str(bold).lower()}, {str(italic).lower()}, {px}, "
                      f"{x}, {y}, {w}, {h}, {literal(text)}, {str(title).lower()}}},\n")
        out.write("};\n")


main()
