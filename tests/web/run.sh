#!/usr/bin/env bash
# Runs the browser tests (tests/web/*.test.mjs, Node's test runner, one file after another) against
# the page in LUMAVEIL_WEB_DIR (build-web/) and the native build in LUMAVEIL_BUILD (build/),
# which they compare it with. Each file serves the page itself and drives headless Chromium.
# Ends with "web: N passed, N failed" and exits non-zero when a test failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export LUMAVEIL_WEB_DIR="${LUMAVEIL_WEB_DIR:-$root/build-web}"
export LUMAVEIL_BUILD="${LUMAVEIL_BUILD:-$root/build}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
for file in "$root"/tests/web/*.test.mjs; do
  # A file that hangs (a browser that stops answering) is ended: none takes more than a minute.
  timeout -k 10 300 node --test --test-reporter=tap "$file" | tee -a "$log" || status=1
done
passed=$(awk '/^# pass / {n += $3} END {print n + 0}' "$log")
failed=$(awk '/^# fail / {n += $3} END {print n + 0}' "$log")
echo "web: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && exit "$status"
exit 1
