#!/usr/bin/env bash
# A full headless demo run (every command, a drag, the wheel, two full-screen switches,
# close) in the sanitizer build: LeakSanitizer must find nothing at exit.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

cat >"$E2E_TMP/session.script" <<'SCRIPT'
frame 3 key space
frame 5 key space
frame 7 key backspace
frame 9 key return
frame 11 key t
frame 13 key h
frame 15 drag right 60 20
frame 21 drag left 30 0
frame 27 drag middle 0 -40
frame 33 wheel 2
frame 35 key alt+return
frame 40 key alt+return
frame 45 key return
frame 50 close
SCRIPT

code=0
(cd "$LUMAVEIL_SOURCE/content" &&
  ASAN_OPTIONS=detect_leaks=1 LUMAVEIL_FRAME_MS=16 LUMAVEIL_SCRIPT="$E2E_TMP/session.script" \
    timeout -s KILL 120 "$LUMAVEIL_BUILD/lumaveil") 2>"$E2E_TMP/stderr" || code=$?
cat "$E2E_TMP/stderr"
grep -q "LeakSanitizer" "$E2E_TMP/stderr" && fail "LeakSanitizer reported leaks"
[ "$code" -eq 0 ] || fail "exit code $code"
echo "PASS"
