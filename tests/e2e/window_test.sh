#!/usr/bin/env bash
# The demo in a real window under Xvfb and openbox: one case per run, named by $1.
source "$(dirname "$0")/lib.sh"

case "$1" in
  geometry)
    start_screen 1366x768
    start_demo
    wait_window
    info="$(xwininfo -id "$WID")"
    echo "$info"
    grep -q 'xwininfo: Window id: .* "Lumaveil Demo"' <<<"$info" || fail "title"
    expect_client 341 192 683 384
    xprop -id "$WID" WM_CLASS | grep -q '"D3D9WindowClass"' || fail "class"
    xdotool windowactivate --sync "$WID" key Escape
    wait_exit 0
    ;;
  background)
    start_screen 1366x768
    start_demo
    wait_window
    # The bottom-right corner of the client area: neither the cube nor the overlay.
    wait_pixel 1019 571 100,149,237
    xdotool windowactivate --sync "$WID" key Escape
    wait_exit 0
    ;;
  escape)
    start_screen 1366x768
    start_demo
    wait_window
    xdotool windowactivate --sync "$WID" key Escape
    wait_exit 0
    ;;
  alt_f4)
    start_screen 1366x768
    start_demo
    wait_window
    xdotool windowactivate --sync "$WID" key alt+F4
    wait_exit 0
    ;;
  close_button)
    start_screen 1366x768
    start_demo
    wait_window
    # openbox draws the close button at the right end of the 20-pixel title bar.
    xdotool mousemove 1013 181 click 1
    wait_exit 0
    ;;
  inactive)
    start_screen 1366x768
    start_demo
    wait_window
    xdotool windowminimize --sync "$WID"
    sleep 0.5
    before="$(cpu_ticks "$DEMO_PID")"
    sleep 1
    after="$(cpu_ticks "$DEMO_PID")"
    # Clock ticks are 10 ms: a blocked loop uses at most one.
    [ $((after - before)) -le 1 ] || fail "the minimised demo used $((after - before)) ticks in a second"
    kill "$DEMO_PID"
    ;;
  error_box)
    start_screen 1366x768
    LUMAVEIL_FAIL=CreateDevice start_demo
    box=""
    tries=0
    # The box's title is stored as UTF-8, which xdotool's name search does not read.
    until box="$(xwininfo -name Error 2>/dev/null | awk '/Window id/ {print $4}')" && [ -n "$box" ]; do
      tries=$((tries + 1))
      [ $tries -gt 200 ] && fail "no error box appeared"
      sleep 0.1
    done
    sleep 0.5
    kill -0 "$DEMO_PID" || fail "the box did not block"
    [ -z "$(xdotool search --onlyvisible --class D3D9WindowClass 2>/dev/null)" ] || fail "the main window is visible"
    xdotool windowactivate --sync "$box" key Return
    wait_exit 0
    ;;
  *)
    fail "unknown case $1"
    ;;
esac
echo "PASS: $1"
