#!/usr/bin/env bash
# Runs the equality sweep natively and in WebAssembly under node, and
# compares the two outputs byte for byte. On a difference it shows the first
# differing lines and how many lines of each section differ, and keeps both
# outputs in OUTDIR.
# Usage: compare.sh NATIVE_SWEEP WASM_SWEEP_JS OUTDIR
set -euo pipefail
native_sweep=$1
wasm_sweep=$2
out=$3
mkdir -p "$out"
rm -f "$out/native.txt" "$out/wasm.txt"

# Emscripten's node loader breaks on node's built-in fetch (node 18 on).
node_flags=()
if node --no-experimental-fetch -e '' 2>/dev/null; then node_flags+=(--no-experimental-fetch); fi

start=$(date +%s)
"$native_sweep" "$out/native.txt"
mid=$(date +%s)
node "${node_flags[@]}" "$wasm_sweep" "$out/wasm.txt"
end=$(date +%s)
echo "native: $((mid - start)) s, WebAssembly: $((end - mid)) s, $(wc -c < "$out/native.txt") bytes each"

if cmp -s "$out/native.txt" "$out/wasm.txt"; then
  rm -f "$out/native.txt" "$out/wasm.txt"
  echo "the native and the WebAssembly outputs are equal"
  exit 0
fi

echo "the native and the WebAssembly outputs differ:"
cmp "$out/native.txt" "$out/wasm.txt" | head -1 || true
diff --unchanged-line-format= --old-line-format='N %dn: %L' --new-line-format='W %dn: %L' \
  "$out/native.txt" "$out/wasm.txt" | head -20 || true
# Differing lines per section ("== name" lines start the sections).
awk 'NR==FNR { a[FNR]=$0; next } /^== / { s=$2 } a[FNR] != $0 { n[s]++ } END { for (k in n) print "  " k ": " n[k] " lines differ" }' \
  "$out/native.txt" "$out/wasm.txt"
exit 1
