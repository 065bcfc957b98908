#!/usr/bin/env bash
# Runs every test of the sanitizer configurations repeatedly (20 times, until
# one fails), as a check for tests that depend on thread timing. Meant for a
# loaded machine; not part of scripts/test.sh. REPEAT=50 bash scripts/stress.sh
# repeats more; CONFIGS="build/tsan" picks the configurations.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

REPEAT=${REPEAT:-20}
CONFIGS=${CONFIGS:-"build/asan build/tsan"}

status=0
for dir in $CONFIGS; do
  case "$dir" in
    build/asan) build build/asan asan clang clang++ -DOSTREL_BUILD_BENCH=OFF ;;
    build/tsan) build build/tsan tsan clang clang++ -DOSTREL_BUILD_BENCH=OFF ;;
    build/normal) build build/normal none gcc g++ ;;
    *) echo "unknown configuration: $dir" >&2; exit 2 ;;
  esac
  echo "=== stress: $dir, each test up to $REPEAT times"
  ctest --test-dir "$ROOT/$dir" --output-on-failure -j "$JOBS" --timeout 300 \
    --repeat "until-fail:$REPEAT" || status=1
done
exit $status
