#!/usr/bin/env bash
# The picture tour, headless: runs the built demo through tour.script (every light type in
# both pipelines, the texture off, an orbit, a dolly, full screen, the help text) on SDL's
# offscreen driver, keeps the tour's shots and every presented frame, then runs
# lumaveil-compare for the pipeline contact sheet. Prints where everything went.
#
#   tools/tour/tour.sh [BUILD_DIR [OUT_DIR]]     defaults: build/ and out/ of the checkout
#   tools/tour/tour.sh --docs [BUILD_DIR]        also refresh the pictures in docs/
#
# Exit code: 0 when the tour and the comparison produced their pictures, 1 otherwise.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
docs=0
if [ "${1:-}" = "--docs" ]; then
  docs=1
  shift
fi
build="${1:-$root/build}"
[ -d "$build" ] || { echo "tour: no build folder at $build" >&2; exit 1; }
build="$(cd "$build" && pwd)"
out="${2:-$root/out}"
# Shot paths go into the input script, where '#' starts a comment and a line break ends a line.
case "$out" in
  *'#'* | *$'\n'*) echo "tour: the output folder may not contain '#' or a line break: $out" >&2; exit 1 ;;
esac
mkdir -p "$out"
out="$(cd "$out" && pwd)"

demo="$build/lumaveil"
compare="$build/lumaveil-compare"
for program in "$demo" "$compare"; do
  [ -x "$program" ] || { echo "tour: $program is not built" >&2; exit 1; }
done

tour="$out/tour"
rm -rf "$tour"
mkdir -p "$tour/frames"
# Shot paths are the rest of their line, so spaces are fine; sed's own specials are escaped.
sed "s|@OUT@|$(printf '%s' "$tour" | sed 's/[&|\\]/\\&/g')|g" "$here/tour.script" >"$tour/tour.script"

echo "Tour: running the demo headless (virtual 1366x768 screen, 16 ms per frame)..."
status=0
(cd "$root/content" &&
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u LUMAVEIL_SCREEN -u LUMAVEIL_FAIL \
    LUMAVEIL_FRAME_MS=16 LUMAVEIL_SCRIPT="$tour/tour.script" LUMAVEIL_CAPTURE="$tour/frames" \
    timeout -s KILL 120 "$demo" >"$tour/demo.log" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "tour: the demo failed (exit code $status); its output:" >&2
  tail -n 20 "$tour/demo.log" >&2
  exit 1
fi
shots=$(find "$tour" -maxdepth 1 -name '*.png' | wc -l)
expected=$(grep -c '^frame [0-9]* shot ' "$here/tour.script")
if [ "$shots" -ne "$expected" ]; then
  echo "tour: only $shots of $expected shots were written" >&2
  exit 1
fi

echo "Comparison: fixed function vs programmable for every light type, texture on and off..."
compare_status=0
"$compare" --demo "$demo" --content "$root/content" --out "$out/compare" --max-mean 1 --max-peak 4 \
  >"$out/compare.log" 2>&1 || compare_status=$?
case "$compare_status" in
  0) verdict="within the parity limits (mean <= 1, peak <= 4)" ;;
  1) verdict="OUTSIDE the parity limits (mean <= 1, peak <= 4): see the table" ;;
  *)
    echo "tour: lumaveil-compare failed (exit code $compare_status):" >&2
    cat "$out/compare.log" >&2
    exit 1
    ;;
esac

if [ "$docs" -eq 1 ]; then
  mkdir -p "$root/docs"
  cp "$out/compare/contact-sheet.png" "$root/docs/pipelines-contact-sheet.png"
  cp "$tour/02-orbit.png" "$root/docs/tour-orbit.png"
  cp "$tour/06-spot-programmable.png" "$root/docs/tour-spot.png"
  cp "$tour/08-spot-untextured-fixed.png" "$root/docs/tour-untextured-fixed.png"
  echo "Docs pictures refreshed in $root/docs/"
fi

echo "Tour shots:      $tour/*.png ($shots pictures)"
echo "Every frame:     $tour/frames/ ($(find "$tour/frames" -name '*.png' | wc -l) frames)"
echo "Contact sheet:   $out/compare/contact-sheet.png"
echo "Difference table: $out/compare/report.md ($verdict)"
