#!/bin/bash
# Builds SDL2 (its Emscripten backend), FreeType and libjpeg-turbo for WebAssembly from the
# Debian source packages under build-web/deps/src into the prefix build-web/deps/prefix, once:
# a library whose stamp is there is not built again. `deps.sh threads` builds them for the
# page with shared-memory threads (atomics, SDL's threads) into build-web/deps/prefix-mt.
# LUMAVEIL_WEB_DEPS_DIR puts build-web/deps elsewhere, so several checkouts share one build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
deps="${LUMAVEIL_WEB_DEPS_DIR:-$root/build-web/deps}"
flavour=""
cflags="-O2"
sdl_threads=OFF
if [ "${1:-}" = threads ]; then
  flavour="-mt"
  cflags="-O2 -pthread"
  sdl_threads=ON
fi
prefix="$deps/prefix$flavour"
source "$(dirname "$0")/env.sh"
jobs="${LUMAVEIL_JOBS:-4}"
mkdir -p "$prefix"

# Static libraries.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        "-DCMAKE_C_FLAGS=$cflags" -DBUILD_SHARED_LIBS=OFF)

build() {  # name, source folder glob, cmake options...
  local name="$1$flavour" pattern="$2"
  shift 2
  [ -f "$deps/$name.stamp" ] && return 0
  local src
  src="$(ls -d "$deps"/src/$pattern/ | head -1)"
  local start=$SECONDS
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$src" -B "$deps/build/$name" "${common[@]}" "$@" >"$deps/$name.log" 2>&1
  cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/$name.log" 2>&1
  cmake --install "$deps/build/$name" >>"$deps/$name.log" 2>&1
  touch "$deps/$name.stamp"
  echo "web deps: $name built in $((SECONDS - start)) s"
}

build sdl2 'libsdl2-*' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=$sdl_threads
build freetype 'freetype-*' -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# CMake's type-size checks read the compiled object, which they cannot do with WebAssembly: the
# sizes of wasm32 are given.
build libjpeg 'libjpeg-turbo-*' -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 \
  -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"
