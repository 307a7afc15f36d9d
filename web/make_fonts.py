#!/usr/bin/env python3
"""Makes the web page's three Japanese fonts.

    python3 web/make_fonts.py --ui window/Quorvelsrc.ui --out DIR

The desktop program draws its form with the installed IPA fonts (IPAPGothic,
IPAMincho and IPAPMincho stand in for the faces the form names). The page
carries its own copies, cut down to the characters it can show: every string
in the form, the texts the program writes while it runs, the page's own texts
(PAGE_TEXTS below) and printable ASCII. Writes into DIR:

    TanreloPGothic.woff2   from ipagp.ttf (IPAPGothic)
    TanreloMincho.woff2    from ipam.ttf  (IPAMincho)
    TanreloPMincho.woff2   from ipamp.ttf (IPAPMincho)
    LICENSE-IPA.txt        the IPA Font License Agreement v1.0, verbatim
    FONTS.txt              what these fonts are, where they come from, what
                           was changed and how to put the originals back

The fonts are derived programs under the IPA Font License: they carry new
names (none containing an original font's name), keep the original copyright
notice and licence reference, and are licensed under the same licence.

What is kept exactly: the glyph outlines, every kept glyph's advance width and
side bearings, units per em, and the vertical metrics (hhea, OS/2 typo and win
ascent/descent/line gap), so text sits and spaces as the desktop's does.
What goes: every glyph outside the character list, the TrueType hinting
instructions (the outlines are untouched; they are most of a small subset's
bytes), the OpenType layout features (the desktop sets these faces unshaped,
one glyph per character at its own advance, so the page must not substitute
either), glyph names, and name records other than the Windows English ones.

The output is the same bytes on every run: nothing depends on the clock, the
file system order or the environment. After writing, the script reads the
fonts back and checks coverage, names, metrics and outlines against the
originals; any difference stops the build.

Needs Debian's python3-fonttools and python3-brotli (for WOFF2). When the
python3 found first has no fontTools (a private Python ahead of the system's),
the script runs itself again under /usr/bin/python3.
"""

import argparse
import hashlib
import io
import os
import sys
import unicodedata
import xml.etree.ElementTree as ET

SYSTEM_PYTHON = "/usr/bin/python3"

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    if (os.path.exists(SYSTEM_PYTHON)
            and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON)
            and not os.environ.get("TANRELO_MAKE_FONTS_REEXEC")):
        os.environ["TANRELO_MAKE_FONTS_REEXEC"] = "1"
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(__file__), *sys.argv[1:]])
    sys.exit("make_fonts: fontTools is missing; install Debian's python3-fonttools and python3-brotli")

# The originals, as Debian's fonts-ipafont-gothic and fonts-ipafont-mincho
# install them.
GOTHIC_DIR = "/usr/share/fonts/opentype/ipafont-gothic"
MINCHO_DIR = "/usr/share/fonts/opentype/ipafont-mincho"
LICENCE_SOURCES = (
    "/usr/share/doc/fonts-ipafont-gothic/copyright",
    "/usr/share/doc/fonts-ipafont-mincho/copyright",
)


class Face:
    def __init__(self, source, original_names, out_file, family, postscript):
        self.source = source                  # path of the original
        self.original_names = original_names  # its names, none of which may appear in ours
        self.out_file = out_file
        self.family = family                  # our family name (name IDs 1, 4)
        self.postscript = postscript          # our PostScript name (name ID 6)


FACES = (
    Face(os.path.join(GOTHIC_DIR, "ipagp.ttf"), ("IPAPGothic", "IPA Pゴシック"),
         "TanreloPGothic.woff2", "Tanrelo PGothic", "TanreloPGothic"),
    Face(os.path.join(MINCHO_DIR, "ipam.ttf"), ("IPAMincho", "IPA明朝"),
         "TanreloMincho.woff2", "Tanrelo Mincho", "TanreloMincho"),
    Face(os.path.join(MINCHO_DIR, "ipamp.ttf"), ("IPAPMincho", "IPA P明朝"),
         "TanreloPMincho.woff2", "Tanrelo PMincho", "TanreloPMincho"),
)

# No name of ours may contain these either: the licensor's font names all
# begin with it, and "IPA Font" is the licensor's registered trademark.
FORBIDDEN_IN_NAMES = ("IPA",)

# Name records copied from the original unchanged: the copyright notice and
# the licence description and URL.
KEPT_NAME_IDS = (0, 13, 14)

# The name records that name the font (family, unique, full, PostScript,
# typographic and WWS names, variation prefix): these hold neither an
# original's name nor FORBIDDEN_IN_NAMES. No other record of ours may hold an
# original's name.
NAMING_IDS = (1, 3, 4, 6, 16, 17, 18, 20, 21, 22, 25)

# Texts the program writes at run time (besides the form's own strings).
RUNTIME_TEXTS = (
    "０１２３４５６７８９",          # typed coordinates and distance (U+FF10..U+FF19)
    "－",                            # a pending minus (U+FF0D)
    "＝",                            # U+FF1D
    "和差",                          # the distance captions "和＝" / "差＝"
    "点Ｐ (", "0123456789", ".", "-", " , ", ")",  # the point box, "点Ｐ (x , y)"
    "距離の和＝", "距離の差＝", " 誤差＝",        # the result box
)

# Texts the web page itself shows in these fonts (the ended state, a page
# that failed to start). Whoever
# adds a text to the page adds it here; a character the originals lack stops
# the build with its name.
PAGE_TEXTS = (
    "終了しました",
    "もう一度始める",
    "このページを開けませんでした。ページを読み込み直してください。",
)

# Printable ASCII, so that no Latin letter, digit or sign ever shows a box.
ASCII_PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F))


def ui_strings(ui_path):
    """Every <string> in the Qt Designer form that can be shown: captions,
    titles, the credit. Accessible names are only ever spoken."""
    tree = ET.parse(ui_path)
    spoken = {id(e) for p in tree.iter("property") if p.get("name") == "accessibleName" for e in p.iter("string")}
    return [e.text for e in tree.iter("string") if e.text and id(e) not in spoken]


def character_list(ui_path):
    texts = [*ui_strings(ui_path), *RUNTIME_TEXTS, *PAGE_TEXTS, ASCII_PRINTABLE]
    chars = {c for text in texts for c in text if c.isprintable() or c == "\u3000"}
    return sorted(chars)


def licence_text(copyright_path):
    """The body of the 'License: IPA-1' stanza of a Debian copyright file,
    with the stanza's continuation-line markup undone."""
    with open(copyright_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    # The stanza of its own, not the "License:" field of a Files stanza.
    starts = [i for i, line in enumerate(lines)
              if line == "License: IPA-1" and (i == 0 or lines[i - 1] == "")]
    if not starts:
        sys.exit(f"make_fonts: no 'License: IPA-1' stanza in {copyright_path}")
    start = starts[0]
    body = []
    for line in lines[start + 1:]:
        if not line.startswith(" "):
            break
        body.append("" if line == " ." else line[1:])
    while body and body[-1] == "":
        body.pop()
    text = "\n".join(body) + "\n"
    if "IPAフォントライセンスv1.0" not in text or "IPA Font License Agreement v1.0" not in text:
        sys.exit(f"make_fonts: the IPA-1 stanza of {copyright_path} is not the licence expected")
    return text


def font_files_copyright(copyright_path):
    """The Copyright field of the copyright file's stanza for the font files."""
    with open(copyright_path, encoding="utf-8") as f:
        stanzas = f.read().split("\n\n")
    for stanza in stanzas:
        lines = stanza.splitlines()
        if lines and lines[0] == "Files: *.ttf":
            field = []
            for line in lines[1:]:
                if line.startswith("Copyright:"):
                    field.append(line[len("Copyright:"):].strip())
                elif field and line.startswith(" "):
                    field.append(line.strip())
                elif field:
                    break
            if field:
                return tuple(field)
    sys.exit(f"make_fonts: no copyright for the font files in {copyright_path}")


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def subset_options():
    o = subset.Options()
    o.flavor = "woff2"
    o.hinting = False             # drops fpgm/prep/cvt and the glyph programs; outlines unchanged
    o.layout_features = []        # no substitution or positioning: the desktop does not shape these
    o.drop_tables += ["GSUB", "GPOS", "GDEF"]
    o.name_IDs = ["*"]            # renamed below
    o.name_languages = [0x409]
    o.name_legacy = False
    o.glyph_names = False
    o.recalc_bounds = False
    o.recalc_timestamp = False    # head.modified stays the original's
    o.recalc_average_width = False
    return o


def rename(font, face):
    name = font["name"]
    version = name.getDebugName(5) or ""
    name.names = [n for n in name.names if n.nameID in KEPT_NAME_IDS]
    new = {
        1: face.family,
        2: "Regular",
        3: f"{face.postscript} {version}; Tanrelo web subset",
        4: face.family,
        5: f"{version}; Tanrelo web subset",
        6: face.postscript,
        10: ("A subset made for Tanrelo's web page, licensed under the "
             "IPA Font License Agreement v1.0: see LICENSE-IPA.txt and FONTS.txt."),
    }
    for name_id, text in new.items():
        name.setName(text, name_id, 3, 1, 0x409)
    name.names.sort(key=lambda n: (n.platformID, n.platEncID, n.langID, n.nameID))


def make_face(face, chars, out_dir):
    options = subset_options()
    font = subset.load_font(face.source, options, dontLoadGlyphNames=False)
    version = font["name"].getDebugName(5)
    copyright_notice = font["name"].getDebugName(0)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    rename(font, face)
    out = io.BytesIO()
    subset.save_font(font, out, options)
    with open(os.path.join(out_dir, face.out_file), "wb") as f:
        f.write(out.getvalue())
    font.close()
    return version, copyright_notice, len(out.getvalue())


# -- checks on what was written ------------------------------------------------

def glyph_shape(font, glyph_name):
    """A glyph's outline as plain data: points, on-curve flags, contour ends,
    with composites resolved."""
    glyf = font["glyf"]
    coords, ends, flags = glyf[glyph_name].getCoordinates(glyf)
    return list(coords), list(ends), [f & 1 for f in flags]


def check_face(face, chars, out_dir):
    """Every problem with a written font, as text; empty when it is right."""
    problems = []
    made = TTFont(os.path.join(out_dir, face.out_file))
    original = TTFont(face.source, lazy=True)
    made_cmap = made.getBestCmap()
    original_cmap = original.getBestCmap()

    missing = [c for c in chars if ord(c) not in made_cmap]
    if missing:
        problems.append("characters missing: " + " ".join(f"U+{ord(c):04X}" for c in missing))

    for record in made["name"].names:
        if record.nameID in KEPT_NAME_IDS:
            continue
        text = record.toUnicode()
        forbidden = face.original_names
        if record.nameID in NAMING_IDS:
            forbidden += FORBIDDEN_IN_NAMES
        for bad in forbidden:
            if bad.lower() in text.lower():
                problems.append(f"name ID {record.nameID} contains {bad!r}: {text!r}")
    for name_id in KEPT_NAME_IDS:
        if made["name"].getDebugName(name_id) != original["name"].getDebugName(name_id):
            problems.append(f"name ID {name_id} differs from the original's")

    metrics = (
        ("head", ("unitsPerEm",)),
        ("hhea", ("ascent", "descent", "lineGap")),
        ("OS/2", ("sTypoAscender", "sTypoDescender", "sTypoLineGap",
                  "usWinAscent", "usWinDescent", "fsSelection")),
    )
    for table, fields in metrics:
        for field in fields:
            a, b = getattr(original[table], field), getattr(made[table], field)
            if a != b:
                problems.append(f"{table}.{field} is {b}, the original's {a}")

    for c in chars:
        if ord(c) not in made_cmap:
            continue
        g_made, g_orig = made_cmap[ord(c)], original_cmap[ord(c)]
        if made["hmtx"][g_made] != original["hmtx"][g_orig]:
            problems.append(f"U+{ord(c):04X} advance/bearing {made['hmtx'][g_made]}, "
                            f"the original's {original['hmtx'][g_orig]}")
        if glyph_shape(made, g_made) != glyph_shape(original, g_orig):
            problems.append(f"U+{ord(c):04X} outline differs from the original's")

    for table in ("fpgm", "prep", "cvt ", "GSUB", "GPOS"):
        if table in made:
            problems.append(f"table {table!r} is still there")
    made.close()
    original.close()
    return problems


# -- the notes ---------------------------------------------------------------

def fonts_txt(chars, made, package_copyright):
    """FONTS.txt: made is a list of (face, version, copyright notice, size);
    package_copyright the copyright the Debian packages state for the fonts."""
    def columns(text):
        return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)

    char_lines = []
    line = ""
    for c in chars:
        shown = "(space)" if c == " " else "(U+3000)" if c == "\u3000" else c
        piece = shown if not line else " " + shown
        if columns(line) + columns(piece) > 72:
            char_lines.append(line)
            line = shown
        else:
            line += piece
    if line:
        char_lines.append(line)

    out = []
    w = out.append
    w("Fonts of the Tanrelo web page")
    w("=============================")
    w("")
    w("The three fonts in this folder are Derived Programs, in the sense of the")
    w("IPA Font License Agreement v1.0, of the IPA Fonts, version 003.03")
    w("(package IPAfont00303). They are licensed under the IPA Font License")
    w("Agreement v1.0, whose full text is in LICENSE-IPA.txt beside this file.")
    w("")
    for face, version, _, size in made:
        w(f"  {face.out_file:<22} family \"{face.family}\"")
        w(f"  {'':<22} from {os.path.basename(face.source)} ({face.original_names[0]}, {version})")
        w(f"  {'':<22} original SHA-256 {sha256_of(face.source)}")
    w("")
    w("Copyright notice of the original fonts, kept unchanged in each font:")
    notices = sorted({notice for _, _, notice, _ in made})
    for notice in notices:
        w("")
        w("  " + notice)
    w("")
    w("The Debian packages the originals were taken from state for them:")
    w("")
    for line in package_copyright:
        w("  Copyright: " + line)
    w("")
    w("\"IPA Font\" is a registered trademark of IPA in Japan.")
    w("")
    w("What was changed")
    w("----------------")
    w("- Subset: only the glyphs of the characters listed below are kept.")
    w("- The TrueType hinting instructions (fpgm, prep, cvt and the glyph")
    w("  programs) are removed. Glyph outlines are unchanged.")
    w("- The OpenType layout tables (GSUB with its ccmp and vert features, GDEF)")
    w("  are removed; the page sets each character as its own glyph.")
    w("- Glyph names (post table) are dropped.")
    w("- Renamed, as Article 3.1(4) of the licence requires: the name table holds")
    w("  the new names above; the original names are in none of the font names")
    w("  nor the file names. Name records other than the Windows English ones")
    w("  are dropped; the copyright notice and the licence reference (name IDs")
    w("  0, 13 and 14) are the originals'.")
    w("- Converted to WOFF2.")
    w("Unchanged: glyph outlines, advance widths and side bearings, units per em,")
    w("and the vertical metrics (hhea and OS/2 ascent, descent and line gap).")
    w("")
    w(f"Characters kept ({len(chars)}):")
    for line in char_lines:
        w("  " + line)
    w("")
    w("Files for further modification (Article 3.1(1)(b))")
    w("--------------------------------------------------")
    w("None: the fonts were cut directly from the original .ttf files with")
    w("fontTools' subsetter; no other file was created in the process. The")
    w("script that does it, web/make_fonts.py, is part of Tanrelo's source.")
    w("")
    w("Replacing these fonts with the originals (Article 3.1(2))")
    w("---------------------------------------------------------")
    w("1. Obtain the original IPA Fonts, package IPAfont00303, from the licensor")
    w("   (https://moji.or.jp/ipafont/ipafontdownload/) or, on Debian and its derivatives, from")
    w("   the packages fonts-ipafont-gothic and fonts-ipafont-mincho. The files")
    w("   are ipagp.ttf, ipam.ttf and ipamp.ttf (SHA-256 sums above).")
    w("2. Copy them into this folder.")
    w("3. In the page's style sheet (style.css), change the src of each")
    w("   @font-face rule that loads a font of this folder to the matching")
    w("   original, for example")
    w("     src: url(\"fonts/ipagp.ttf\") format(\"truetype\");")
    w("   for the rule that loads fonts/TanreloPGothic.woff2, and likewise")
    w("   ipam.ttf for TanreloMincho.woff2 and ipamp.ttf for TanreloPMincho.woff2.")
    w("   (With the originals installed on the computer, src: local(\"IPAPGothic\"),")
    w("   local(\"IPAMincho\") and local(\"IPAPMincho\") do the same.)")
    w("4. The page's service worker (sw.js) lists the font files it keeps for")
    w("   offline use; put the new file names in that list too.")
    w("")
    w("No warranty: as Article 3.3 of the licence says, the Licensed Program and")
    w("any Derived Program are provided \"AS IS\", without warranty of any kind.")
    w("")
    w("日本語の要約")
    w("------------")
    w("このフォルダーの3つのフォントは、IPAフォント（IPAfont00303、Ver.003.03）の")
    w("「派生プログラム」です。IPAフォントライセンスv1.0（LICENSE-IPA.txt）の下で")
    w("使用を許諾します。元のフォントから、上に挙げた文字のグリフだけを残し、")
    w("ヒンティング命令とOpenTypeのレイアウト表を除き、名前を変え（第3条1項(4)）、")
    w("WOFF2形式にしました。グリフの輪郭、送り幅、縦方向のメトリクスは元のままです。")
    w("元のフォントに置き換える方法は上の \"Replacing these fonts with the")
    w("originals\" にあります（第3条1項(2)）。")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Makes the web page's subset fonts.")
    parser.add_argument("--ui", required=True, help="the form (window/Quorvelsrc.ui)")
    parser.add_argument("--out", required=True, help="folder to write the fonts and notes into")
    args = parser.parse_args()

    chars = character_list(args.ui)
    for face in FACES:
        if not os.path.exists(face.source):
            sys.exit(f"make_fonts: {face.source} is missing; install fonts-ipafont-gothic "
                     "and fonts-ipafont-mincho")
        with TTFont(face.source, lazy=True) as original:
            cmap = original.getBestCmap()
        lacking = [c for c in chars if ord(c) not in cmap]
        if lacking:
            sys.exit(f"make_fonts: {os.path.basename(face.source)} has no glyph for "
                     + ", ".join(f"{c!r} (U+{ord(c):04X})" for c in lacking))

    licences = {licence_text(p) for p in LICENCE_SOURCES}
    if len(licences) != 1:
        sys.exit("make_fonts: the two IPA font packages state different licence texts")
    package_copyrights = {font_files_copyright(p) for p in LICENCE_SOURCES}
    if len(package_copyrights) != 1:
        sys.exit("make_fonts: the two IPA font packages state different copyrights")

    os.makedirs(args.out, exist_ok=True)
    made = []
    for face in FACES:
        version, notice, size = make_face(face, chars, args.out)
        made.append((face, version, notice, size))

    with open(os.path.join(args.out, "LICENSE-IPA.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(licences.pop())
    with open(os.path.join(args.out, "FONTS.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(fonts_txt(chars, made, package_copyrights.pop()))

    failed = False
    for face in FACES:
        for problem in check_face(face, chars, args.out):
            print(f"make_fonts: {face.out_file}: {problem}", file=sys.stderr)
            failed = True
    if failed:
        sys.exit(1)

    total = 0
    for face, _, _, size in made:
        print(f"make_fonts: {face.out_file:<22} {size:>7} bytes")
        total += size
    print(f"make_fonts: {len(chars)} characters, {total} bytes in all")


if __name__ == "__main__":
    main()
