#!/usr/bin/env bash
# Screenshots of the real LUSTR on the headless backend, with the shipped
# configuration, in each of the seven screen modes: the main screen, the
# OPTIONS, LINK, HELP0 and OPEN pop-ups, the help's Keys page, the export's
# file name dialog and the exact value asked for the diffuse slider, opened
# by clicking their buttons and typing as a user would.
#
#   bash tools/screenshots.sh [--docs] [OUTDIR]
#
# Shots go to OUTDIR (default build/screenshots) as main_320x200.png,
# options_640x480.png, ...; --docs also copies the ones the README shows
# into docs/. LUSTR_BUILD names the build directory (default build/); the
# programs are built there first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
docs=0
if [ "${1:-}" = "--docs" ]; then docs=1; shift; fi
build="${LUSTR_BUILD:-$root/build}"
out="$(mkdir -p "${1:-$build/screenshots}" && cd "${1:-$build/screenshots}" && pwd)"
config="$root/data/LUSTR.CFG"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target lustr glazbake -j"$(nproc)" >/dev/null
lustr="$build/lustr/lustr"
glazbake="$build/precalc/glazbake"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$config" LUSTR.CFG
echo 1.5 | "$glazbake" >/dev/null
# Two exports for Open to list, as LUSTR writes them with the comment line.
cat > GLASS.INC <<'INC'

// LUSTR texture 40 70 230 60 3 90 190 60 180 220 255 200 208 85 100
#declare Glass = material {
  texture {
    pigment { rgbf <0.71, 0.86, 1.00, 0.78> }
    finish { ambient 0.16 diffuse 0.27 brilliance 3 phong 0.90 phong_size 60 reflection { 0.24 } }
  }
  interior_texture { pigment { rgbf <0.89, 0.89, 0.89, 1> } finish { ambient 0 diffuse 0 } }
  interior { ior 1.50 }
}
INC
cat > GOLD.DAT <<'DAT'

// LUSTR texture 60 200 200 90 4 0 0 40 255 200 60 0 30 157 255
declare Gold = texture {
   colour  red   1.00 green   0.78 blue   0.24
   ambient   0.24
   diffuse   0.78   brilliance      4
   reflection   0.35
   phong   0.78
   phong_size   40
}

DAT

# The screen pixel at the centre of a widget: section, id, screen size.
# Follows the loader: thousandths of the screen for a MENU, of the pop-up
# for a POPMENU, products truncated.
centre() {
  awk -v sec="[$1]" -v id="$2" -v maxx="$(($3 - 1))" -v maxy="$(($4 - 1))" '
    { sub(/\r$/, ""); sub(/;.*/, ""); line = $0; gsub(/'"'"'[^'"'"']*'"'"'/, "", line) }
    substr($0, 1, 1) == "[" { insec = (toupper(substr($0, 1, length(sec))) == toupper(sec)); first = 1; next }
    !insec || line ~ /^ *$/ { next }
    first {
      n = split(line, f, " "); first = 0
      if (toupper(f[1]) == "POPMENU") {
        ox = int(f[2] * maxx / 1000); oy = int(f[3] * maxy / 1000)
        bx = int(f[4] * maxx / 1000); by = int(f[5] * maxy / 1000)
      } else { ox = f[2]; oy = f[3]; bx = maxx; by = maxy }
      next
    }
    {
      n = split(line, f, " ")
      if (f[2] != id) next
      split(f[3], r, /[(),]+/)
      x1 = int(r[2] * bx / 1000); y1 = int(r[3] * by / 1000)
      x2 = int(r[4] * bx / 1000); y2 = int(r[5] * by / 1000)
      print ox + int((x1 + x2) / 2), oy + int((y1 + y2) / 2); found = 1; exit
    }
    END { if (!found) exit 1 }' LUSTR.CFG
}

run() {  # script file, mode word: one LUSTR run that must end normally
  local rc=0
  LUSTR_BACKEND=headless LUSTR_SCRIPT="$1" "$lustr" >lustr.log 2>&1 || rc=$?
  if [ "$rc" -ne 99 ]; then
    echo "LUSTR in $2 ended with $rc:" >&2
    cat lustr.log >&2
    exit 1
  fi
}

shoot() {  # mode word, width, height
  local mode="$1" w="$2" h="$3" tag c
  tag="$(echo "$mode" | tr X x)"
  sed "s/^MODE .*/MODE $mode/" "$config" > LUSTR.CFG
  rm -f LUSTR.OPT
  printf 'wait 500\nscreenshot %s\n' "$out/main_$tag.png" > main.txt
  run main.txt "$mode"
  # Each pop-up in a run of its own, opened by clicking its button.
  for shot in options:24 link:25 help0:20 export:22; do
    c="$(centre RENDER "${shot#*:}" "$w" "$h")"
    {
      echo "wait 300"; echo "move $c"; echo "click left"; echo "wait 300"
      if [ "${shot%%:*}" = export ]; then echo "type GLASS"; echo "wait 100"; fi
      echo "screenshot $out/${shot%%:*}_$tag.png"
      if [ "${shot%%:*}" = export ]; then echo "key Esc"; else echo "click right"; fi
      echo "wait 300"
    } > popup.txt
    run popup.txt "$mode"
  done
  # Open, with the second texture of the list highlighted.
  {
    echo "wait 300"; echo "move $(centre RENDER 27 "$w" "$h")"; echo "click left"; echo "wait 300"
    echo "key Down"; echo "wait 300"; echo "screenshot $out/open_$tag.png"; echo "key Esc"; echo "wait 300"
  } > open.txt
  run open.txt "$mode"
  # The Keys page of the help, through the help index.
  {
    echo "wait 300"; echo "move $(centre RENDER 20 "$w" "$h")"; echo "click left"; echo "wait 300"
    echo "move $(centre HELP0 8 "$w" "$h")"; echo "click left"; echo "wait 300"
    echo "screenshot $out/keys_$tag.png"; echo "click right"; echo "wait 300"
  } > keys.txt
  run keys.txt "$mode"
  # Enter over the diffuse slider asks for its exact value.
  {
    echo "wait 300"; echo "move $(centre RENDER 2 "$w" "$h")"; echo "wait 100"; echo "key Enter"; echo "wait 300"
    echo "screenshot $out/exact_$tag.png"; echo "key Esc"; echo "wait 300"
  } > exact.txt
  run exact.txt "$mode"
  echo "$mode: main, options, link, help0, open, keys, export, exact"
}

shoot 320X200 320 200
shoot 640X480 640 480
shoot 800X600 800 600
shoot 320X400 320 400
shoot 320X480 320 480
shoot 360X480 360 480
shoot 320X240 320 240

if [ "$docs" -eq 1 ]; then
  mkdir -p "$root/docs"
  for f in main_320x200 main_640x480 options_640x480 link_640x480 help0_640x480 open_640x480 keys_640x480 \
    export_640x480 exact_640x480; do
    cp "$out/$f.png" "$root/docs/$f.png"
  done
  echo "copied the README's shots into docs/"
fi
echo "shots in $out"
