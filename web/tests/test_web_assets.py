"""Checks of the web page's assets: the subset fonts, the icons, the manifest
and how they agree with the service worker's list.

Run with Debian's Python (it has fontTools and PIL): /usr/bin/python3 -m unittest
"""

import io
import json
import os
import re
import html
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont, newTable
from PIL import Image

ROOT = os.environ.get("TANRELO_ROOT", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
MAKE = os.path.join(ROOT, "web", "make")  # the page's build scripts
PAGE = os.path.join(ROOT, "web", "page")  # the page's own files
UI = os.path.join(ROOT, "window", "Quorvelsrc.ui")
DIRECTRIX_UI = os.path.join(ROOT, "window", "Directrixsrc.ui")
sys.path.insert(0, MAKE)

import facts  # noqa: E402
import forms  # noqa: E402
import font_checks  # noqa: E402
import make_page  # noqa: E402
import policy  # noqa: E402

ORIGINALS = {
    "TanreloPGothic.woff2": "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "TanreloMincho.woff2": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "TanreloPMincho.woff2": "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf",
}

# Texts as the program and the page show them.
SHOWN_TEXTS = (
    "点Ｐ (0.00 , 4.00)", "点Ｐ (-3.25 , -0.50)",
    "ＰＦ＝4.00 ｅ×ＰＤ＝4.00 誤差＝0.00", " x＝－２", " y＝９", " １．５",
    "２定点からの距離（楕円と双曲線）へ", "焦点と準線（放物線と離心率）へ",
    "距離の和＝10.00 誤差＝0.00", "距離の差＝5.99 誤差＝0.01",
    "和＝", "差＝", "－", "０１２３４５６７８９",
    "終了しました", "もう一度始める",
    "The quick brown fox jumps over the lazy dog. 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
)


def run(script, *args):
    return subprocess.run([sys.executable, os.path.join(MAKE, script), *args],
                          capture_output=True, text=True)


def two_runs(script, *args):
    """A temporary folder and the two output folders of script run twice in
    it with args and --out."""
    tmp = tempfile.mkdtemp()
    runs = []
    for i in range(2):
        out = os.path.join(tmp, f"run{i}")
        r = run(script, *args, "--out", out)
        assert r.returncode == 0, r.stderr
        runs.append(out)
    return tmp, runs


def files_in(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = f.read()
    return out


def ui_texts(path):
    # Read with a regular expression, apart from the script's XML parser. The
    # accessible names are never drawn.
    with open(path, encoding="utf-8") as f:
        shown = re.sub(r'<property name="accessibleName">.*?</property>', "", f.read())
    return [html.unescape(s) for s in re.findall(r"<string>(.*?)</string>", shown)]


def png_chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks = 8, []
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        chunks.append((data[pos + 4:pos + 8].decode("ascii"), data[pos + 8:pos + 8 + n]))
        pos += 12 + n
    return chunks


def png_pixels(data):
    """(width, height, rows of RGBA tuples) of a PNG."""
    with Image.open(io.BytesIO(data)) as image:
        rgba = image.convert("RGBA")
    w, h = rgba.size
    flat = list(rgba.getdata())
    return w, h, [flat[y * w:(y + 1) * w] for y in range(h)]


class Fonts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Cut from both forms' designs, as the page's build does by default.
        cls.tmp, cls.runs = two_runs("make_fonts.py")
        cls.out = cls.runs[0]
        cls.fonts = {name: TTFont(os.path.join(cls.out, name)) for name in ORIGINALS}

    @classmethod
    def tearDownClass(cls):
        for font in cls.fonts.values():
            font.close()
        shutil.rmtree(cls.tmp)

    def test_two_runs_give_the_same_bytes(self):
        a, b = (files_in(d) for d in self.runs)
        self.assertEqual(sorted(a), ["FONTS.txt", "LICENSE-IPA.txt", *sorted(ORIGINALS)])
        self.assertEqual(a, b)

    def test_every_shown_character_has_a_glyph(self):
        chars = {c for t in (*ui_texts(UI), *ui_texts(DIRECTRIX_UI), *SHOWN_TEXTS) for c in t}
        for name, font in self.fonts.items():
            with self.subTest(font=name):
                self.assertEqual(font.flavor, "woff2")
                cmap = font.getBestCmap()
                self.assertEqual([f"U+{ord(c):04X}" for c in sorted(chars) if ord(c) not in cmap], [])

    def test_the_built_fonts_pass_the_checks(self):
        # The checks make_fonts.py runs on what it writes: names as the
        # licence requires, metrics and outlines as the originals'.
        chars = sorted({c for t in ui_texts(UI) for c in t})
        for face in facts.FACES:
            with self.subTest(font=face.out_file):
                self.assertEqual(font_checks.check_face(face, chars, self.out), [])

    def test_each_check_catches_its_fault(self):
        def glyph(font, char):
            return font.getBestCmap()[ord(char)]

        def advance(font):
            width, lsb = font["hmtx"][glyph(font, "A")]
            font["hmtx"][glyph(font, "A")] = (width + 1, lsb)

        def outline(font):
            g = font["glyf"][glyph(font, "点")]
            x, y = g.coordinates[0]
            g.coordinates[0] = (x + 1, y)

        def kern(font):
            table = newTable("kern")
            table.version, table.kernTables = 0, []
            font["kern"] = table

        def lose(font):
            for table in font["cmap"].tables:
                table.cmap.pop(ord("点"), None)

        def name(name_id, text):
            return lambda font: font["name"].setName(text, name_id, 3, 1, 0x409)

        def field(table, attribute):
            return lambda font: setattr(font[table], attribute, getattr(font[table], attribute) + 1)

        cases = (
            # what is done to the font, how, what the checks say (None: nothing)
            ("nothing", lambda font: None, None),
            ("a wider letter", advance, "U+0041 advance/bearing"),
            ("a moved point", outline, "U+70B9 outline differs"),
            ("a kerning table", kern, "table 'kern' is still there"),
            ("a character lost", lose, "characters missing: U+70B9"),
            ("the original's family name", name(1, "IPAPGothic"), "name ID 1 contains 'IPAPGothic'"),
            ("the trademark in the full name", name(4, "IPA Tanrelo"), "name ID 4 contains 'IPA'"),
            ("another copyright notice", name(0, "Copyright nobody"), "name ID 0 differs"),
            ("another PostScript name", name(6, "Other"), "name ID 6 is 'Other'"),
            ("a higher ascent", field("hhea", "ascent"), "hhea.ascent"),
            ("a new time stamp", field("head", "modified"), "head.modified"),
            ("another average width", field("OS/2", "xAvgCharWidth"), "OS/2.xAvgCharWidth"),
        )
        face = facts.FACES[0]
        chars = sorted("点A")
        for what, change, said in cases:
            with self.subTest(what):
                out = tempfile.mkdtemp(dir=self.tmp)
                with TTFont(os.path.join(self.out, face.out_file), recalcTimestamp=False) as font:
                    change(font)
                    font.save(os.path.join(out, face.out_file))
                problems = font_checks.check_face(face, chars, out)
                if said is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(said in p for p in problems), problems)

    def test_the_notes_beside_the_fonts(self):
        with open(os.path.join(self.out, "LICENSE-IPA.txt"), encoding="utf-8") as f:
            licence = f.read()
        for clause in ("IPAフォントライセンスv1.0", "第３条  制限", "IPA Font License Agreement v1.0",
                       "Article 3 (Restriction)", "(4)No one may use or include the name of the Licensed Program",
                       "This Agreement shall be construed under the laws of Japan."):
            self.assertIn(clause, licence)
        self.assertFalse(licence.startswith((" ", "License:")))
        with open(os.path.join(self.out, "FONTS.txt"), encoding="utf-8") as f:
            notes = f.read()
        for name, original in ORIGINALS.items():
            self.assertIn(name, notes)
            self.assertIn(os.path.basename(original), notes)
        for needed in ("IPA Font License Agreement v1.0", "LICENSE-IPA.txt", "Copyright(c) Information-technology",
                       "Replacing these fonts with the originals", "WOFF2"):
            self.assertIn(needed, notes)

    def test_the_form_and_the_page_texts_decide_the_subset(self):
        with open(UI, encoding="utf-8") as f:
            ui = f.read()
        cases = (
            # what, the form's new caption, whether it builds, what must be said or kept
            ("a new caption", "薔薇を数える", True, "薔薇"),
            ("a character no original has", "試す😀", False, "U+1F600"),
        )
        for what, caption, builds, token in cases:
            with self.subTest(what):
                d = tempfile.mkdtemp(dir=self.tmp)
                form = os.path.join(d, "form.ui")
                with open(form, "w", encoding="utf-8") as f:
                    f.write(ui.replace("<string>再試行</string>", f"<string>{caption}</string>"))
                out = os.path.join(d, "out")
                r = run("make_fonts.py", "--ui", form, "--out", out)
                self.assertEqual(r.returncode == 0, builds, r.stderr)
                if builds:
                    for name in ORIGINALS:
                        with TTFont(os.path.join(out, name)) as font:
                            cmap = font.getBestCmap()
                        self.assertTrue(all(ord(c) in cmap for c in token), name)
                else:
                    self.assertIn(token, r.stderr)
                    self.assertFalse(os.path.exists(out) and os.listdir(out))


class Icons(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp, cls.runs = two_runs("make_icons.py")
        cls.icons = files_in(cls.runs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_two_runs_give_the_same_bytes(self):
        self.assertEqual(self.icons, files_in(self.runs[1]))

    def test_sizes_chunks_and_the_favicon(self):
        with open(os.path.join(ROOT, "data", "org.tanrelo.Tanrelo.png"), "rb") as f:
            self.assertEqual(self.icons["favicon.png"], f.read())
        for name, size in (("icon-192.png", 192), ("icon-512.png", 512), ("icon-maskable-512.png", 512)):
            with self.subTest(icon=name):
                chunks = png_chunks(self.icons[name])
                self.assertEqual(struct.unpack(">II", chunks[0][1][:8]), (size, size))
                self.assertTrue({kind for kind, _ in chunks} <= {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"})

    def test_the_maskable_icon_keeps_its_picture_in_the_safe_zone(self):
        width, height, rows = png_pixels(self.icons["icon-maskable-512.png"])
        centre, radius = (width / 2, height / 2), 0.4 * width
        background = (0xC0, 0xDC, 0xC0, 255)
        outside = {rows[y][x] for y in range(height) for x in range(width)
                   if (x + 0.5 - centre[0]) ** 2 + (y + 0.5 - centre[1]) ** 2 > radius ** 2}
        self.assertEqual(outside, {background})
        colours = {p for row in rows for p in row}
        self.assertIn((0xFF, 0x00, 0xFF, 255), colours)  # the ellipse
        self.assertIn((0x80, 0x00, 0x00, 255), colours)  # the foci

    def test_the_large_icon_is_the_desktop_icon(self):
        # Averaged down to 32 x 32 it matches the desktop's 32 x 32 icon.
        w, h, big = png_pixels(self.icons["icon-512.png"])
        r = subprocess.run(["rsvg-convert", "-w", "32", "-h", "32",
                            os.path.join(ROOT, "data", "org.tanrelo.Tanrelo.svg")], capture_output=True)
        _, _, small = png_pixels(r.stdout)
        def premultiplied(p):
            return (p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255, p[3])

        worst = 0
        for y in range(32):
            for x in range(32):
                block = [premultiplied(big[y * 16 + j][x * 16 + i]) for j in range(16) for i in range(16)]
                mean = [sum(p[k] for p in block) / 256 for k in range(4)]
                want = premultiplied(small[y][x])
                worst = max(worst, *(abs(mean[k] - want[k]) for k in range(4)))
        self.assertLess(worst, 48)


class SharedFacts(unittest.TestCase):
    """The page's control table and templates, made from the design and the
    program's headers, and how they refuse what does not agree."""

    def test_the_palette_as_the_header_spells_it(self):
        cases = (
            # what, the header's lines, the colours read (or a word of the error)
            ("two colours", ["inline constexpr TColor clA{1, 2, 3};  // a",
                             "inline constexpr TColor clB{255, 0, 10};"], {"clA": (1, 2, 3), "clB": (255, 0, 10)}),
            ("a colour spelled otherwise", ["inline constexpr TColor clA{1, 2, 3};",
                                            "constexpr TColor clB{4,5,6};"], "otherwise"),
            ("no colour at all", ["struct TColor {};"], "no longer says"),
            ("a value out of range", ["inline constexpr TColor clA{256, 0, 0};"], "not an RGB colour"),
        )
        with tempfile.TemporaryDirectory() as d:
            for what, lines, expected in cases:
                with self.subTest(what):
                    header = os.path.join(d, "Palette.h")
                    with open(header, "w", encoding="utf-8") as f:
                        f.write("\n".join(lines) + "\n")
                    if isinstance(expected, dict):
                        self.assertEqual(facts.palette(header), expected)
                    else:
                        with self.assertRaises(SystemExit) as refused:
                            facts.palette(header)
                        self.assertIn(expected, str(refused.exception))

    def test_the_press_bits_and_the_strip_as_the_headers_spell_them(self):
        bits = "\n".join(f"inline constexpr std::uint32_t kShown{n} = {v};"
                          for n, v in (("Handled", 1), ("Entry", 2), ("Picture", 4), ("Strip", 8), ("Quit", 16)))
        cases = (
            # what, the reader, the header, what it reads (or a word of the error)
            ("the bits", facts.press_bits, bits, {"handled": 1, "entry": 2, "picture": 4, "strip": 8, "quit": 16}),
            ("a bit missing", facts.press_bits, bits.replace("kShownQuit", "kShownEnd"), "no longer says"),
            ("two bits alike", facts.press_bits, bits.replace("= 16", "= 8"), "distinct single bits"),
            ("not a single bit", facts.press_bits, bits.replace("= 16", "= 24"), "distinct single bits"),
            ("the boxes' numbers", facts.strip_box_numbers,
             "enum class TStripBox : std::int32_t { Point = 0, Result = 1, Whole = 2 };",
             {"point": 0, "result": 1, "whole": 2}),
            ("a box unnumbered", facts.strip_box_numbers, "enum class TStripBox { Point, Result, Whole };",
             "no longer says"),
            ("the area's size", facts.paint_box_size, "inline constexpr std::int32_t kPaintBoxWidth = 660;\n"
             "inline constexpr std::int32_t kPaintBoxHeight = 640;", (660, 640)),
            ("the area's height missing", facts.paint_box_size, "inline constexpr std::int32_t kPaintBoxWidth = 660;",
             "kPaintBoxHeight"),
            ("the strip's canvas", facts.strip_canvas, "inline constexpr TTextBox kTextStrip{10, 5, 700, 25};",
             {"name": "TextStrip", "w": 700, "h": 25}),
        )
        with tempfile.TemporaryDirectory() as d:
            header = os.path.join(d, "Header.h")
            for what, reader, text, expected in cases:
                with self.subTest(what):
                    with open(header, "w", encoding="utf-8") as f:
                        f.write(text + "\n")
                    if isinstance(expected, str):
                        with self.assertRaises(SystemExit) as refused:
                            reader(header)
                        self.assertIn(expected, str(refused.exception))
                        self.assertIn(header, str(refused.exception))
                    else:
                        self.assertEqual(reader(header), expected)

    def test_each_form_s_strip_boxes_with_its_own_result_box(self):
        plane = ("inline constexpr TTextBox kPointBox{10, 5, 210, 25};\n"
                 "inline constexpr TTextBox kResultBox{345, 5, 700, 25};\n"
                 "inline constexpr TTextBox kTextStrip{10, 5, 700, 25};\n"
                 "inline constexpr std::int32_t kStripFontPixels = 21;\n")
        cases = (
            # what, the form's drawing header (None: the shared one), its boxes (or a word of the error)
            ("the shared header's", None, [[10, 5, 210, 25], [345, 5, 700, 25], [10, 5, 700, 25]]),
            ("a drawing's own", "inline constexpr TTextBox kResultBox{260, 5, 700, 25};",
             [[10, 5, 210, 25], [260, 5, 700, 25], [10, 5, 700, 25]]),
            ("a drawing without one", "inline constexpr TTextBox kWideBox{260, 5, 700, 25};", "kResultBox"),
        )
        with tempfile.TemporaryDirectory() as d:
            shared, own = os.path.join(d, "Plane.h"), os.path.join(d, "Own.h")
            with open(shared, "w", encoding="utf-8") as f:
                f.write(plane)
            for what, text, expected in cases:
                with self.subTest(what):
                    if text is not None:
                        with open(own, "w", encoding="utf-8") as f:
                            f.write(text + "\n")
                    drawing = shared if text is None else own
                    if isinstance(expected, str):
                        with self.assertRaises(SystemExit) as refused:
                            facts.strip(shared, drawing)
                        self.assertIn(expected, str(refused.exception))
                        self.assertIn(own, str(refused.exception))
                    else:
                        self.assertEqual(facts.strip(shared, drawing), (expected, 21))
        # Each form's table has its drawing's result box; only the boxes of
        # the two-foci form are the shared header's.
        boxes = {}
        with tempfile.TemporaryDirectory() as d:
            for form in forms.FORMS:
                table = os.path.join(d, form.controls)
                r = run("make_page.py", form.design, table)
                self.assertEqual(r.returncode, 0, r.stderr)
                with open(table, encoding="utf-8") as f:
                    text = f.read()
                boxes[form.name] = json.loads(text[text.index("=") + 1:].strip().rstrip(";"))["stripBoxes"]
        self.assertEqual(boxes["tanrelo"], [[10, 5, 210, 25], [345, 5, 700, 25], [10, 5, 700, 25]])
        with open(os.path.join(ROOT, "picture", "DirectrixDrawing.h"), encoding="utf-8") as f:
            own_box = re.search(r"inline constexpr TTextBox kResultBox\{(\d+), (\d+), (\d+), (\d+)\};", f.read())
        self.assertEqual(boxes["directrix"], [boxes["tanrelo"][0], [int(v) for v in own_box.groups()],
                                              boxes["tanrelo"][2]])

    def test_the_control_table_and_what_the_design_must_agree_with(self):
        with open(UI, encoding="utf-8") as f:
            ui = f.read()
        marker = '<property name="entryLabel" stdset="0"><bool>true</bool></property>'
        cases = (
            # what, the design's changes (each made once), a word of the error (None: it is made)
            ("the design as it is", (), None),
            ("a colour the palette lacks", (("<string>clTeal</string>", "<string>clOrange</string>"),), "clOrange"),
            ("a face no page font stands in for", (("Wendy Medium", "Comic Serif"),), "Comic Serif"),
            ("an entry label left unmarked", ((marker, ""),), "entry labels"),
            ("a selector the design lacks", (('name="SbnKyori"', 'name="SbnKyori2"'),), "SbnKyori"),
            # The quit key renamed, in its tab stop too: the model's table
            # knows no handler for it, so no control is the page's quit.
            ("no quit key", (('name="BtnSyuryo"', 'name="BtnOwari"'), ("<tabstop>BtnSyuryo</tabstop>",
                                                                      "<tabstop>BtnOwari</tabstop>")),
             "quit, not one"),
            ("a drawing area not the picture's size", (("<width>660</width><height>660</height>",
                                                        "<width>660</width><height>600</height>"),), "660 x 660"),
        )
        with tempfile.TemporaryDirectory() as d:
            for what, changes, error in cases:
                with self.subTest(what):
                    form, table = os.path.join(d, "form.ui"), os.path.join(d, "controls.js")
                    changed = ui
                    for old, new in changes:
                        self.assertIn(old, changed)
                        changed = changed.replace(old, new, 1)
                    with open(form, "w", encoding="utf-8") as f:
                        f.write(changed)
                    r = run("make_page.py", form, table)
                    if error is not None:
                        self.assertNotEqual(r.returncode, 0)
                        self.assertIn(error, r.stderr)
                        continue
                    self.assertEqual(r.returncode, 0, r.stderr)
                    with open(table, encoding="utf-8") as f:
                        text = f.read()
                    design = json.loads(text[text.index("=") + 1:].strip().rstrip(";"))
                    self.assertEqual(design["colors"]["clMoneyGreen"], "rgb(192, 220, 192)")
                    self.assertEqual(design["colors"]["clInfoBk"], "rgb(255, 255, 220)")
                    self.assertEqual(design["faces"]["Wendy Medium"], "TanreloPMincho")
                    self.assertEqual(design["names"]["SbnX2Zahyo"], "定点Ｆ２のX座標")
                    self.assertEqual(design["names"]["LblKyori"], "２定点からの距離の和・差の入力欄")
                    self.assertEqual(design["speedButtons"], ["SbnX1Zahyo", "SbnY1Zahyo", "SbnX2Zahyo",
                                                              "SbnY2Zahyo", "SbnKyori", "SbnF1Zahyo", "SbnF2Zahyo"])
                    self.assertEqual(design["entryLabels"], ["LblX1Zahyo", "LblY1Zahyo", "LblX2Zahyo",
                                                             "LblY2Zahyo", "LblKyori"])
                    self.assertEqual(design["stripBoxes"], [[10, 5, 210, 25], [345, 5, 700, 25], [10, 5, 700, 25]])
                    self.assertEqual(design["stripFontPx"], 21)
                    # Each control's role, the single ones on the controls the page
                    # lays out by them; the facts the page shares with the module.
                    def walk(c):
                        yield c
                        for ch in c.get("children", []):
                            yield from walk(ch)
                    roles = {c["name"]: c["role"] for c in walk(design["surface"])}
                    self.assertEqual({r: n for n, r in roles.items() if r in make_page.SINGLE_ROLES},
                                     {"drawing": "PaintBox1", "zoom": "ScrollBar1", "conditions": "GroupBox2",
                                      "keypad": "GroupBox1", "retry": "BtnSai", "quit": "BtnSyuryo",
                                      "title": "Label1"})
                    self.assertEqual([roles[n] for n in ("Btn00", "BtnKettei", "SbnKyori", "LblKyori", "LblKakko1")],
                                     ["key", "key", "selector", "entry", "caption"])
                    self.assertEqual(design["pressBits"],
                                     {"handled": 1, "entry": 2, "picture": 4, "strip": 8, "quit": 16})
                    self.assertEqual(design["stripBoxNumbers"], {"point": 0, "result": 1, "whole": 2})
                    self.assertEqual(design["strip"], {"name": "TextStrip", "w": 700, "h": 25})

    def test_placeholders_in_the_html_and_the_manifest(self):
        design = make_page.read_design(UI)
        self.assertEqual(make_page.fill('<meta content="@clMoneyGreen@"> @ClientArea.accessibleName@ a@b.c',
                                        design, "page"),
                         '<meta content="#C0DCC0"> Tanrelo a@b.c')
        for unknown in ("@clOrange@", "@PaintBox1.text@", "@Nothing.accessibleName@"):
            with self.subTest(unknown), self.assertRaises(SystemExit):
                make_page.fill(unknown, design, "page")

    def test_the_style_sheet_head(self):
        head = make_page.style_header(make_page.read_design(UI))
        self.assertIn("--clMoneyGreen: 192, 220, 192;", head)
        self.assertIn('@font-face { font-family: "TanreloMincho"; src: url("fonts/TanreloMincho.woff2") '
                      'format("woff2"); font-display: block; }', head)
        # The zoom bar's parts as the design sizes them; the style sheet types no number for them.
        self.assertIn("--zoom-arrow: 14px; --zoom-thumb: 26px;", head)
        with open(os.path.join(PAGE, "style.css"), encoding="utf-8") as f:
            css = f.read()
        for part, width in ((".arrow", "var(--zoom-arrow)"), (".thumb", "var(--zoom-thumb)")):
            with self.subTest(part):
                rule = re.search(r'\[role="scrollbar"\] > ' + re.escape(part) + r" \{([^}]*)\}", css)
                self.assertIsNotNone(rule)
                self.assertRegex(rule.group(1), r"(^|[ ;])width: " + re.escape(width) + ";")

    def test_the_model_texts_and_the_faces_as_the_headers_spell_them(self):
        texts = 'inline constexpr std::string_view kA = "点Ｐ ";\ninline constexpr std::string_view kB = "-";\n'
        files = ('inline constexpr std::array<FontFile, 1> kFontFiles{{\n'
                 '    {"Fam", "Local", "fonts-x", "/x.ttf", "PageX", "Page X"},\n}};\n')
        form_faces = ('inline constexpr std::array<FormFace, 2> kFormFaces{{\n'
                      '    {"ＭＳ 明朝", "Fam", false},\n    {"Wendy", "Fam", true},\n}};\n')
        cases = (
            # what, reader, the header, what is read (or a word of the error)
            ("two texts", facts.model_texts, "// kC = \"not this\";\n" + texts, {"kA": "点Ｐ ", "kB": "-"}),
            ("a text with an escape", facts.model_texts,
             texts + 'inline constexpr std::string_view kE = "\\xEF";\n', "otherwise"),
            ("no text at all", facts.model_texts, "namespace tanrelo {}\n", "no longer says"),
            ("a file and two form faces", facts.faces, files + form_faces,
             [("PageX", "Page X", "/x.ttf", ("Fam", "Local"), ("ＭＳ 明朝", "Wendy"), "fonts-x")]),
            ("a form face on no file", facts.faces, files + form_faces.replace('"Wendy", "Fam"', '"Wendy", "Other"'),
             "Wendy stands in as Other"),
            ("a row spelled otherwise", facts.faces, files.replace('"Page X"}', '"Page X" }') + form_faces,
             "spelled otherwise"),
            ("no table of form faces", facts.faces, files, "kFormFaces"),
        )
        with tempfile.TemporaryDirectory() as d:
            for what, reader, text, expected in cases:
                with self.subTest(what):
                    header = os.path.join(d, "header.h")
                    with open(header, "w", encoding="utf-8") as f:
                        f.write(text)
                    if isinstance(expected, str):
                        with self.assertRaises(SystemExit) as refused:
                            reader(header)
                        self.assertIn(expected, str(refused.exception))
                        self.assertIn(header, str(refused.exception))
                    elif reader is facts.faces:
                        self.assertEqual([(f.postscript, f.family, f.source, f.original_names, f.form_faces,
                                           f.package) for f in reader(header)], expected)
                    else:
                        self.assertEqual(reader(header), expected)

    def test_the_page_s_faces_and_the_model_s_texts_from_the_program_s_headers(self):
        self.assertEqual([(f.out_file, f.source, f.form_faces) for f in facts.FACES], [
            ("TanreloPGothic.woff2", ORIGINALS["TanreloPGothic.woff2"], ("ＭＳ Ｐゴシック",)),
            ("TanreloMincho.woff2", ORIGINALS["TanreloMincho.woff2"], ("ＭＳ 明朝",)),
            ("TanreloPMincho.woff2", ORIGINALS["TanreloPMincho.woff2"], ("ＭＳ Ｐ明朝", "Wendy Medium")),
        ])
        texts = facts.model_texts()
        for expected in ("点Ｐ ", "距離の和＝", "距離の差＝", " 誤差＝", "和＝", "差＝", "－", "０１２３４５６７８９", "."):
            self.assertIn(expected, texts.values())


class Policy(unittest.TestCase):
    """The page's security policy, written once in policy.py, and the places
    that carry it."""

    def test_the_page_s_policy_and_what_the_one_file_makes_of_it(self):
        page, served = policy.page(), policy.served()
        self.assertNotIn("frame-ancestors", page)  # a <meta> policy cannot say it
        self.assertEqual(served, page + "; frame-ancestors 'none'")
        self.assertEqual(policy.one_file_header(), "frame-ancestors 'none'")
        for text in (page, served):
            self.assertNotIn("unsafe-inline", text)
            self.assertNotRegex(text, r"\*|https?:")
        self.assertEqual(policy.one_file({"script-src": ["'sha256-a'", "'sha256-b'"], "style-src": ["'sha256-c'"]}),
                         "default-src 'none'; script-src 'sha256-a' 'sha256-b' 'wasm-unsafe-eval'; "
                         "style-src 'sha256-c'; img-src data:; font-src data:; object-src 'none'; base-uri 'none'; "
                         "form-action 'none'")
        with self.assertRaises(ValueError):
            policy.one_file({"scrpit-src": ["'sha256-a'"]})

    def test_the_page_takes_it_at_assembly(self):
        with open(os.path.join(PAGE, "page.html"), encoding="utf-8") as f:
            template = f.read()
        for form in forms.FORMS:
            page = make_page.fill(template, make_page.read_design(form.design, form), form.page, form)
            self.assertIn(f'<meta http-equiv="Content-Security-Policy" content="{policy.page()}">', page)

    def test_the_readme_s_server_blocks_carry_it_exactly(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        self.assertEqual(readme_policies(readme), {
            ("nginx", "folder"): policy.served(), ("nginx", "tanrelo.html"): policy.one_file_header(),
            ("apache", "folder"): policy.served(), ("apache", "tanrelo.html"): policy.one_file_header(),
        })
        # The one-file section is every one-file page's, and no other page's.
        patterns = [re.search(r"location ~ \^/(\S+) \{", readme).group(1),
                    re.search(r'<FilesMatch "\^(\S+)">', readme).group(1)]
        for pattern in patterns:
            for form in forms.FORMS:
                self.assertRegex(form.single, "^" + pattern)
                self.assertNotRegex(form.page, "^" + pattern)
        # A block that drifted is seen.
        drifted = readme.replace("form-action 'none'; frame-ancestors", "frame-ancestors", 1)
        self.assertNotEqual(readme_policies(drifted)[("nginx", "folder")], policy.served())


def readme_policies(readme):
    """{(server, where): policy} of the README's nginx and Apache blocks:
    where is the folder, or the one file's own section."""
    found = {}
    servers = (
        # the block's language, how it sets the header, where the one file's own section begins
        ("nginx", r"add_header Content-Security-Policy", r"location ~ \^/tanrelo"),
        ("apache", r"Header always set Content-Security-Policy", r'<FilesMatch "\^tanrelo'),
    )
    for server, header, section in servers:
        blocks = re.findall(r"```" + server + r"\n(.*?)```", readme, re.S)
        assert len(blocks) == 1, f"the README shows {len(blocks)} {server} blocks"
        folder, _, one_file = re.split("(" + section + ")", blocks[0], maxsplit=1)
        for where, text in (("folder", folder), ("tanrelo.html", one_file)):
            policies = re.findall(header + r' "([^"]*)"', text)
            assert len(policies) == 1, f"the README's {server} block has {len(policies)} policies for {where}"
            found[(server, where)] = policies[0]
    return found


class ManifestAndWorker(unittest.TestCase):
    def test_manifest(self):
        # As the build fills it in from the program's colours.
        with open(os.path.join(PAGE, "manifest.webmanifest"), encoding="utf-8") as f:
            m = json.loads(make_page.fill(f.read(), make_page.read_design(UI), "manifest"))
        self.assertEqual((m["name"], m["short_name"], m["lang"], m["start_url"], m["scope"], m["display"]),
                         ("Tanrelo", "Tanrelo", "ja", "./", "./", "standalone"))
        self.assertEqual((m["background_color"].upper(), m["theme_color"].upper()), ("#C0DCC0", "#C0DCC0"))
        self.assertRegex(m["description"], "楕円.*双曲線|双曲線.*楕円")
        purposes = {(i["sizes"], i.get("purpose", "any")) for i in m["icons"]}
        self.assertTrue({("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")} <= purposes)
        for icon in m["icons"]:
            self.assertFalse(re.match(r"^[a-z]+:|^/", icon["src"]), icon["src"])  # relative, same origin

    def test_every_built_asset_is_precached_and_every_precached_asset_is_built(self):
        with open(os.path.join(PAGE, "sw.js"), encoding="utf-8") as f:
            sw = f.read()
        shell = set(re.findall(r"'((?:fonts|icons)/[^']+)'", sw))
        with open(os.path.join(PAGE, "manifest.webmanifest"), encoding="utf-8") as f:
            manifest_icons = {i["src"] for i in json.load(f)["icons"]}
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(run("make_icons.py", "--out", os.path.join(d, "icons")).returncode, 0)
            self.assertEqual(run("make_fonts.py", "--ui", UI, "--out", os.path.join(d, "fonts")).returncode, 0)
            built = {f"{sub}/{n}" for sub in ("fonts", "icons") for n in os.listdir(os.path.join(d, sub))
                     if not n.endswith(".txt")}
        self.assertEqual(shell, built)
        self.assertTrue(manifest_icons <= shell)


if __name__ == "__main__":
    unittest.main()
