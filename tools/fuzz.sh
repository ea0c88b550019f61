#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan + libFuzzer)
# in build-fuzz/ and runs each for a bounded time, all in parallel. Fails on
# any crash, leak, sanitizer report, broken invariant or hang.
#   LUSTR_FUZZ_SECONDS  seconds per target (default 60)
#   $@                  the targets to run (default: all of fuzz/fuzz_*.cpp)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${LUSTR_FUZZ_SECONDS:-60}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUSTR_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzz_all -j"$(nproc)" >/dev/null

if (($#)); then
  targets=("$@")
else
  targets=()
  for src in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$src" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export LUSTR_FUZZ_TMP="$scratch"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/logs" "$build/artifacts"

pids=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  maxlen=4096
  [ "$t" = load_scene ] && maxlen=140000
  # New inputs go to the working corpus; the committed seeds stay as they are.
  # The outer timeout stops a target that hangs outside libFuzzer's watch.
  timeout -k 10 $((seconds + 120)) "$build/fuzz/fuzz_$t" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    "$work" "$root/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    line="$(grep -E 'DONE +cov:' "$build/logs/$t.log" | tail -1 | sed -E 's/.*DONE +//; s/ lim:.*//' || true)"
    runs="$(grep -E '^stat::number_of_executed_units' "$build/logs/$t.log" | awk '{print $2}' || true)"
    echo "fuzz $t: ok, $runs runs, $line"
  else
    failed=1
    echo "fuzz $t: FAILED (log: $build/logs/$t.log)"
    grep -E 'ERROR|runtime error|invariant broken|Test unit written|SUMMARY' "$build/logs/$t.log" | head -20 || true
  fi
done
exit $failed
