#!/usr/bin/env bash
# Writes the default TRACE.PRE of tools/run.sh and tools/web.sh into a
# directory: the shipped camera and light (index of refraction 1.5) at the
# size the shipped layout's preview shows at scale 1 in 640 x 480, with an
# ASPECT of 1.0, which keeps the sphere round on square pixels.
#
#   bash tools/default_scene.sh GLAZBAKE LUSTR.CFG DIR
#   bash tools/default_scene.sh --config LUSTR.CFG
#
# GLAZBAKE's own configuration is the given one with the two lines changed;
# it lives in DIR while GLAZBAKE runs, since GLAZBAKE takes -C names as
# DOS names. --config prints that configuration, for a folder whose
# TRACE.PRE this script wrote: there GLAZBAKE traces the same scene again
# and lustr-batch's scene for POV-Ray has the camera the scene was made with.
set -euo pipefail
# The area inside the frame of PREVIEWRECT (10,10,530,530) in 640 x 480
# (tests/config/shipped_config_test.cpp checks it).
size="329 245"
scene_settings() {
  sed -e '/^SIZE[[:space:]]/d' -e 's/^ASPECT[[:space:]].*/ASPECT     1.0/' \
    -e "/^\[PRECALC\]/a SIZE       $size" "$1"
}
if [ "${1:-}" = --config ]; then
  scene_settings "$2"
  exit 0
fi
glazbake="$1"
config="$2"
dir="$3"
scene_config="GLAZSIZE.CFG"
trap 'rm -f "$dir/$scene_config"' EXIT
scene_settings "$config" >"$dir/$scene_config"
(cd "$dir" && echo 1.5 | "$glazbake" "-C$scene_config")
