#!/usr/bin/env python3
"""Writes the class server's header of served policies: the page's policy
as web/make/policy.py writes it, and the names of the pages in one file as
web/make/forms.py lists them, so that the server never restates either.

    python3 web/server/served_headers.py OUT.h
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "make"))
import forms  # noqa: E402
import policy  # noqa: E402


def literal(text):
    # JSON's string escapes are valid C++ for the printable ASCII these hold.
    if not text.isascii():
        raise ValueError(f"served_headers: not ASCII: {text!r}")
    return json.dumps(text)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: served_headers.py OUT.h")
    singles = ", ".join(literal("/" + form.single) for form in forms.FORMS)
    text = f"""// Written by web/server/served_headers.py from web/make/policy.py and
// web/make/forms.py at build time: do not edit.
#pragma once

#include <array>
#include <string_view>

namespace tanrelo::server {{

// The Content-Security-Policy header of every file of the folder.
inline constexpr std::string_view kServedPolicy = {literal(policy.served())};

// The header of a page in one file, which carries its own policy.
inline constexpr std::string_view kOneFilePolicy = {literal(policy.one_file_header())};

// The paths of the pages in one file.
inline constexpr std::array<std::string_view, {len(forms.FORMS)}> kOneFilePages = {{{singles}}};

}}  // namespace tanrelo::server
"""
    out = argv[1]
    old = None
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv)
