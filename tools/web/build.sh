#!/bin/bash
# Installs what the web build is missing, builds its dependencies once (build-web/deps) and
# builds the demo's page into build-web/: lumaveil.html, the one-thread build (lumaveil.js, .wasm,
# .data) and the worker-thread build (lumaveil-mt.*, configured in build-web/mt), which the page
# runs where it is cross-origin isolated.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$here/env.sh"
"$here/install.sh"
"$here/deps.sh"
"$here/deps.sh" threads
deps="${LUMAVEIL_WEB_DEPS_DIR:-$root/build-web/deps}"
start=$SECONDS
emcmake cmake -S "$root" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLUMAVEIL_WEB_DEPS="$deps/prefix" >/dev/null
cmake --build "$root/build-web" -j"${LUMAVEIL_JOBS:-4}" --target lumaveil
emcmake cmake -S "$root" -B "$root/build-web/mt" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMAVEIL_WEB_THREADS=ON \
  -DLUMAVEIL_WEB_DEPS="$deps/prefix-mt" -DLUMAVEIL_WEB_PAGE_DIR="$root/build-web" >/dev/null
cmake --build "$root/build-web/mt" -j"${LUMAVEIL_JOBS:-4}" --target lumaveil
echo "web build: page built in $((SECONDS - start)) s"
