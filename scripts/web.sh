#!/usr/bin/env bash
# Sets up everything on a Debian 12 machine, builds Tanrelo's web edition and
# serves it at http://localhost:8080 (PORT overrides the port). The served
# folder, build/www, is all a school needs: copy it to any static web server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANRELO_TESTS=ON -DTANRELO_WASM=ON
cmake --build build -j "$(nproc)" --target web

echo "Tanrelo: http://localhost:${PORT:-8080}/ (Ctrl+C stops the server)"
exec python3 web/serve.py build/www "${PORT:-8080}"
