#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless in three
# configurations: normal, AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

run_tests() {
  echo "=== tests: $1"
  ctest --test-dir "$ROOT/$1" --output-on-failure -j "$JOBS" --timeout 300
}

build build/normal none gcc g++
run_tests build/normal

build build/asan asan clang clang++ -DOSTREL_BUILD_BENCH=OFF
run_tests build/asan

build build/tsan tsan clang clang++ -DOSTREL_BUILD_BENCH=OFF
run_tests build/tsan
bash "$ROOT/scripts/fuzz.sh"
