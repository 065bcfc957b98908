#!/usr/bin/env bash
# Runs every test of the sanitizer configurations repeatedly (20 times, until
# one fails), as a check for tests that depend on thread timing. Meant for a
# loaded machine; not part of scripts/test.sh. REPEAT=50 bash scripts/stress.sh
# repeats more; CONFIGS="build/tsan" picks the configurations.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps

test_environment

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
