# Shared by ./run and ./test: install the Debian packages that are missing, then configure
# and build a CMake build folder. Sourced, not executed.

LUMAVEIL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Everything the build, the demo and the tests need on a fresh Debian 12.
LUMAVEIL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev fonts-liberation libstb-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox xdotool imagemagick x11-utils python3
  clang libclang-rt-14-dev llvm-14-dev
  libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
)

lumaveil_install_packages() {
  local missing=()
  local package
  for package in "${LUMAVEIL_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# lumaveil_build FOLDER [extra cmake arguments...]
lumaveil_build() {
  local folder="$1"
  shift
  cmake -S "$LUMAVEIL_ROOT" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$folder" -j"$(nproc)"
}

# Starts Xvfb (with openbox) on a free display and exports DISPLAY; the caller stops it with
# lumaveil_stop_virtual_screen.
lumaveil_start_virtual_screen() {
  local size="${1:-1366x768}"
  local display=99
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
  Xvfb ":${display}" -screen 0 "${size}x24" -noreset -nolisten tcp >/dev/null 2>&1 &
  LUMAVEIL_XVFB_PID=$!
  export DISPLAY=":${display}"
  local tries=0
  until xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { echo "Xvfb did not start" >&2; return 1; }
    sleep 0.05
  done
  openbox >/dev/null 2>&1 &
  LUMAVEIL_WM_PID=$!
  sleep 0.5
}

lumaveil_stop_virtual_screen() {
  [ -n "${LUMAVEIL_WM_PID:-}" ] && kill "$LUMAVEIL_WM_PID" 2>/dev/null
  [ -n "${LUMAVEIL_XVFB_PID:-}" ] && kill "$LUMAVEIL_XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  unset LUMAVEIL_WM_PID LUMAVEIL_XVFB_PID
}
