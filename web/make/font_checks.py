"""What a subset font of the page must be, checked against its original.

make_fonts.py runs check_face on every font it writes and stops the build on
any problem; the asset tests run the same checks, and show that each one
catches the fault it is for. Needs fontTools (Debian's python3-fonttools).
"""

import os

from fontTools.ttLib import TTFont

# No name of ours may contain these: the licensor's font names all begin with
# it, and "IPA Font" is the licensor's registered trademark.
FORBIDDEN_IN_NAMES = ("IPA",)

# Name records copied from the original unchanged: the copyright notice and
# the licence description and URL.
KEPT_NAME_IDS = (0, 13, 14)

# The name records that name the font (family, unique, full, PostScript,
# typographic and WWS names, variation prefix): these hold neither an
# original's name nor FORBIDDEN_IN_NAMES. No other record of ours may hold an
# original's name.
NAMING_IDS = (1, 3, 4, 6, 16, 17, 18, 20, 21, 22, 25)

# The metrics kept as the original's, so that text sits and spaces as the
# desktop's does.
METRICS = (
    ("head", ("unitsPerEm", "created", "modified")),
    ("hhea", ("ascent", "descent", "lineGap")),
    ("OS/2", ("sTypoAscender", "sTypoDescender", "sTypoLineGap",
              "usWinAscent", "usWinDescent", "fsSelection", "xAvgCharWidth")),
)

# Tables that must be gone: the hinting programs, and anything that would
# make a browser substitute or move glyphs.
DROPPED_TABLES = ("fpgm", "prep", "cvt ", "GSUB", "GPOS", "morx", "kern")


def glyph_shape(font, glyph_name):
    """A glyph's outline as plain data: points, on-curve flags, contour ends,
    with composites resolved."""
    glyf = font["glyf"]
    coords, ends, flags = glyf[glyph_name].getCoordinates(glyf)
    return list(coords), list(ends), [f & 1 for f in flags]


def check_face(face, chars, out_dir):
    """Every problem with the written font of face (a facts.Face) that must
    hold the characters chars, as text; empty when it is right."""
    problems = []
    made = TTFont(os.path.join(out_dir, face.out_file))
    original = TTFont(face.source, lazy=True)
    made_cmap = made.getBestCmap()
    original_cmap = original.getBestCmap()

    if made.flavor != "woff2":
        problems.append(f"flavour {made.flavor}, not woff2")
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
    for bad in (*face.original_names, *FORBIDDEN_IN_NAMES):
        if bad.lower() in face.out_file.lower():
            problems.append(f"the file name {face.out_file} contains {bad!r}")
    for name_id in KEPT_NAME_IDS:
        if made["name"].getDebugName(name_id) != original["name"].getDebugName(name_id):
            problems.append(f"name ID {name_id} differs from the original's")
    if made["name"].getDebugName(6) != face.postscript:
        problems.append(f"name ID 6 is {made['name'].getDebugName(6)!r}, not {face.postscript!r}")

    for table, fields in METRICS:
        for field in fields:
            a, b = getattr(original[table], field), getattr(made[table], field)
            if a != b:
                problems.append(f"{table}.{field} is {b}, the original's {a}")

    for code, g_made in sorted(made_cmap.items()):
        g_orig = original_cmap.get(code)
        if g_orig is None:
            problems.append(f"U+{code:04X} is not in the original")
            continue
        if made["hmtx"][g_made] != original["hmtx"][g_orig]:
            problems.append(f"U+{code:04X} advance/bearing {made['hmtx'][g_made]}, "
                            f"the original's {original['hmtx'][g_orig]}")
        if glyph_shape(made, g_made) != glyph_shape(original, g_orig):
            problems.append(f"U+{code:04X} outline differs from the original's")

    for table in DROPPED_TABLES:
        if table in made:
            problems.append(f"table {table!r} is still there")
    made.close()
    original.close()
    return problems
