#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for a bounded time from a copy of its seed corpus. Fails when any
# target finds a crash, undefined behaviour, a leak, an oversized allocation or an
# input that runs too long.
#
#   bash scripts/fuzz.sh                                    every target, 12 s each
#   FUZZ_SECONDS=1800 bash scripts/fuzz.sh fuzz_dictionary  a longer run of one target
#   FUZZ_SECONDS=3600 FUZZ_ARGS="-fork=8" bash scripts/fuzz.sh   longer, 8 processes each
#
# FUZZ_SECONDS   seconds per target (default 12)
# FUZZ_ARGS      further libFuzzer options, e.g. "-max_len=65536" or "-fork=8"
# FUZZ_BUILD_DIR build folder below the repository (default build/fuzz)
#
# The working corpus (seeds plus what the runs found) and any finding are kept in
# <build>/fuzz-run/<target>/; the committed seeds in tests/fuzz/corpus/ never change.
# Replay a finding with: <build>/tests/fuzz/<target> <file>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps

SECONDS_EACH=${FUZZ_SECONDS:-12}
BUILD="$ROOT/${FUZZ_BUILD_DIR:-build/fuzz}"
SEEDS="$ROOT/tests/fuzz/corpus"

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  TARGETS=()
  for d in "$SEEDS"/*/; do
    TARGETS+=("$(basename "$d")")
  done
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DOSTREL_SANITIZE=none \
  -DOSTREL_BUILD_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

# Our own settings: the test command's abort_on_error would turn every report
# into a bare signal.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The targets' scratch files (the profile writer syncs each file) go to memory
# when it can; whatever a crashed run left there goes with the folder.
SCRATCH=$(mktemp -d /dev/shm/ostrel-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export FUZZ_TMPDIR=$SCRATCH

read -r -a EXTRA <<<"${FUZZ_ARGS:-}"
clean=0
found=0
for t in "${TARGETS[@]}"; do
  exe="$BUILD/tests/fuzz/$t"
  work="$BUILD/fuzz-run/$t"
  mkdir -p "$work/corpus" "$work/findings"
  cp -n "$SEEDS/$t/"* "$work/corpus/"
  args=(-max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10
    -print_final_stats=1 -artifact_prefix="$work/findings/")
  [ -f "$ROOT/tests/fuzz/dict/$t.dict" ] && args+=(-dict="$ROOT/tests/fuzz/dict/$t.dict")
  echo "=== fuzz: $t (${SECONDS_EACH} s)"
  if "$exe" "${args[@]}" "${EXTRA[@]}" "$work/corpus" >"$work/log" 2>&1; then
    runs=$(sed -n 's/^#\([0-9][0-9]*\)[^0-9].*/\1/p' "$work/log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -n 1)
    echo "$t: clean, ${runs:-?} inputs, $cov"
    clean=$((clean + 1))
  else
    echo "$t: FINDING (log $work/log)"
    grep -E '^(==[0-9]+==|SUMMARY:|.*runtime error:|fuzz_[a-z_]+:)' "$work/log" | head -n 20 || true
    grep -E '^(artifact_prefix|Test unit written to)' "$work/log" || true
    found=$((found + 1))
  fi
done

echo "fuzz: $clean targets clean, $found with findings"
[ "$found" -eq 0 ]
