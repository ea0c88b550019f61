#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the normal build (build/) and its tests;
#   2. the sanitizer build (build-asan/, ASan + UBSan) and the same tests,
#      where any sanitizer report or leak fails the test that caused it;
#   3. the fuzz targets of fuzz/ for LUSTR_FUZZ_SECONDS each (default 60);
#   4. GLAZBAKE, a short headless LUSTR session and lustr-batch under valgrind memcheck;
#   5. both programs' saves killed at every system call (tools/kill_check.sh);
#   6. the web build (tools/web.sh into build-web/): its SIMD128 shading
#      kernel against the portable one under node, and the page in headless
#      chromium against the native headless LUSTR (tests/web/browser_test.py);
#   7. the Debian package from a Release build of its own (build-package/),
#      checked by lintian (no error), unpacked into a scratch root and run
#      from there.
# Every stage runs; the script fails when any of them failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/tools/setup.sh" || exit 1

failed=()
stage() {
  local name="$1"
  shift
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    echo "=== $name: passed ($((SECONDS - start)) s)"
  else
    echo "=== $name: FAILED ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
}

normal_tests() {
  bash "$root/tools/build.sh" "$root/build" || return 1
  (cd "$root/build" && ctest --output-on-failure -j"$jobs")
}

sanitizer_tests() {
  bash "$root/tools/build.sh" "$root/build-asan" -DLUSTR_SANITIZE=ON || return 1
  # Reports end the program with a failure, leaks included.
  local asan="halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  # The tests that open a real SDL window load the host's display libraries,
  # whose leaks at exit come without frames to tell them from ours: they run
  # with every check but the leak check.
  local display='^(SdlWindowTest|WindowSession)[.]'
  local code=0
  (cd "$root/build-asan" && ASAN_OPTIONS="$asan:detect_leaks=1" \
    ctest --output-on-failure -j"$jobs" --timeout 1200 -E "$display") || code=1
  (cd "$root/build-asan" && ASAN_OPTIONS="$asan:detect_leaks=0" \
    ctest --output-on-failure -j"$jobs" --timeout 1200 -R "$display") || code=1
  return $code
}

fuzz_targets() {
  bash "$root/tools/fuzz.sh"
}

# memcheck: no invalid access and no definite leak in either program.
valgrind_runs() (
  bin="${1:-$root/build}"
  vg=(valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite)
  dir="$(mktemp -d)"
  trap 'rm -rf "$dir"' EXIT
  cp "$root/data/LUSTR.CFG" "$dir/"
  code=0
  (cd "$dir" && echo 1.5 | "${vg[@]}" "$bin/precalc/glazbake" >glazbake.log 2>&1) || code=$?
  if [ "$code" -ne 0 ]; then
    echo "GLAZBAKE under valgrind: exit $code"
    tail -40 "$dir/glazbake.log"
    exit 1
  fi
  # Open and close each pop-up, export once, render, then quit by the hotkey.
  cat >"$dir/session.txt" <<'SCRIPT'
wait 300
key O
wait 300
click right
wait 300
key L
wait 300
click right
wait 300
key F1
wait 300
click right
wait 300
key D
wait 300
click right
wait 300
key E
wait 300
type VG.INC
key Enter
wait 300
type Glass
key Enter
wait 300
move 300 300
press left
move 320 310
release left
click right
wait 300
key q
SCRIPT
  code=0
  (cd "$dir" && LUSTR_BACKEND=headless LUSTR_SCRIPT="$dir/session.txt" "${vg[@]}" "$bin/lustr/lustr" \
    >lustr.log 2>&1) || code=$?
  if [ "$code" -ne 99 ] || [ ! -s "$dir/VG.INC" ]; then
    echo "LUSTR under valgrind: exit $code (99 expected), export file $(test -s "$dir/VG.INC" && echo written || echo missing)"
    tail -40 "$dir/lustr.log"
    exit 1
  fi
  # lustr-batch: a set, every kind of render, every export target and the scene.
  code=0
  (cd "$dir" && "${vg[@]}" "$bin/batch/lustr-batch" set sphere.alpha=0.5 sphere.refraction=0.8 \
    render vg.png render vgd.png --dither --scale 2 render vgt.png --true-colour \
    export rayce vg export polyray vg --name vg export pov05 vg export pov10 vg export vivid vg \
    export pov37 vg --floor scene pov37 vg show --json save >batch.log 2>&1) || code=$?
  if [ "$code" -ne 0 ] || [ ! -s "$dir/vg.pov" ]; then
    echo "lustr-batch under valgrind: exit $code"
    tail -40 "$dir/batch.log"
    exit 1
  fi
  echo "GLAZBAKE, LUSTR and lustr-batch ran clean under memcheck"
)

# The page in a real browser; bounded: a step that hangs fails after 60 s,
# the whole stage after 15 minutes.
browser_tests() {
  # A fresh machine first builds Emscripten's own libraries (minutes).
  timeout 1800 bash "$root/tools/web.sh" "$root/build-web" || return 1
  local code=0
  # The SIMD128 shading kernel against the portable one, under node (a few seconds).
  timeout 300 node "$root/build-web/shading_check.js" || code=1
  timeout 900 python3 "$root/tests/web/browser_test.py" --web "$root/build-web" --native "$root/build" --timeout 60 || code=1
  return $code
}

stage "normal build and tests" normal_tests
stage "sanitizer build and tests" sanitizer_tests
stage "fuzzing" fuzz_targets
if [ -x "$root/build/lustr/lustr" ] && [ -x "$root/build/precalc/glazbake" ]; then
  stage "valgrind" valgrind_runs
else
  echo "=== valgrind: FAILED (programs not built)"
  failed+=("valgrind")
fi

if [ -x "$root/build/lustr/lustr" ] && [ -x "$root/build/precalc/glazbake" ]; then
  # A few seconds; the limit only guards against a hang.
  stage "kill at every system call" timeout 300 bash "$root/tools/kill_check.sh" "$root/build"
else
  echo "=== kill at every system call: FAILED (programs not built)"
  failed+=("kill at every system call")
fi

if [ -x "$root/build/lustr/lustr" ]; then
  stage "browser" browser_tests
else
  echo "=== browser: FAILED (native LUSTR not built)"
  failed+=("browser")
fi

# Under a minute: a Release build of the three programs alone (build-package/),
# packaged, checked by lintian and run from a scratch root.
stage "Debian package" timeout 600 bash "$root/tools/package_check.sh" "$root/build-package"

if ((${#failed[@]})); then
  echo "FAILED stages: ${failed[*]}"
  exit 1
fi
echo "All stages passed."
