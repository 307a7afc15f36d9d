#!/usr/bin/env python3
"""Writes the web page's control table from the form's design.

A form's window design (window/Quorvelsrc.ui, window/Directrixsrc.ui: see
forms.py) is the one source of the layout:
every control's name, kind, place, size, caption, face, colours, tab order,
handler and accessible name. This reads it and writes controls.js, which the
page builds itself from, so that nothing of the layout is typed a second time.
With the design come the facts the page shares with the model and the
picture (see facts.py): the named colours, the page's faces, the selectors and
entry labels in the model's order, and the strip's boxes and text height.

Usage: make_page.py DESIGN.ui OUT/controls.js
"""
import json
import re
import sys
import xml.etree.ElementTree as ET

import facts
import forms
import policy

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
    if value(widget, "accessibleName"):
        c["accessibleName"] = value(widget, "accessibleName")
    if kind == "speed":
        c["group"] = value(widget, "groupIndex", 0)
        c["allowAllUp"] = bool(value(widget, "allowAllUp", False))
    if kind == "scroll":
        for k in ("minimum", "maximum", "value", "singleStep", "pageStep"):
            c[k] = value(widget, k)
        # Design pixels along the bar that each arrow and the thumb take.
        c["arrow"] = value(widget, "arrowWidth")
        c["thumb"] = value(widget, "thumbWidth")
        if not (isinstance(c["arrow"], int) and isinstance(c["thumb"], int)):
            sys.exit(f"make_page.py: the scroll bar {name} has no arrowWidth and thumbWidth")
    if kind == "paint":
        c["paper"] = value(widget, "color")
        if (c["w"], c["h"]) != facts.paint_box_size():
            sys.exit(f"make_page.py: the drawing area {name} is {c['w']} x {c['h']}, the picture draws "
                     "{} x {}".format(*facts.paint_box_size()))
    c["role"] = role_of(widget, kind, c["slot"])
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


# The keys that are more to the page than a key: the retry key and the quit
# key, which the upright screen places beside the keypad, known by their
# handlers in the model's press table.
KEY_ROLES = {"Syokika": "retry", "BtnSyuryoClick": "quit"}
# The roles that exactly one control has.
SINGLE_ROLES = ("drawing", "zoom", "conditions", "keypad", "retry", "quit", "title")


def role_of(widget, kind, slot):
    """What the control is to the page, from the design: the page places and
    wires its controls by these, never by their names. A group holding
    selectors is the conditions, one holding keys the keypad; a label is an
    entry label when the design marks it so, else a caption (the form's own
    label, outside the groups, is renamed the title by read_design)."""
    if kind == "paint":
        return "drawing"
    if kind == "scroll":
        return "zoom"
    if kind == "speed":
        return "selector"
    if kind == "button":
        return KEY_ROLES.get(slot, "key")
    if kind == "group":
        classes = {w.get("class") for w in widget.findall("widget")}
        return "conditions" if "tanrelo::SpeedButton" in classes else "keypad"
    if kind == "label":
        return "entry" if value(widget, "entryLabel") else "caption"
    return kind


def check_roles(surface):
    """The form's own label is its title; every single role is there once."""
    for c in surface.get("children", []):
        if c["role"] == "caption":
            c["role"] = "title"
    roles = [c["role"] for c in in_document_order(surface)]
    for r in SINGLE_ROLES:
        if roles.count(r) != 1:
            sys.exit(f"make_page.py: the design has {roles.count(r)} controls that are the page's {r}, not one")


def tab_indices(c):
    yield c["tab"]
    for ch in c.get("children", []):
        yield from tab_indices(ch)


def in_document_order(c):
    yield c
    for ch in c.get("children", []):
        yield from in_document_order(ch)


def colour_names(widget):
    for w in widget.iter("widget"):
        for name in ("fontColor", "backColor", "color"):
            v = value(w, name)
            if isinstance(v, str) and v != "parent":
                yield w.get("name"), v


def shared_facts(form, everything, page_form):
    """The facts beside the layout, checked against the design: every colour
    the design names is in the palette, every face it names has a font, and
    the model's selectors and entry labels are controls of the right kind."""
    palette = facts.palette()
    for name, colour in colour_names(form):
        if colour not in palette:
            sys.exit(f"make_page.py: {name} names the colour {colour}, which the palette lacks")
    faces = {form_face: face.postscript for face in facts.FACES for form_face in face.form_faces}
    for w in form.iter("widget"):
        font = value(w, "font")
        if font and font["family"] not in faces:
            sys.exit(f"make_page.py: {w.get('name')} names the face {font['family']}, which no page font stands in for")
    kinds = {c["name"]: c["kind"] for c in everything}
    selectors, labels = facts.selectors(page_form.keypad), facts.entry_labels(page_form.state)
    for names, kind in ((selectors, "speed"), (labels, "label")):
        for name in names:
            if kinds.get(name) != kind:
                sys.exit(f"make_page.py: the model's {name} is no {kind} control of the design")
    marked = sorted(w.get("name") for w in form.iter("widget") if value(w, "entryLabel"))
    if marked != sorted(labels):
        sys.exit(f"make_page.py: the design marks {marked} as entry labels, the model has {labels}")
    boxes, px = facts.strip(drawing=page_form.drawing)
    return {
        "colors": {name: "rgb({}, {}, {})".format(*rgb) for name, rgb in palette.items()},
        "contrastColors": facts.contrast_colours(),
        "faces": faces,
        "names": {c["name"]: c["accessibleName"] for c in everything if "accessibleName" in c},
        "speedButtons": selectors,
        "entryLabels": labels,
        "stripBoxes": boxes,
        "stripFontPx": px,
    }


def read_design(ui_path, page_form=None):
    """The control table of the design at ui_path, with the shared facts;
    page_form is its form of forms.py (by default the one of that design,
    or the first)."""
    page_form = page_form or forms.by_design(ui_path)
    root = ET.parse(ui_path).getroot()
    form = root.find("widget")
    # A button's handler is the one the model's press table names for it;
    # the design's own connections name the rest (the area, the zoom bar).
    slots = facts.control_handlers(page_form.handlers)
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
    check_roles(design["surface"])
    design.update(shared_facts(form, list(in_document_order(design["surface"])), page_form))
    # What a press shows, as the module's answer spells it; the number each
    # strip write names its box by; the strip's canvas.
    design["pressBits"] = facts.press_bits()
    design["stripBoxNumbers"] = facts.strip_box_numbers()
    design["strip"] = facts.strip_canvas()
    return design


def fill(text, design, where, page_form=None):
    """text with each @clName@ replaced by that colour as #RRGGBB, each
    @Control.accessibleName@ by that control's accessible name and
    @ContentSecurityPolicy@ by the page's own policy, and the page's own
    files and words by page_form's (forms.py; the first form's by default):
    @Description@, @Controls@, @Module@ (the module's name), @Single@ (the
    page in one file), @Heading@ (the page's level-one heading), @Page@ and
    @Title@ (the page and what a link to it says), @OtherPage@, @OtherSingle@
    and @OtherTitle@ (the other exercise's page), for the page's files that
    cannot read the control table (the HTML, the manifest). Any other @word@
    is an error: a placeholder left behind would reach the browser."""
    page_form = page_form or forms.FORMS[0]
    other = forms.other(page_form)
    own = {"Description": page_form.description, "Controls": page_form.controls, "Module": page_form.module,
           "Single": page_form.single, "OtherPage": other.page, "OtherSingle": other.single,
           "OtherTitle": other.title, "Heading": page_form.heading, "Page": page_form.page,
           "Title": page_form.title}

    def one(m):
        key = m.group(1)
        if key in own:
            return own[key]
        if key == "ContentSecurityPolicy":
            return policy.page()
        if key in design["colors"]:
            return facts.hex_colour(facts.palette()[key])
        control, _, prop = key.partition(".")
        if prop == "accessibleName" and control in design["names"]:
            return design["names"][control]
        sys.exit(f"make_page.py: {where} names @{key}@, which is neither a colour nor a control's name")
    return re.sub(r"@([A-Za-z0-9_.]+)@", one, text)


def style_header(design):
    """The style sheet's generated head: the page's fonts, the named colours
    as custom properties (--clName: r, g, b), for rgb() and rgba(), and the
    zoom bar's arrow and thumb widths from the design (--zoom-arrow,
    --zoom-thumb, in design pixels)."""
    bars = [c for c in in_document_order(design["surface"]) if c["kind"] == "scroll"]
    if len(bars) != 1:
        sys.exit(f"make_page.py: the design has {len(bars)} scroll bars; the page's style is made for one")
    lines = ["/* Made by web/make/make_page.py from the page's faces, the program's named colours and the design. */"]
    for face in facts.FACES:
        lines.append(f'@font-face {{ font-family: "{face.postscript}"; src: url("fonts/{face.out_file}") '
                     'format("woff2"); font-display: block; }')
    colours = " ".join(f"--{name}: {r}, {g}, {b};" for name, (r, g, b) in facts.palette().items())
    zoom = f"--zoom-arrow: {bars[0]['arrow']}px; --zoom-thumb: {bars[0]['thumb']}px;"
    lines.append(f":root {{ {colours} {zoom} }}")
    # The contrast mode (html.contrast) gives each colour that falls short
    # its stand-in, wherever the style names the colour.
    palette = facts.palette()
    stand_ins = " ".join(f"--{name}: {', '.join(map(str, palette[contrast]))};"
                         for name, contrast in facts.contrast_colours().items())
    lines.append(f"html.contrast {{ {stand_ins} }}")
    return "\n".join(lines) + "\n"


def write_controls(design, path):
    text = json.dumps(design, ensure_ascii=False, indent=1, sort_keys=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write("// Made by web/make/make_page.py from the window's design; not to be edited.\n")
        out.write(f"window.TanreloDesign = {text};\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_page.py DESIGN.ui OUT/controls.js")
    write_controls(read_design(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
