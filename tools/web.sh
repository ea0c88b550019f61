#!/usr/bin/env bash
# Builds LUSTR for the browser into build-web/ (or $1): index.html and one
# script, lustr.js, with the shipped LUSTR.CFG and a TRACE.PRE (index of
# refraction 1.5, written now by the native GLAZBAKE) packed in; beside them
# bench.html and render_timing.js, which time the render pass in the page,
# and shading_check.js, the SIMD128 shading kernel's check (run with node).
# Open it with a local server:  cd build-web && python3 -m http.server
# Needs Debian's emscripten (tools/setup.sh installs it) and a native build
# of GLAZBAKE (made in build/ when missing, or taken from LUSTR_NATIVE_BUILD).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-web}"
native="${LUSTR_NATIVE_BUILD:-$root/build}"
jobs="$(nproc)"
((jobs > 8)) && jobs=8
# Debian's emscripten runs its optimiser under the system node, which finds
# its modules here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

if [ ! -x "$native/precalc/glazbake" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$native" -j"$jobs" --target glazbake >/dev/null
fi

mkdir -p "$out"
pack="$out/pack"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$root/data/LUSTR.CFG" "$scratch/"
bash "$root/tools/default_scene.sh" "$native/precalc/glazbake" "$scratch/LUSTR.CFG" "$scratch" >"$scratch/glazbake.log" 2>&1 || {
  echo "web.sh: GLAZBAKE failed:" >&2
  cat "$scratch/glazbake.log" >&2
  exit 1
}
mkdir -p "$pack"
# Only copy when changed, so an unchanged pack does not relink.
for f in LUSTR.CFG TRACE.PRE; do
  cmp -s "$scratch/$f" "$pack/$f" || cp "$scratch/$f" "$pack/$f"
done

emcmake cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DLUSTR_WEB_PACK="$pack" >/dev/null
cmake --build "$out/cmake" -j"$jobs" --target lustr render_timing shading_check
cp "$out/cmake/lustr/lustr.js" "$out/lustr.js"
cp "$out/cmake/bench/render_timing.js" "$out/render_timing.js"
cp "$out/cmake/tests/web/shading_check.js" "$out/shading_check.js"
cp "$root/platform/web/page/index.html" "$root/platform/web/page/bench.html" "$out/"
echo "web.sh: $out/index.html and $out/lustr.js ($(stat -c %s "$out/lustr.js") bytes)"
