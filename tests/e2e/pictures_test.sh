#!/usr/bin/env bash
# Picture tests, headless and deterministic (LUMAVEIL_FRAME_MS): one scripted run of the demo
# writes a frame per case, each compared with its golden image in golden/. A pixel counts
# as different when a channel is more than 2/255 away; a case passes with at most 0.1% of
# its pixels different. `pictures_test.sh --update` rewrites the golden images.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

GOLDEN="$(dirname "$0")/golden"
CASES=(ff-directional ff-point ff-spot programmable-spot help-overlay texture-off orbit)

cat >"$E2E_TMP/pictures.script" <<SCRIPT
# fixed-function pipeline, the three light types
frame 3 key return
frame 6 shot $E2E_TMP/ff-directional.png
frame 7 key space
frame 10 shot $E2E_TMP/ff-point.png
frame 11 key space
frame 14 shot $E2E_TMP/ff-spot.png
# back to the programmable pipeline with the spot light
frame 15 key return
frame 18 shot $E2E_TMP/programmable-spot.png
frame 19 key h
frame 22 shot $E2E_TMP/help-overlay.png
frame 23 key h
frame 24 key t
frame 27 shot $E2E_TMP/texture-off.png
frame 28 key t
frame 29 drag right 80 40
frame 40 shot $E2E_TMP/orbit.png
frame 41 close
SCRIPT

code=0
(cd "$LUMAVEIL_SOURCE/content" &&
  LUMAVEIL_FRAME_MS=16 LUMAVEIL_SCRIPT="$E2E_TMP/pictures.script" timeout -s KILL 60 "$LUMAVEIL_BUILD/lumaveil") ||
  code=$?
[ "$code" -eq 0 ] || fail "the scripted run ended with exit code $code"

if [ "${1:-}" = "--update" ]; then
  for name in "${CASES[@]}"; do cp "$E2E_TMP/$name.png" "$GOLDEN/$name.png"; done
  echo "golden images updated in $GOLDEN"
  exit 0
fi

failures=0
for name in "${CASES[@]}"; do
  [ -f "$E2E_TMP/$name.png" ] || { echo "FAIL $name: no frame written"; failures=$((failures + 1)); continue; }
  different="$(compare -metric AE -fuzz 0.8% "$GOLDEN/$name.png" "$E2E_TMP/$name.png" null: 2>&1 || true)"
  total="$(identify -format '%[fx:w*h]' "$GOLDEN/$name.png")"
  if [[ "$different" =~ ^[0-9]+$ ]] && [ "$different" -le $((total / 1000)) ]; then
    echo "ok   $name: $different of $total pixels differ by more than 2/255"
  else
    echo "FAIL $name: $different of $total pixels differ by more than 2/255"
    cp "$E2E_TMP/$name.png" "/tmp/lumaveil-picture-$name.png" && echo "     frame kept in /tmp/lumaveil-picture-$name.png"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || fail "$failures picture(s) differ"
echo "PASS"
