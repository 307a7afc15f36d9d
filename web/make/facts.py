"""The facts the web page shares with the desktop program, read from the one
place each is written:

    the named colours          exercise/Palette.h
    the strip's boxes and size picture/PlaneDrawing.h (and TStripBox, by name);
                               a form's own result box, its drawing's header
    the drawing area's size    picture/PlaneDrawing.h (kPaintBoxWidth/Height)
    what a press shows         picture/ControlTable.h (kShown...)
    the buttons' handlers      picture/Controls.cpp (the press table)
    the selectors' order       exercise/Keypad.h (enum Sbn)
    the entry fields' order    exercise/ExerciseState.h (kField...)
    the page's faces           picture/Faces.h (FACES below)
    the texts the model shows  exercise/Texts.h, exercise/DirectrixTexts.h

The selectors, the entry fields and the handlers are each form's own: the
readers take the form's file (forms.py names them), the first form's by
default.

The page's generators (make_page.py, make_icons.py, assemble.py) and
make_fonts.py take them from here; nothing else in web/ spells them. Each
reader fails with the file's name when the file no longer says what it looks
for, so a changed header stops the build instead of giving the page a stale
value. Standard library only: make_fonts.py imports this under Debian's
python3 as well.
"""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PALETTE_H = os.path.join(ROOT, "exercise", "Palette.h")
DRAWING_H = os.path.join(ROOT, "picture", "PlaneDrawing.h")
KEYPAD_H = os.path.join(ROOT, "exercise", "Keypad.h")
STATE_H = os.path.join(ROOT, "exercise", "ExerciseState.h")
FACES_H = os.path.join(ROOT, "picture", "Faces.h")
TEXTS_H = os.path.join(ROOT, "exercise", "Texts.h")
DIRECTRIX_TEXTS_H = os.path.join(ROOT, "exercise", "DirectrixTexts.h")
# Every header of texts the model and the picture can show, of both exercises.
MODEL_TEXTS_H = (TEXTS_H, DIRECTRIX_TEXTS_H)
# The page's scripts whose texts are shown in the page's fonts: the class's
# line and the dialog that joins a class by its code. Every character
# beyond ASCII in them goes into the fonts.
PAGE_TEXT_SCRIPTS = (os.path.join(ROOT, "web", "page", "classroom.js"),)


class Face:
    """A font of the page: the installed original it is cut from, the form's
    faces it stands in for, and its own names."""

    def __init__(self, postscript, family, source, original_names, form_faces, package):
        self.postscript = postscript               # our PostScript name (name ID 6), the page's font-family
        self.family = family                       # our family name (name IDs 1, 4)
        self.out_file = f"{postscript}.woff2"
        self.source = source                       # path of the original
        self.original_names = original_names       # its names, none of which may appear in ours
        self.form_faces = form_faces               # the form's faces drawn with it
        self.package = package                     # the Debian package that installs the original


def _read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def _need(found, path, what):
    if not found:
        raise SystemExit(f"facts: {path} no longer says {what}")
    return found


def _table(text, path, name):
    """The rows of the table kName{{ {...}, ... }}; in a header."""
    body = _need(re.findall(r"\b" + name + r"\{\{\n(.*?)\n\}\};", text, re.S), path, f"the table {name}{{{{...}}}};")
    rows = []
    for line in body[0].split("\n"):
        row = re.fullmatch(r'\s*\{((?:"[^"\\]*", )*(?:"[^"\\]*"|true|false))\},', line)
        if not row:
            raise SystemExit(f"facts: {path}: a row of {name} is spelled otherwise than "
                             f"{{\"text\", ...}},: {line.strip()}")
        rows.append([True if v == "true" else False if v == "false" else v[1:-1]
                     for v in re.findall(r'"[^"]*"|true|false', row.group(1))])
    return rows


def faces(path=FACES_H):
    """The page's fonts (Face), one for each font file of the header, the
    first the page's default; each knows the form's faces it draws."""
    text = _read(path)
    files = _table(text, path, "kFontFiles")
    form_faces = _table(text, path, "kFormFaces")
    if any(len(row) != 6 for row in files) or any(len(row) != 3 for row in form_faces):
        raise SystemExit(f"facts: {path}: kFontFiles rows have six texts, kFormFaces rows two and a bool")
    known = [row[0] for row in files]
    for name, file, _ in form_faces:
        if file not in known:
            raise SystemExit(f"facts: {path}: the form face {name} stands in as {file}, which is no font file")
    return tuple(Face(page_font, page_family, source, (family, local),
                      tuple(name for name, file, _ in form_faces if file == family), package)
                 for family, local, package, source, page_font, page_family in files)


def model_texts(path=TEXTS_H):
    """{name: text} of every text the model and the picture can show."""
    text = re.sub(r"//.*", "", _read(path))  # the comments' examples are no texts
    found = re.findall(r'^inline constexpr std::string_view (k\w+) = "([^"\\]*)";', text, re.M)
    _need(found, path, 'the texts (inline constexpr std::string_view kName = "text";)')
    if len(found) != len(re.findall(r"constexpr std::string_view\b", text)):
        raise SystemExit(f"facts: {path} spells a text otherwise than "
                         'inline constexpr std::string_view kName = "text";')
    return dict(found)


FACES = faces()


def palette(path=PALETTE_H):
    """{name: (r, g, b)} of every named colour, in the file's order."""
    text = _read(path)
    found = re.findall(r"inline constexpr TColor (cl\w+)\{(\d+), (\d+), (\d+)\};", text)
    _need(found, path, "the named colours (inline constexpr TColor clName{r, g, b};)")
    if len(found) != len(re.findall(r"constexpr TColor\s+cl", text)):
        raise SystemExit(f"facts: {path} spells a colour otherwise than inline constexpr TColor clName{{r, g, b}};")
    colours = {name: tuple(int(v) for v in rgb) for name, *rgb in found}
    for name, rgb in colours.items():
        if any(v > 255 for v in rgb):
            raise SystemExit(f"facts: {path}: {name} {rgb} is not an RGB colour")
    return colours


def contrast_colours(path=PALETTE_H):
    """{design name: stand-in name} of the contrast mode (kContrastColors)."""
    text = _read(path)
    table = re.search(r"kContrastColors\[\] = \{(.*?)\n\};", text, re.S)
    _need(table, path, "the contrast mode's table (kContrastColors[] = {{clName, clNameContrast}, ...};)")
    pairs = re.findall(r"\{(cl\w+), (cl\w+)\}", table.group(1))
    if len(pairs) != len(re.findall(r"\{", table.group(1))):
        raise SystemExit(f"facts: {path}: kContrastColors spells a pair otherwise than {{clName, clNameContrast}}")
    colours = palette(path)
    for design, contrast in pairs:
        if design not in colours or contrast not in colours:
            raise SystemExit(f"facts: {path}: the contrast pair {design}, {contrast} names a colour it lacks")
    return dict(pairs)


def hex_colour(rgb):
    return "#{:02X}{:02X}{:02X}".format(*rgb)


def _boxes(path):
    return dict((name, [int(v) for v in ltrb]) for name, *ltrb in re.findall(
        r"inline constexpr TTextBox (k\w+)\{(\d+), (\d+), (\d+), (\d+)\};", _read(path)))


def strip(path=DRAWING_H, drawing=None):
    """The strip's boxes as [left, top, right, bottom] (the point box, the
    result box, the whole strip) and its text height in pixels. drawing is
    the form's drawing header when it is not path: its own kResultBox takes
    the place of path's."""
    text = _read(path)
    boxes = _boxes(path)
    order = ("kPointBox", "kResultBox", "kTextStrip")
    _need(all(name in boxes for name in order), path, "the boxes " + ", ".join(order))
    if drawing is not None and os.path.realpath(drawing) != os.path.realpath(path):
        own = _boxes(drawing)
        _need("kResultBox" in own, drawing, "the result box kResultBox")
        boxes["kResultBox"] = own["kResultBox"]
    px = _need(re.findall(r"inline constexpr std::int32_t kStripFontPixels = (\d+);", text), path,
               "kStripFontPixels")
    return [boxes[name] for name in order], int(px[0])


def selectors(path=KEYPAD_H):
    """The selectors' control names in the model's order (enum Sbn)."""
    body = _need(re.findall(r"enum class Sbn\b[^{]*\{([^}]*)\}", _read(path)), path, "enum class Sbn")
    return ["Sbn" + name.strip() for name in body[0].split(",") if name.strip()]


def entry_labels(path=STATE_H):
    """The entry labels' control names in field order (field 1 first)."""
    fields = re.findall(r"inline constexpr std::int32_t kField(\w+) = (\d+);", _read(path))
    _need(fields, path, "the fields kField...")
    numbers = sorted(int(n) for _, n in fields)
    if numbers != list(range(1, len(numbers) + 1)):
        raise SystemExit(f"facts: {path}: the fields are numbered {numbers}, not 1 upwards")
    return ["Lbl" + name for name, _ in sorted(fields, key=lambda f: int(f[1]))]


CONTROLS_H = os.path.join(ROOT, "picture", "ControlTable.h")


def press_bits(path=CONTROLS_H):
    """{what: bit} of what a press shows, as the module answers a click:
    handled, entry, picture, strip, quit (kShownHandled ... kShownQuit)."""
    found = dict((name, int(v)) for name, v in re.findall(
        r"inline constexpr std::uint32_t kShown(\w+) = (\d+);", _read(path)))
    wanted = ("Handled", "Entry", "Picture", "Strip", "Quit")
    _need(all(name in found for name in wanted), path, "the press bits " + ", ".join("kShown" + n for n in wanted))
    bits = {name.lower(): found[name] for name in wanted}
    values = sorted(bits.values())
    if any(v == 0 or v & (v - 1) for v in values) or len(set(values)) != len(values):
        raise SystemExit(f"facts: {path}: the press bits {bits} are not distinct single bits")
    return bits


def strip_box_numbers(path=DRAWING_H):
    """{box: number} of the strip's writes (enum class TStripBox): the number
    each write the module hands the page names its box by."""
    body = _need(re.findall(r"enum class TStripBox\b[^{]*\{([^}]*)\}", _read(path)), path, "enum class TStripBox")
    numbers = dict(re.findall(r"(\w+)\s*=\s*(\d+)", body[0]))
    _need(all(name in numbers for name in ("Point", "Result", "Whole")), path, "TStripBox's Point, Result and Whole")
    return {name.lower(): int(numbers[name]) for name in ("Point", "Result", "Whole")}


def paint_box_size(path=DRAWING_H):
    """The drawing area's (width, height) in pixels (kPaintBoxWidth/Height)."""
    text = _read(path)
    size = [_need(re.findall(rf"inline constexpr std::int32_t kPaintBox{side} = (\d+);", text), path,
                  f"kPaintBox{side}") for side in ("Width", "Height")]
    return int(size[0][0]), int(size[1][0])


def strip_canvas(path=DRAWING_H):
    """The text strip's canvas: its name and size, the whole strip's box
    (kTextStrip) reaching from the canvas's origin to its right and bottom."""
    found = _need(re.findall(r"inline constexpr TTextBox k(TextStrip)\{\d+, \d+, (\d+), (\d+)\};", _read(path)),
                  path, "the strip's box kTextStrip")
    name, right, bottom = found[0]
    return {"name": name, "w": int(right), "h": int(bottom)}


CONTROLS_CPP = os.path.join(ROOT, "picture", "Controls.cpp")


def control_handlers(path=CONTROLS_CPP):
    """{control: handler} of every control in the model's press table, by
    their names in the form's design (TControl{"Btn00", "Btn00Click", ...})."""
    found = re.findall(r'TControl\{"(\w+)", "(\w+)",', _read(path))
    _need(found, path, 'the press table (TControl{"Name", "Handler", ...})')
    return dict(found)
