#!/usr/bin/env python3
"""The web page's security policy, written once.

The page's build fills it into index.html's <meta> element, the class server (`web/server`) sends
it as a header, make_single.py derives the one-file page's policy from it,
the README's nginx and Apache blocks carry it (a test holds them to it), and
the browser tests ask this script for it:

    python3 web/make/policy.py served      the header for the folder's files
    python3 web/make/policy.py page        the page's own <meta> policy
    python3 web/make/policy.py one-file    the header for the page in one file

Standard library only: the class server's build (`web/server/served_headers.py`) imports it
from the source tree.
"""

import sys

# The page's own policy: everything from its own origin, WebAssembly
# compiled from its own module, nothing inline, no plug-ins, no forms, no
# <base>.
PAGE = (
    ("default-src", "'self'"),
    ("script-src", "'self' 'wasm-unsafe-eval'"),
    ("style-src", "'self'"),
    ("img-src", "'self' data:"),
    ("font-src", "'self'"),
    ("connect-src", "'self'"),
    ("worker-src", "'self'"),
    ("manifest-src", "'self'"),
    ("object-src", "'none'"),
    ("base-uri", "'none'"),
    ("form-action", "'none'"),
)

# What only a header can say: a page's <meta> policy cannot forbid framing.
HEADER_ONLY = (
    ("frame-ancestors", "'none'"),
)

# The page in one file has its style and scripts inline and its fonts and
# icon as data URLs: its own origin holds nothing it loads.
ONE_FILE_SELF = {
    "default-src": "'none'",
    "font-src": "data:",
}


def _join(directives):
    return "; ".join(f"{name} {sources}" for name, sources in directives)


def page():
    """The policy of index.html's <meta> element."""
    return _join(PAGE)


def served():
    """The Content-Security-Policy header of every file of the folder."""
    return _join(PAGE + HEADER_ONLY)


def one_file_header():
    """The header for the page in one file, which carries its own policy:
    only what a page's own policy cannot say."""
    return _join(HEADER_ONLY)


def one_file(inline):
    """The one-file page's own policy, the page's with 'self' replaced by what
    the file holds: inline maps a directive (script-src, style-src) to the
    hashes of its inline parts, ONE_FILE_SELF says what stands for 'self'
    elsewhere, and a directive left with no source is dropped (default-src
    covers it)."""
    directives = []
    for name, sources in PAGE:
        words = sources.split()
        if "'self'" in words:
            mine = [*inline.get(name, ()), *ONE_FILE_SELF.get(name, "").split()]
            at = words.index("'self'")
            words[at:at + 1] = mine
        if words:
            directives.append((name, " ".join(dict.fromkeys(words))))
    unknown = set(inline) - {name for name, _ in PAGE}
    if unknown:
        raise ValueError(f"policy: no directive {', '.join(sorted(unknown))} in the page's policy")
    return _join(directives)


def main(argv):
    kinds = {"served": served, "page": page, "one-file": one_file_header}
    if len(argv) != 2 or argv[1] not in kinds:
        sys.exit("usage: policy.py served|page|one-file")
    print(kinds[argv[1]]())


if __name__ == "__main__":
    main(sys.argv)
