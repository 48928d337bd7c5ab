#!/usr/bin/env bash
# Runs the browser tests (tests/web/*.test.mjs, Node's test runner, one file at a time) against
# the page in LUMAVEIL_WEB_DIR (build-web/) and the native build in LUMAVEIL_BUILD (build/),
# which they compare it with. Each file serves the page itself and drives headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tools/web/env.sh"
export LUMAVEIL_WEB_DIR="${LUMAVEIL_WEB_DIR:-$root/build-web}"
export LUMAVEIL_BUILD="${LUMAVEIL_BUILD:-$root/build}"
exec node --experimental-websocket --test --test-concurrency=1 "$root"/tests/web/*.test.mjs
