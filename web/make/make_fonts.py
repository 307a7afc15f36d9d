#!/usr/bin/env python3
"""Makes the web page's three Japanese fonts.

    python3 web/make/make_fonts.py [--ui window/Quorvelsrc.ui --ui window/Directrixsrc.ui] --out DIR

The desktop program draws its form with the installed IPA fonts (IPAPGothic,
IPAMincho and IPAPMincho stand in for the faces the form names). The page
carries its own copies, cut down to the characters it can show: every string
in the form, the texts the program writes while it runs (exercise/Texts.h,
read through facts.py), the page's own texts (PAGE_TEXTS below) and
printable ASCII. Writes into DIR:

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
originals (font_checks.py); any difference stops the build. FONTS.txt is
FONTS.txt.in with the fonts' particulars filled in. The faces themselves,
what they are cut from and what they are called, are in picture/Faces.h
(read through facts.py).

Needs Debian's python3-fonttools and python3-brotli (for WOFF2). When the
python3 found first has no fontTools (a private Python ahead of the system's),
the script runs itself again under /usr/bin/python3.
"""

import argparse
import hashlib
import io
import os
import string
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

from facts import FACES, MODEL_TEXTS_H, PAGE_TEXT_SCRIPTS, model_texts
from forms import FORMS
from font_checks import KEPT_NAME_IDS, check_face

NOTES_TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "FONTS.txt.in")

# The Debian copyright files that state the originals' licence.
LICENCE_SOURCES = (
    "/usr/share/doc/fonts-ipafont-gothic/copyright",
    "/usr/share/doc/fonts-ipafont-mincho/copyright",
)

# Texts the web page itself shows in these fonts (the ended state, a page
# that failed to start); the class's texts come from its script
# (PAGE_TEXT_SCRIPTS). Whoever adds a text to the page adds it here; a
# character the originals lack stops the build with its name.
PAGE_TEXTS = (
    "終了しました",
    "もう一度始める",
    "このページを開けませんでした。ページを読み込み直してください。",
    "新しい版があります。読み込み直すと切り替わります。",
    "読み込み直す",
    *(form.title for form in FORMS),  # each page's link to the other
)

# Printable ASCII, so that no Latin letter, digit or sign ever shows a box.
ASCII_PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F))


def ui_strings(ui_path):
    """Every <string> in the Qt Designer form that can be shown: captions,
    titles, the credit. Accessible names are only ever spoken."""
    tree = ET.parse(ui_path)
    spoken = {id(e) for p in tree.iter("property") if p.get("name") == "accessibleName" for e in p.iter("string")}
    return [e.text for e in tree.iter("string") if e.text and id(e) not in spoken]


def script_texts(path):
    """Every character beyond ASCII in one of the page's scripts (its
    comments are in English, its texts in Japanese)."""
    with open(path, encoding="utf-8") as f:
        return "".join(c for c in f.read() if ord(c) > 0x7F)


def character_list(ui_paths):
    texts = [*(s for ui in ui_paths for s in ui_strings(ui)),
             *(t for header in MODEL_TEXTS_H for t in model_texts(header).values()), *PAGE_TEXTS,
             *(script_texts(path) for path in PAGE_TEXT_SCRIPTS), ASCII_PRINTABLE]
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

    faces = []
    for face, version, _, _ in made:
        faces += [f"  {face.out_file:<22} family \"{face.family}\"",
                  f"  {'':<22} from {os.path.basename(face.source)} ({face.original_names[0]}, {version})",
                  f"  {'':<22} original SHA-256 {sha256_of(face.source)}"]
    notices = sorted({notice for _, _, notice, _ in made})
    with open(NOTES_TEMPLATE, encoding="utf-8") as f:
        template = string.Template(f.read())
    return template.substitute(
        faces="\n".join(faces),
        notices="\n\n".join("  " + n for n in notices),
        package_copyright="\n".join("  Copyright: " + c for c in package_copyright),
        count=len(chars),
        characters="\n".join("  " + c for c in char_lines),
    )


def main():
    parser = argparse.ArgumentParser(description="Makes the web page's subset fonts.")
    parser.add_argument("--ui", action="append",
                        help="a form's design, once for each (every form of forms.py by default)")
    parser.add_argument("--out", required=True, help="folder to write the fonts and notes into")
    args = parser.parse_args()

    chars = character_list(args.ui or [form.design for form in FORMS])
    for face in FACES:
        if not os.path.exists(face.source):
            sys.exit(f"make_fonts: {face.source} is missing; install "
                     + " and ".join(sorted({f.package for f in FACES})))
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
