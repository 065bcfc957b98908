# Shared by run.sh and test.sh: install what is missing, configure and build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 4)

PACKAGES=(build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  googletest libgmock-dev libbenchmark-dev qt6-base-dev libasound2-dev fonts-liberation2
  fonts-dejavu-extra libfreetype-dev
  xvfb xdotool imagemagick qt6-qpa-plugins zlib1g-dev)

install_deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# build DIR SANITIZE CC CXX [extra cmake args...]
build() {
  local dir=$1 san=$2 cc=$3 cxx=$4
  shift 4
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DOSTREL_SANITIZE="$san" "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$JOBS"
}

# What every test run needs: headless Qt and the sanitizers' settings (kept
# when already set).
test_environment() {
  export QT_QPA_PLATFORM=offscreen
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
}
