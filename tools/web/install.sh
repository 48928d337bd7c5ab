#!/bin/bash
# Installs what the web build needs and is missing: Debian's emscripten and chromium, and the
# source packages of SDL2, FreeType and libjpeg-turbo (emscripten's own ports would be
# downloaded, and its cache is frozen), unpacked under build-web/deps/src (LUMAVEIL_WEB_DEPS_DIR/src).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
src="${LUMAVEIL_WEB_DEPS_DIR:-$root/build-web/deps}/src"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v chromium >/dev/null || need+=(chromium)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
if [ ${#need[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

# Source packages come from the same archive as the binary ones.
sources=/etc/apt/sources.list.d/lumaveil-web-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  uris="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)"
  suite="$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$suite" | $sudo tee "$sources" >/dev/null
  $sudo apt-get update -qq
fi

mkdir -p "$src"
cd "$src"
for pkg in libsdl2 freetype libjpeg-turbo; do
  if ! ls -d "$pkg"-*/ >/dev/null 2>&1; then
    apt-get source -qq "$pkg"
  fi
done
