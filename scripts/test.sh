#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless in three
# configurations: normal, AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps

test_environment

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
