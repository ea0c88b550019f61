#!/usr/bin/env bash
# Kills GLAZBAKE's scene save and LUSTR's options save (over a sound options
# file, and over one it refuses and keeps as LUSTR.OPT.BAK) at every one of
# their system calls in turn (strace's fault injection, SIGKILL) and checks
# after each kill that the file holds either its old bytes or the whole new
# ones, and that the next save removes whatever the killed one left behind.
#   bash tools/kill_check.sh [build directory]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build}"
jobs="${KILL_CHECK_JOBS:-8}"
command -v strace >/dev/null || { echo "strace is not installed (tools/setup.sh installs it)"; exit 1; }
strace -o /dev/null true 2>/dev/null || { echo "strace cannot trace processes here (ptrace refused)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export bin work

# The system calls of a traced run from the first line that matches start:
# one "name occurrence" pair per call, the occurrence counted per name from
# the start of the run, as strace's when= counts it. The memory calls are
# left out: how many the allocator makes varies from run to run, so their
# counts do not name the same point twice, and a kill there is a kill
# between the file calls on either side, which are points of their own.
save_points() {
  awk -v start="$2" '
    / \+\+\+ | --- / { next }
    {
      name = $2; sub(/\(.*/, "", name)
      if (name == "" || name ~ /^</) next
      seen[name]++
      if (!on && $0 ~ start) on = 1
      if (name ~ /^(mmap|munmap|mremap|mprotect|madvise|brk)$/) next
      if (on && name != "exit_group") print name, seen[name]
    }' "$1"
}

# Only the file itself and what the directory held before may remain.
others() { ls -A "$1" | grep -v -x -e LUSTR.CFG -e TRACE.PRE -e LUSTR.OPT -e script.txt; }

glazbake_point() {
  local name="$1" when="$2" dir
  dir="$(mktemp -d "$work/g.XXXXXX")"
  cp "$work/LUSTR.CFG" "$work/old.pre" "$dir/" && mv "$dir/old.pre" "$dir/TRACE.PRE"
  { (cd "$dir" && echo 1.5 | timeout 20 strace -f -o /dev/null -e trace="$name" \
    -e inject="$name:signal=KILL:when=$when" "$bin/precalc/glazbake" >/dev/null 2>&1); } 2>/dev/null
  local code=$?
  [ -n "$(others "$dir")" ] && echo "$name#$when" >>"$work/leftovers"
  if [ "$code" -ne 137 ]; then echo "glazbake $name#$when: not killed (exit $code)"; return 1; fi
  if ! cmp -s "$dir/TRACE.PRE" "$work/old.pre" && ! cmp -s "$dir/TRACE.PRE" "$work/new.pre"; then
    echo "glazbake $name#$when: TRACE.PRE is neither the old nor the new scene"; return 1
  fi
  (cd "$dir" && echo 1.5 | timeout 20 "$bin/precalc/glazbake" >/dev/null 2>&1) || { echo "glazbake $name#$when: next save failed"; return 1; }
  if ! cmp -s "$dir/TRACE.PRE" "$work/new.pre" || [ -n "$(others "$dir")" ]; then
    echo "glazbake $name#$when: after the next save: $(others "$dir" | tr '\n' ' ')"; return 1
  fi
  rm -rf "$dir"
}

# $3: the options file LUSTR finds, old.opt (sound) or refused.opt (one of a
# later version, which the quit keeps as LUSTR.OPT.BAK before it saves).
lustr_point() {
  local name="$1" when="$2" start="$3" dir
  dir="$(mktemp -d "$work/l.XXXXXX")"
  cp "$work/LUSTR.CFG" "$work/new.pre" "$work/script.txt" "$dir/" && mv "$dir/new.pre" "$dir/TRACE.PRE"
  cp "$work/$start" "$dir/LUSTR.OPT"
  { (cd "$dir" && LUSTR_BACKEND=headless LUSTR_SCRIPT=script.txt timeout 20 strace -f -o /dev/null \
    -e trace="$name" -e inject="$name:signal=KILL:when=$when" "$bin/lustr/lustr" >/dev/null 2>&1 </dev/null); } 2>/dev/null
  local code=$?
  [ -n "$(others "$dir" | grep -v -x LUSTR.OPT.BAK)" ] && echo "$name#$when" >>"$work/leftovers"
  if [ "$code" -ne 137 ]; then echo "lustr $start $name#$when: not killed (exit $code)"; return 1; fi
  if [ "$start" = old.opt ]; then
    if ! cmp -s "$dir/LUSTR.OPT" "$work/old.opt" && ! cmp -s "$dir/LUSTR.OPT" "$work/$start.new"; then
      echo "lustr $start $name#$when: LUSTR.OPT is neither the old nor the new options"; return 1
    fi
  elif ! cmp -s "$dir/LUSTR.OPT" "$work/refused.opt"; then
    # Once the refused file has moved aside it must be whole there, and the
    # options file is missing or whole.
    if ! cmp -s "$dir/LUSTR.OPT.BAK" "$work/refused.opt" ||
      { [ -e "$dir/LUSTR.OPT" ] && ! cmp -s "$dir/LUSTR.OPT" "$work/$start.new"; }; then
      echo "lustr $start $name#$when: the refused file was lost or the new one is damaged"; return 1
    fi
  fi
  (cd "$dir" && LUSTR_BACKEND=headless LUSTR_SCRIPT=script.txt timeout 20 "$bin/lustr/lustr" >/dev/null 2>&1 </dev/null)
  code=$?
  local left
  left="$(others "$dir" | grep -v -x LUSTR.OPT.BAK)"
  if [ "$code" -ne 99 ] || ! cmp -s "$dir/LUSTR.OPT" "$work/$start.new" || [ -n "$left" ]; then
    echo "lustr $start $name#$when: after the next save (exit $code): $left"; return 1
  fi
  if [ "$start" = refused.opt ] && ! cmp -s "$dir/LUSTR.OPT.BAK" "$work/refused.opt"; then
    echo "lustr $start $name#$when: the refused file is not kept as LUSTR.OPT.BAK"; return 1
  fi
  rm -rf "$dir"
}
export -f glazbake_point lustr_point others

cp "$root/data/LUSTR.CFG" "$work/"
ref="$work/ref"
mkdir "$ref" && cp "$work/LUSTR.CFG" "$ref/"
# The old scene differs from the new one in its index of refraction.
(cd "$ref" && echo 1.333 | "$bin/precalc/glazbake" >/dev/null && mv TRACE.PRE "$work/old.pre") || exit 1
(cd "$ref" && cp "$work/old.pre" TRACE.PRE && echo 1.5 | strace -f -o "$work/glazbake.trace" \
  "$bin/precalc/glazbake" >/dev/null && cp TRACE.PRE "$work/new.pre") || exit 1
save_points "$work/glazbake.trace" 'Saving data' >"$work/glazbake.points"

# LUSTR quits at once; the options it loads carry a link mode, which every
# start resets, so the saved file differs from the old one.
printf 'wait 100\nkey q\nwait 100\n' >"$work/script.txt"
printf 'LSTO\000\001' >"$work/old.opt"
head -c 108 /dev/zero >>"$work/old.opt"
printf '\350\003\002\003\000\000\000\000' >>"$work/old.opt"
rm -f "$ref"/*
cp "$work/LUSTR.CFG" "$work/new.pre" "$work/script.txt" "$ref/" && mv "$ref/new.pre" "$ref/TRACE.PRE"
cp "$work/old.opt" "$ref/LUSTR.OPT"
(cd "$ref" && LUSTR_BACKEND=headless LUSTR_SCRIPT=script.txt strace -f -o "$work/lustr.trace" \
  "$bin/lustr/lustr" >/dev/null </dev/null)
[ $? -eq 99 ] || { echo "LUSTR's reference run failed"; exit 1; }
cp "$ref/LUSTR.OPT" "$work/new.opt"
cmp -s "$work/old.opt" "$work/new.opt" && { echo "the reference options did not change"; exit 1; }
# The same file with a version LUSTR does not know.
{ printf 'LSTO\000\002'; tail -c +7 "$work/old.opt"; } >"$work/refused.opt"

# The save starts where the options file is looked up again after it was
# read: "old.opt NAME N" for every system call from there on.
lustr_points() {
  rm -f "$ref"/*
  cp "$work/LUSTR.CFG" "$work/new.pre" "$work/script.txt" "$ref/" && mv "$ref/new.pre" "$ref/TRACE.PRE"
  cp "$work/$1" "$ref/LUSTR.OPT"
  (cd "$ref" && LUSTR_BACKEND=headless LUSTR_SCRIPT=script.txt strace -f -o "$work/lustr.trace" \
    "$bin/lustr/lustr" >/dev/null </dev/null)
  [ $? -eq 99 ] || { echo "LUSTR's reference run with $1 failed"; return 1; }
  cp "$ref/LUSTR.OPT" "$work/$1.new"
  local start
  start="$(awk '/openat\(.*"LUSTR.OPT", O_RDONLY/ { read = 1; next } read && /"LUSTR.OPT"/ { print; exit }' \
    "$work/lustr.trace")"
  [ -n "$start" ] || { echo "no options save in LUSTR's trace"; return 1; }
  save_points "$work/lustr.trace" "$(printf '%s' "$start" | sed 's/[][\\.*^$(){}?+|/]/\\&/g')" | sed "s/^/$1 /"
}
lustr_points old.opt >"$work/lustr.points" || exit 1
lustr_points refused.opt >"$work/refused.points" || exit 1

failed=0
echo "GLAZBAKE's save: $(wc -l <"$work/glazbake.points") system calls"
xargs -P "$jobs" -L 1 bash -c 'glazbake_point "$@"' _ <"$work/glazbake.points" || failed=1
echo "LUSTR's options save: $(wc -l <"$work/lustr.points") system calls"
xargs -P "$jobs" -L 1 bash -c 'lustr_point "$2" "$3" "$1"' _ <"$work/lustr.points" || failed=1
echo "LUSTR's save over a refused options file: $(wc -l <"$work/refused.points") system calls"
xargs -P "$jobs" -L 1 bash -c 'lustr_point "$2" "$3" "$1"' _ <"$work/refused.points" || failed=1
if [ "$failed" -ne 0 ]; then
  echo "a killed save damaged a file or left something behind"
  exit 1
fi
echo "every kill left the old or the new file; $(cat "$work/leftovers" 2>/dev/null | wc -l) left a temporary, which the next save removed"
