#!/usr/bin/env bash
# Builds the Debian package of the three programs from a Release build of
# its own (build directory $1, default build-package/: hardened, stripped,
# Debian's files; only the programs are built), checks it with lintian,
# which must report no error, unpacks it into a scratch root with
# dpkg-deb -x and runs GLAZBAKE and lustr-batch from there in an empty
# directory. The unpacked LUSTR.CFG is given a light position and colour of
# its own first: the programs can only report them if they found it
# relative to their own executable.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# cpack installs without building everything first: only the programs are built.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUSTR_PACKAGE=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target glazbake lustr lustr-batch lustr_shipped_scene lustr_package_files >"$scratch/build.log" 2>&1; then
  tail -40 "$scratch/build.log"
  exit 1
fi
build="$(cd "$build" && pwd)"
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >/dev/null)
deb="$(ls "$scratch"/pkg/*.deb)"
command -v lintian >/dev/null || { echo "lintian is not installed (tools/setup.sh installs it)"; exit 1; }
# Errors fail the check; warnings and the rest are shown.
lintian --tag-display-limit 0 --fail-on error "$deb" || { echo "lintian reports errors on $(basename "$deb")"; exit 1; }
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/glazbake usr/bin/lustr usr/bin/lustr-batch usr/share/lustr/LUSTR.CFG usr/share/lustr/TRACE.PRE \
         usr/share/man/man1/glazbake.1.gz usr/share/man/man1/lustr.1.gz usr/share/man/man1/lustr-batch.1.gz \
         usr/share/doc/lustr/copyright usr/share/doc/lustr/changelog.gz \
         usr/share/applications/lustr.desktop usr/share/icons/hicolor/scalable/apps/lustr.svg; do
  if [ ! -e "$scratch/root/$f" ]; then echo "package lacks $f"; exit 1; fi
done

cfg="$scratch/root/usr/share/lustr/LUSTR.CFG"
sed -i -e 's/^LIGHTPOS .*/LIGHTPOS 1 2 3/' -e 's/^COLOR 255 255 255/COLOR 10 20 30/' "$cfg"
mkdir "$scratch/empty"
cd "$scratch/empty"
echo 1.5 | "$scratch/root/usr/bin/glazbake" >glazbake.log
if ! grep -q "Light Position     :    1.00   2.00   3.00" glazbake.log || [ ! -s TRACE.PRE ]; then
  echo "GLAZBAKE did not read the installed configuration:"; cat glazbake.log; exit 1
fi
rm glazbake.log
"$scratch/root/usr/bin/lustr-batch" show --json >show.json
if ! grep -q '"light": {"red": 10, "green": 20, "blue": 30}' show.json; then
  echo "lustr-batch did not read the installed configuration:"; cat show.json; exit 1
fi
"$scratch/root/usr/bin/lustr-batch" render preview.png --scale 2
if [ "$(head -c 8 preview.png | od -An -tx1 | tr -d ' ')" != "89504e470d0a1a0a" ]; then
  echo "lustr-batch wrote no PNG"; exit 1
fi
echo "package $(basename "$deb"): installed programs found their configuration"
