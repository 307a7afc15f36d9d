#!/usr/bin/env bash
# Lists every path of the source tree that README.md and the pages in docs/
# name but that does not exist. Run by hand from anywhere:
#
#   bash tools/check_doc_paths.sh
#
# A path is a word with a slash in it, or a file name with a known
# extension, as written in the text or in a link; a bare file name counts
# when a file or folder of that name exists anywhere in the tree, or the
# build makes it. Paths under build
# folders, system paths (/usr, /tmp, ...), URLs and shell patterns are not
# source paths and are left out. Prints nothing and exits 0 when all exist.
set -euo pipefail
cd "$(dirname "$0")/.."

missing="$(while IFS= read -r doc; do
  dir="$(dirname "$doc")"
  grep -oE '[A-Za-z0-9_.~/*{}-]*[A-Za-z0-9_}-]/[A-Za-z0-9_.*{}/-]*|[A-Za-z0-9_.-]*[A-Za-z0-9_-]\.(cpp|h|sh|py|mjs|js|css|html|md|txt|ui|cmake|png|json|supp|webmanifest)\b' "$doc" |
    sort -u |
    while IFS= read -r p; do
      p="${p%.}"; p="${p%/}"
      case "$p" in
        ""|*'*'*|*'{'*|*'~'*|*//*|/*|build*|*/build*|../*|www.*) continue ;;
        [0-9]*/*|*/[0-9]*) continue ;;  # ratios and fractions, not paths
      esac
      [ -e "$p" ] || [ -e "$dir/$p" ] && continue
      if [[ "$p" != */* ]]; then
        # A bare name: a file or folder of the tree, or a file the build
        # makes (named by a build file or a generator).
        [ -n "$(git ls-files "$p" "*/$p" "$p/*" "*/$p/*" | head -n 1)" ] && continue
        git grep -qF "$p" -- '*CMakeLists.txt' '*.cmake' '*.py' '*.sh' ':!tools/check_doc_paths.sh' && continue
      fi
      echo "$doc: $p"
    done
done < <(git ls-files README.md 'docs/*.md' 'docs/**/*.md'))"
[ -z "$missing" ] || { echo "$missing"; exit 1; }
