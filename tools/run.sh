#!/usr/bin/env bash
# Installs what is missing, builds, writes a default scene when there is
# none (index of refraction 1.5) and starts LUSTR in a window. The working
# directory is run/ at the top of the checkout: the scene, the options file
# and the exports land there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$root/build"
mkdir -p "$root/run"
cd "$root/run"
if [ -f "$root/data/LUSTR.CFG" ] && [ ! -f LUSTR.CFG ]; then cp "$root/data/LUSTR.CFG" .; fi
if [ ! -f TRACE.PRE ]; then
  echo 1.5 | "$root/build/precalc/glazbake"
fi
if [ -x "$root/build/render/lustr" ]; then
  exec "$root/build/render/lustr" "$@"
fi
