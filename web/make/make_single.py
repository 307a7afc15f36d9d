#!/usr/bin/env python3
"""Writes the web page as one file that opens from disk.

    python3 web/make/make_single.py WWW

From the assembled folder WWW, writes each form's page as one file
(forms.py: WWW/tanrelo.html from index.html, WWW/tanrelo-directrix.html from
directrix.html): the same page with everything it loads inside it, its link
to the other exercise going to the other one-file page beside it. The style, with the three fonts as data URLs;
the control table and the module's loader, inline, and the page's modules
as one inline module script, the bundle the folder serves as app.js
(bundle.py: a bundle bundles to itself, and a folder of modules works too); the
WebAssembly module in base64, handed to the loader so that it fetches
nothing; the favicon as a data URL. It has no manifest and registers no
service worker: a browser allows neither to a file opened from disk, and the
file needs neither to work offline.

Its policy is the served page's (policy.py) made as strict for one file:
where the page allows its own origin, the inline style and scripts are
allowed by their SHA-256 hashes, never by 'unsafe-inline', fonts and the
icon as data URLs, and nothing may be loaded from anywhere (default-src
'none'). The IPA Font License terms of the fonts inside (FONTS.txt and
LICENSE-IPA.txt, as the folder carries them) travel inside the file, in a
comment at its top.

Any part of the page this script expects and does not find stops the
build: a page that changed must be looked at here too.
"""
import base64
import hashlib
import os
import re
import sys

import bundle
import forms
import policy

FONTS = ["TanreloPGothic", "TanreloMincho", "TanreloPMincho"]
# The classic scripts, in the order the page runs them (the form's control
# table and its module's loader); the page's modules run after them, from
# ENTRY.
def scripts_of(form):
    return [form.controls, f"{form.module}.js"]


ENTRY = "app.js"
# The classic script that answers a folder opened from disk: the file needs
# no answer.
FROM_DISK = "fromdisk.js"

def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def b64(data):
    return base64.b64encode(data).decode("ascii")


def sha256(text):
    return "'sha256-" + b64(hashlib.sha256(text.encode("utf-8")).digest()) + "'"


def replace_once(text, pattern, replacement, what):
    """Replaces the one match of pattern; none or several stop the build."""
    found = re.findall(pattern, text)
    if len(found) != 1:
        sys.exit(f"make_single.py: the page has {len(found)} of {what}, not one")
    return re.sub(pattern, lambda _: replacement, text)


def inline_safe(text, name):
    """Text that can stand inside a <script> or <style> element as it is."""
    lowered = text.lower()
    for bad in ("</script", "</style", "<!--"):
        if bad in lowered:
            sys.exit(f"make_single.py: {name} holds '{bad}' and cannot be inlined")
    return text


def licence_comment(www):
    parts = []
    for name in ("FONTS.txt", "LICENSE-IPA.txt"):
        text = read(os.path.join(www, "fonts", name)).replace("\r\n", "\n")
        if "-->" in text or "--!>" in text or "<!--" in text:
            sys.exit(f"make_single.py: fonts/{name} cannot stand in a comment")
        parts.append(f"==== {name} ====\n\n{text.rstrip()}\n")
    return ("<!--\nTanrelo, the whole page in one file. The three fonts inside it are subsets of the IPA\n"
            "fonts, under the IPA Font License; what they are and the licence follow.\n\n"
            + "\n".join(parts) + "-->\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_single.py WWW")
    for form in forms.FORMS:
        write_single(sys.argv[1], form)


def write_single(www, form):
    page = read(os.path.join(www, form.page))
    scripts_in = scripts_of(form)
    other = forms.other(form)

    style = read(os.path.join(www, "style.css"))
    for face in FONTS:
        data = b64(read(os.path.join(www, "fonts", face + ".woff2"), "rb"))
        style = replace_once(style, r'url\("fonts/' + face + r'\.woff2"\)',
                             f'url("data:font/woff2;base64,{data}")', f"{face}'s url in style.css")
    style = inline_safe(style, "style.css")

    scripts = [inline_safe(read(os.path.join(www, name)), name) for name in scripts_in]
    wasm = b64(read(os.path.join(www, f"{form.module}.wasm"), "rb"))
    # The loader is handed the module's bytes, so it fetches nothing.
    loader = ("'use strict';\n"
              "window.TanreloModule = ((make, bytes) => (options = {}) => make({ ...options, wasmBinary: bytes }))(\n"
              f"  window.TanreloModule, Uint8Array.from(atob('{wasm}'), (c) => c.charCodeAt(0)));\n")
    scripts.append(loader)
    modules = inline_safe(bundle.bundle(www, ENTRY), "the page's modules")

    own_policy = policy.one_file({"script-src": [sha256(s) for s in [*scripts, modules]],
                                 "style-src": [sha256(style)]})
    icon = b64(read(os.path.join(www, "icons", "favicon.png"), "rb"))

    page = replace_once(page, r'<html lang="ja">', '<html lang="ja" data-one-file>', "the html element")
    page = replace_once(page, r'<meta http-equiv="Content-Security-Policy" content="[^"]*">',
                        f'<meta http-equiv="Content-Security-Policy" content="{own_policy}">', "the policy")
    page = replace_once(page, r'<link rel="manifest"[^>]*>\n', "", "the manifest link")
    page = replace_once(page, r'<link rel="icon"[^>]*>',
                        f'<link rel="icon" href="data:image/png;base64,{icon}" type="image/png">', "the icon link")
    page = replace_once(page, r'<link rel="apple-touch-icon"[^>]*>\n', "", "the touch icon link")
    page = replace_once(page, r'<link rel="stylesheet" href="style.css">', f"<style>{style}</style>",
                        "the style sheet link")
    page = re.sub(r'<link rel="(?:module)?preload"[^>]*>\n', "", page)
    # The line that sends a visitor of the folder opened from disk here.
    page = replace_once(page, r'<div id="FromDisk"[^>]*>.*?</div>\n', "", "the from-disk line")
    for name in [*scripts_in, FROM_DISK]:
        page = replace_once(page, r'<script src="' + re.escape(name) + r'" defer></script>\n', "",
                            f"the script {name}")
    page = replace_once(page, r'<script type="module" src="' + re.escape(ENTRY) + r'"></script>\n', "",
                        f"the module {ENTRY}")
    # At the end of the body, where the deferred scripts ran: the page's
    # elements are there when they run, and the modules, deferred, run last.
    # The other exercise, from disk: its own one file beside this one.
    page = replace_once(page, r'<a id="OtherPage" href="' + re.escape(other.page) + '">',
                        f'<a id="OtherPage" href="{other.single}">', "the link to the other exercise")
    # The accessibility statement is a page of the folder; one file has
    # none beside it.
    page = replace_once(page, r'<a id="Statement"[^>]*>.*?</a>', "", "the statement's link")
    inline = "".join(f"<script>{s}</script>\n" for s in scripts) + f'<script type="module">{modules}</script>\n'
    page = replace_once(page, r"</body>", inline + "</body>", "the body's end")
    elsewhere = r'\b(?:src|href)="(?!data:|' + re.escape(other.single) + '")[^"]*"'
    if re.search(elsewhere, page):
        sys.exit("make_single.py: the page still refers to another file: " + re.search(elsewhere, page).group(0))
    page = replace_once(page, r"<!doctype html>\n", "<!doctype html>\n" + licence_comment(www),
                        "the doctype")

    out = os.path.join(www, form.single)
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
