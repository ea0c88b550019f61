#!/usr/bin/env bash
# Writes the default TRACE.PRE of tools/run.sh and tools/web.sh into a
# directory: the shipped camera and light (index of refraction 1.5) at the
# size the shipped layout's preview shows at scale 1 in 640 x 480, with an
# ASPECT of 1.0, which keeps the sphere round on square pixels.
#
#   bash tools/default_scene.sh GLAZBAKE LUSTR.CFG DIR
#
# GLAZBAKE's own configuration is the given one with the two lines changed;
# it lives in DIR while GLAZBAKE runs, since GLAZBAKE takes -C names as
# DOS names.
set -euo pipefail
glazbake="$1"
config="$2"
dir="$3"
# The area inside the frame of PREVIEWRECT (10,10,530,530) in 640 x 480
# (tests/config/shipped_config_test.cpp checks it).
size="329 245"
scene_config="GLAZSIZE.CFG"
trap 'rm -f "$dir/$scene_config"' EXIT
sed -e 's/^ASPECT[[:space:]].*/ASPECT     1.0/' -e "/^\[PRECALC\]/a SIZE       $size" "$config" >"$dir/$scene_config"
(cd "$dir" && echo 1.5 | "$glazbake" "-C$scene_config")
