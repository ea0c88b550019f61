#!/usr/bin/env bash
# Installs what is missing, builds the two programs it runs (GLAZBAKE and
# LUSTR; tools/test.sh builds the rest), writes a default scene when there
# is none (index of refraction 1.5) and starts LUSTR in a window. The
# working directory is run/ at the top of the checkout: the scene, the
# options file and the exports land there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
# Configured as tools/build.sh configures, so that build/ serves both.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target glazbake lustr
mkdir -p "$root/run"
cd "$root/run"
# The shipped configuration, copied again when it is newer than the copy
# here (an edit of the copy stays until the shipped file changes), with
# the camera of the scene below, so that GLAZBAKE and lustr-batch's scene
# for POV-Ray agree with the preview.
if [ -f "$root/data/LUSTR.CFG" ] && { [ ! -f LUSTR.CFG ] || [ "$root/data/LUSTR.CFG" -nt LUSTR.CFG ]; }; then
  bash "$root/tools/default_scene.sh" --config "$root/data/LUSTR.CFG" >LUSTR.CFG.new
  mv LUSTR.CFG.new LUSTR.CFG
fi
# A scene of the size the shipped layout shows at scale 1, round sphere.
if [ ! -f TRACE.PRE ]; then
  bash "$root/tools/default_scene.sh" "$root/build/precalc/glazbake" LUSTR.CFG .
fi
if [ ! -x "$root/build/lustr/lustr" ]; then
  echo "run.sh: $root/build/lustr/lustr was not built" >&2
  exit 1
fi
exec "$root/build/lustr/lustr" "$@"
