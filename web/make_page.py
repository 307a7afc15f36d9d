#!/usr/bin/env python3
"""Writes the web page's control table from the form's design.

The window's design (window/Quorvelsrc.ui) is the one source of the layout:
every control's name, kind, place, size, caption, face, colours, tab order and
handler. This reads it and writes controls.js, which the page builds itself
from, so that nothing of the layout is typed a second time.

Usage: make_page.py DESIGN.ui OUT/controls.js
"""
import json
import sys
import xml.etree.ElementTree as ET

KINDS = {
    "tanrelo::ClientSurface": "surface",
    "tanrelo::PaintBox": "paint",
    "tanrelo::ScrollBar": "scroll",
    "tanrelo::PushButton": "button",
    "tanrelo::SpeedButton": "speed",
    "tanrelo::GroupBox": "group",
    "QLabel": "label",
}


def prop(widget, name):
    for p in widget.findall("property"):
        if p.get("name") == name:
            return p
    return None


def value(widget, name, default=None):
    p = prop(widget, name)
    if p is None or len(p) == 0:
        return default
    v = p[0]
    if v.tag == "string":
        return v.text or ""
    if v.tag == "number":
        return int(v.text)
    if v.tag == "bool":
        return v.text == "true"
    if v.tag in ("enum", "set"):
        return v.text
    if v.tag == "rect":
        return {k: int(v.find(k).text) for k in ("x", "y", "width", "height")}
    if v.tag == "font":
        return {
            "family": v.findtext("family"),
            "bold": v.findtext("bold") == "true",
            "italic": v.findtext("italic") == "true",
        }
    if v.tag == "color":
        return [int(v.findtext(c)) for c in ("red", "green", "blue")]
    raise ValueError(f"{name}: unknown property type {v.tag}")


def control(widget, slots, tabs, inherited):
    kind = KINDS.get(widget.get("class"))
    if kind is None:
        raise ValueError(f"{widget.get('name')}: unknown class {widget.get('class')}")
    g = value(widget, "geometry")
    font = value(widget, "font") or inherited["font"]
    px = value(widget, "fontPixelHeight", inherited["px"])
    color = value(widget, "fontColor", inherited["color"])
    name = widget.get("name")
    c = {
        "name": name,
        "kind": kind,
        "x": g["x"], "y": g["y"], "w": g["width"], "h": g["height"],
        "text": value(widget, "text", value(widget, "title", "")),
        "font": {"family": font["family"], "px": px, "bold": font["bold"], "italic": font["italic"]},
        "color": color,
        "back": value(widget, "backColor"),
        "align": value(widget, "alignment"),
        "autoSize": bool(value(widget, "autoSize", False)),
        "fitWidth": value(widget, "fitWidth"),
        "focus": value(widget, "focusPolicy") != "Qt::NoFocus" and kind in ("button", "scroll"),
        "tab": tabs.index(name) if name in tabs else None,
        "slot": slots.get(name),
    }
    if kind == "speed":
        c["group"] = value(widget, "groupIndex", 0)
        c["allowAllUp"] = bool(value(widget, "allowAllUp", False))
    if kind == "scroll":
        for k in ("minimum", "maximum", "value", "singleStep", "pageStep"):
            c[k] = value(widget, k)
    if kind == "paint":
        c["paper"] = value(widget, "color")
    inner = {"font": font, "px": px, "color": color}
    children = [control(w, slots, tabs, inner) for w in widget.findall("widget")]
    if children:
        # Within each parent, the tab stops come first in their order, so that
        # the document's order is the design's tab order.
        def first_tab(ch):
            tabbed = [t for t in tab_indices(ch) if t is not None]
            return min(tabbed) if tabbed else len(tabs)
        children.sort(key=first_tab)
        c["children"] = children
    return c


def tab_indices(c):
    yield c["tab"]
    for ch in c.get("children", []):
        yield from tab_indices(ch)


def in_document_order(c):
    yield c
    for ch in c.get("children", []):
        yield from in_document_order(ch)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_page.py DESIGN.ui OUT/controls.js")
    root = ET.parse(sys.argv[1]).getroot()
    form = root.find("widget")
    slots = {}
    for conn in root.iter("connection"):
        if conn.findtext("receiver") == form.get("name"):
            slots[conn.findtext("sender")] = conn.findtext("slot").split("(")[0]
    tabs = [t.text for t in root.iter("tabstop")]
    surface = next(w for w in form.iter("widget") if w.get("class") == "tanrelo::ClientSurface")
    top = {"font": value(form, "font"), "px": value(form, "fontPixelHeight"), "color": value(form, "fontColor")}
    design = {
        "title": value(form, "windowTitle"),
        "back": value(form, "backColor"),
        "font": {**top["font"], "px": top["px"]},
        "surface": control(surface, slots, tabs, top),
    }
    # The tab stops must come out in the design's order in the document.
    order = [c["name"] for c in in_document_order(design["surface"]) if c["tab"] is not None]
    if order != tabs:
        sys.exit(f"make_page.py: the tab order {tabs} does not follow the controls' nesting: {order}")
    text = json.dumps(design, ensure_ascii=False, indent=1, sort_keys=True)
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("// Made by web/make_page.py from the window's design; not to be edited.\n")
        out.write(f"window.TanreloDesign = {text};\n")


if __name__ == "__main__":
    main()
