#!/usr/bin/env bash
# Runs every test of the sanitizer configurations repeatedly (20 times, until
# one fails), as a check for tests that depend on thread timing. Meant for a
# loaded machine; not part of scripts/test.sh. REPEAT=50 bash scripts/stress.sh
# repeats more; CONFIGS="build/tsan" picks the configurations.
#
# Meanwhile, while those runs load the machine, the benchmark of the paced
# burst runs over and over: the connect-time dumps in 32-byte packets (more
# messages than the input port has buffers) over a virtual wire at the USB
# full-speed pace must arrive whole every time. PACED=0 leaves it out.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps

test_environment

REPEAT=${REPEAT:-20}
CONFIGS=${CONFIGS:-"build/asan build/tsan"}

status=0
PACED=${PACED:-1}
paced_log=""
if [ "$PACED" != 0 ]; then
  build build/normal none gcc g++
  paced_log=$(mktemp)
  (
    while [ ! -e "$paced_log.stop" ]; do
      "$ROOT/build/normal/bench/ostrel_bench" --benchmark_filter='BM_ReceivePacedConnectDumps/busy_cores:0' \
        --benchmark_min_time=2 2>&1 | grep '^BM_' >> "$paced_log"
    done
  ) &
  paced_pid=$!
fi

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

if [ -n "$paced_log" ]; then
  touch "$paced_log.stop"
  wait "$paced_pid"
  echo "=== stress: paced bursts while the tests ran"
  cat "$paced_log"
  # Every run reports its share of whole bursts and the messages lost.
  if ! [ -s "$paced_log" ] || grep -v 'lost_per_burst=0 ' "$paced_log" | grep -q .; then
    echo "a paced burst lost messages" >&2
    status=1
  fi
  rm -f "$paced_log" "$paced_log.stop"
fi
exit $status
