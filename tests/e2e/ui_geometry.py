#!/usr/bin/env python3
"""Prints where the form's controls sit, read from the form's .ui file.

    ui_geometry.py FORM.ui

One line for the client area and one for each widget inside it: "NAME X Y WIDTH HEIGHT", X and Y
in pixels of the window's client area (a child's geometry is relative to its
parent, so the parents' positions are added up). The end-to-end tests click
the controls through this table instead of typing their positions again.
"""
import sys
import xml.etree.ElementTree as ET


def geometry(widget):
    rect = widget.find("./property[@name='geometry']/rect")
    if rect is None:
        return None
    return tuple(int(rect.findtext(k)) for k in ("x", "y", "width", "height"))


def walk(widget, ox, oy):
    for child in widget.findall("./widget"):
        g = geometry(child)
        if g is None:
            continue
        x, y = ox + g[0], oy + g[1]
        print(child.get("name"), x, y, g[2], g[3])
        walk(child, x, y)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ui_geometry.py FORM.ui")
    client = ET.parse(sys.argv[1]).getroot().find(".//widget[@name='ClientArea']")
    if client is None:
        sys.exit(f"{sys.argv[1]}: no widget named ClientArea")
    g = geometry(client)
    print("ClientArea", 0, 0, g[2], g[3])
    walk(client, 0, 0)


main()
