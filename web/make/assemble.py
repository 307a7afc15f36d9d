#!/usr/bin/env python3
"""Assembles the web edition's served folder.

Copies the page's own files, bundles its modules into one app.js
(bundle.py), writes each form's page (page.html filled for it) and control
table from its window design (forms.py), makes the
fonts and the icons (only when their inputs changed), copies the WebAssembly
modules, and stamps the service worker's cache name with a hash of everything
it caches, so that a new build replaces the old cache.

On the way the page's files take the facts they share with the program (see
facts.py): the style sheet gets a generated head with the fonts and the named
colours, and the HTML and the manifest have their @placeholders@ filled.
"""
import argparse
import hashlib
import os
import subprocess
import sys

import bundle
import facts
import forms
import make_page

HERE = os.path.dirname(os.path.abspath(__file__))  # the build scripts

# The page's start-up module: served as one file, app.js bundled with the
# modules it imports (bundle.py).
ENTRY = "app.js"
# The page's other scripts, served as they are: the classic script that
# answers a folder opened from disk.
PAGE_FILES = ["fromdisk.js"]
# Each form's page is made from this one.
PAGE_TEMPLATE = "page.html"
# Filled once, from the first form's design.
TEMPLATES = ["manifest.webmanifest", "accessibility.html"]
# The teacher's view of a class (served only by the class server, which
# answers its requests): its page filled like the others, its script and
# style as they are. Not in the service worker's shell nor in one file: it
# is of no use without the server.
TEACHER_TEMPLATE = "teacher.html"
TEACHER_FILES = ["teacher.js", "teacher.css"]


def newer(output, inputs):
    if not os.path.exists(output):
        return True
    t = os.path.getmtime(output)
    return any(os.path.getmtime(i) > t for i in inputs)


def copy_if_changed(src, dst):
    with open(src, "rb") as f:
        write_if_changed(f.read(), dst)


def write_if_changed(data, dst):
    if os.path.exists(dst):
        with open(dst, "rb") as f:
            if f.read() == data:
                return
    with open(dst, "wb") as f:
        f.write(data)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--page", required=True, help="the page's own files (web/page)")
    a.add_argument("--module", required=True)
    a.add_argument("--out", required=True)
    args = a.parse_args()
    out = args.out
    os.makedirs(os.path.join(out, "fonts"), exist_ok=True)
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)

    designs = {form.name: make_page.read_design(form.design, form) for form in forms.FORMS}
    design = designs[forms.FORMS[0].name]
    with open(os.path.join(args.page, PAGE_TEMPLATE), encoding="utf-8") as f:
        page = f.read()
    for form in forms.FORMS:
        make_page.write_controls(designs[form.name], os.path.join(out, form.controls))
        text = make_page.fill(page, designs[form.name], form.page, form)
        write_if_changed(text.encode("utf-8"), os.path.join(out, form.page))
        for name in form.module_files:
            copy_if_changed(os.path.join(args.module, name), os.path.join(out, name))
    for name in PAGE_FILES:
        copy_if_changed(os.path.join(args.page, name), os.path.join(out, name))
    write_if_changed(bundle.bundle(args.page, ENTRY).encode("utf-8"), os.path.join(out, ENTRY))
    # The modules inside the bundle are not served: copies an older build
    # left in the folder go, or they would be packed and counted in the
    # worker's cache name.
    for name, _ in bundle.modules(args.page, ENTRY):
        if name != ENTRY and os.path.exists(os.path.join(out, name)):
            os.remove(os.path.join(out, name))
    for name in [*TEMPLATES, TEACHER_TEMPLATE]:
        with open(os.path.join(args.page, name), encoding="utf-8") as f:
            text = make_page.fill(f.read(), design, name)
        write_if_changed(text.encode("utf-8"), os.path.join(out, name))
    for name in TEACHER_FILES:
        copy_if_changed(os.path.join(args.page, name), os.path.join(out, name))
    with open(os.path.join(args.page, "style.css"), encoding="utf-8") as f:
        write_if_changed((make_page.style_header(design) + f.read()).encode("utf-8"), os.path.join(out, "style.css"))

    shared = [os.path.join(HERE, "facts.py")]
    fonts_script = os.path.join(HERE, "make_fonts.py")
    fonts_stamp = os.path.join(out, "fonts", facts.FACES[0].out_file)
    fonts_inputs = [fonts_script, *(form.design for form in forms.FORMS), *shared, os.path.join(HERE, "forms.py"),
                    os.path.join(HERE, "font_checks.py"), os.path.join(HERE, "FONTS.txt.in"), facts.FACES_H,
                    *facts.MODEL_TEXTS_H, *facts.PAGE_TEXT_SCRIPTS]
    if newer(fonts_stamp, fonts_inputs):
        designs_args = [arg for form in forms.FORMS for arg in ("--ui", form.design)]
        subprocess.run([sys.executable, fonts_script, *designs_args, "--out", os.path.join(out, "fonts")],
                       check=True)
    icons_script = os.path.join(HERE, "make_icons.py")
    icons_stamp = os.path.join(out, "icons", "icon-512.png")
    if newer(icons_stamp, [icons_script, *shared, facts.PALETTE_H]):
        subprocess.run([sys.executable, icons_script, "--out", os.path.join(out, "icons")], check=True)

    # The service worker, its cache named after the hash of what it caches.
    digest = hashlib.sha256()
    for root, _, files in sorted(os.walk(out)):
        for name in sorted(files):
            path = os.path.join(root, name)
            # Not the worker itself, nor what is made from the folder after
            # it (the one-file page and the checksums).
            if os.path.relpath(path, out) in ("sw.js", "SHA256SUMS", *(form.single for form in forms.FORMS)):
                continue
            digest.update(os.path.relpath(path, out).encode())
            with open(path, "rb") as f:
                digest.update(f.read())
    with open(os.path.join(args.page, "sw.js"), encoding="utf-8") as f:
        sw = f.read().replace("@CACHE_VERSION@", digest.hexdigest()[:16])
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)


if __name__ == "__main__":
    main()
