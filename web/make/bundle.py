#!/usr/bin/env python3
"""Bundles the page's ES modules into one module script.

    python3 web/make/bundle.py DIR ENTRY OUT

The page's source stays in modules by concern (web/page/*.js, started by
app.js); what a browser loads is one file, so that the first frame waits for
one request and one compile instead of a chain of imports. The served folder
gets the bundle as its app.js (assemble.py) and the one-file page inlines the
same text (make_single.py).

Each imported module, in the order the imports need them, becomes a constant
holding what it exports, made by a function of its own text, and each import
takes the names from that constant; the entry module's text comes last. The
modules may use only the forms this reads: one-line named imports from
'./name.js' and `export` before a function, const or class. Anything else,
or modules that import each other in a circle, stops the build.

A module that imports nothing bundles to its own text, so a bundle bundles
to itself.
"""
import os
import re
import sys

IMPORT = re.compile(r"^import \{([^}]*)\} from '\./([\w-]+\.js)';\n", re.M)
EXPORT = re.compile(r"^export (?=(?:async )?function |const |class )", re.M)
EXPORTED = re.compile(r"^export (?:async )?(?:function|const|class) (\w+)", re.M)
LEFT_OVER = re.compile(r"^\s*(?:import|export)\b", re.M)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def modules(directory, entry):
    """The entry and every module it imports, directly or not, as (name,
    text), each after the modules it imports; the entry last."""
    order, seen = [], set()

    def visit(name, path):
        if name in path:
            sys.exit(f"bundle.py: the modules import each other in a circle: {' -> '.join(path + [name])}")
        if name in seen:
            return
        text = read(os.path.join(directory, name))
        for _, dep in IMPORT.findall(text):
            visit(dep, path + [name])
        seen.add(name)
        order.append((name, text))

    visit(entry, [])
    return order


def bundle(directory, entry):
    """The entry module in DIRECTORY and what it imports, as one script."""
    order = modules(directory, entry)
    const = {name: "module_" + re.sub(r"\W", "_", name[:-3]) for name, _ in order}
    parts = []
    for name, text in order:
        body = IMPORT.sub(lambda m: f"const {{{m.group(1)}}} = {const[m.group(2)]};\n", text)
        exported = EXPORTED.findall(body)
        body = EXPORT.sub("", body)
        if LEFT_OVER.search(body):
            sys.exit(f"bundle.py: {name} imports or exports in a form the bundle does not read")
        if name == entry:
            if exported:
                sys.exit(f"bundle.py: the entry {name} exports {', '.join(exported)}, which nothing could import")
            parts.append(body)
        else:
            parts.append(f"// {name}\nconst {const[name]} = (() => {{\n{body}"
                         f"return {{ {', '.join(exported)} }};\n}})();\n")
    return "\n".join(parts)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: bundle.py DIR ENTRY OUT")
    directory, entry, out = sys.argv[1:]
    text = bundle(directory, entry)
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
