#!/usr/bin/env bash
# Times a whole wildcard run of kestron over a directory of store files
# against a plain copy of the same bytes, `cat *.DAT > ALL.CAT`, and
# against safe_copy (beside the kestron binary, when the build has it):
# the same files read and written unchanged (as NAME.CPY) through a
# temporary file and a rename, the least a run that never leaves a
# half-written document can cost, on as many threads as kestron has jobs. The three run in alternated rounds
# (kestron, cat, safe_copy, kestron, ...) so that a drift of the machine's
# speed hits all alike; printed are the medians of the times and of the
# per-round ratios kestron/cat, kestron/safe_copy and safe_copy/cat, once
# into a directory without outputs and once over the outputs of an earlier
# run.
#
# Without a /J option every command runs on one core (when taskset is
# present), so kestron converts one file at a time: the figures of one
# process. With /Jn among the options nothing is pinned and the run uses
# the cores it is given; BENCH_PIN=1 or BENCH_PIN=0 decides it either way,
# and BENCH_CORES=all is BENCH_PIN=0. The load average is printed before
# and after: on a shared machine the cores others use are not free.
#
# Usage: [BENCH_CORES=all] tools/bench_vs_cat.sh KESTRON CORPUS_DIR [ROUNDS] [OPTION ...]
#   KESTRON     the kestron binary (an optimised build)
#   CORPUS_DIR  store files, e.g. written by make_corpus; copied, never changed
#   ROUNDS      rounds per mode (default 7)
#   OPTION      kestron options (default /T), e.g. /T /J8
set -euo pipefail

if [[ $# -lt 2 ]]; then
  sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
kestron=$(realpath "$1")
corpus=$(realpath "$2")
rounds=${3:-7}
shift $(($# < 3 ? $# : 3))
options=("$@")
[[ ${#options[@]} -gt 0 ]] || options=(/T)
safe_copy="$(dirname "$kestron")/safe_copy"
[[ -x $safe_copy ]] || safe_copy=

pinned=1
for option in "${options[@]}"; do
  [[ ${option^^} == /J* ]] && pinned=0
done
[[ ${BENCH_CORES:-one} == all ]] && pinned=0
pinned=${BENCH_PIN:-$pinned}
# safe_copy takes the files on as many threads as kestron has jobs: /Jn,
# else one per core it may use when it is not pinned, else one.
copy_jobs=1
[[ $pinned == 1 ]] || copy_jobs=$(nproc)
for option in "${options[@]}"; do
  if [[ ${option^^} =~ ^/J([0-9]+)$ ]]; then copy_jobs=${BASH_REMATCH[1]}; fi
done
pin=()
if [[ $pinned == 1 ]] && command -v taskset >/dev/null; then
  pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$corpus"/*.DAT "$work"/
cd "$work"

# Wall time of one command in microseconds.
elapsed() {
  local start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}
run_kestron() { "${pin[@]}" "$kestron" '*.DAT' "${options[@]}"; }
run_cat() { "${pin[@]}" sh -c 'cat *.DAT > ALL.CAT'; }
run_safe_copy() { "${pin[@]}" "$safe_copy" "$copy_jobs"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { printf '%s' "$1" | median | awk '{ printf "%.3f", $1 / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

measure() {
  local mode=$1 kt="" ct="" st="" to_cat="" to_copy="" copy_to_cat="" k c s
  # A warm-up, which also leaves the outputs to run over.
  run_kestron >/dev/null 2>&1 || true
  run_cat
  if [[ -n $safe_copy ]]; then run_safe_copy; fi
  for ((i = 0; i < rounds; i++)); do
    [[ $mode == existing ]] || rm -f ./*.TXT ./*.EML ./*.MBX
    k=$(elapsed run_kestron)
    [[ $mode == existing ]] || rm -f ALL.CAT
    c=$(elapsed run_cat)
    kt+="$k"$'\n'
    ct+="$c"$'\n'
    to_cat+=$(ratio "$k" "$c")$'\n'
    if [[ -n $safe_copy ]]; then
      [[ $mode == existing ]] || rm -f ./*.CPY
      s=$(elapsed run_safe_copy)
      st+="$s"$'\n'
      to_copy+=$(ratio "$k" "$s")$'\n'
      copy_to_cat+=$(ratio "$s" "$c")$'\n'
    fi
  done
  printf '%-9s kestron %s s   cat %s s   kestron/cat %s\n' "$mode" \
    "$(seconds "$kt")" "$(seconds "$ct")" "$(printf '%s' "$to_cat" | median)"
  if [[ -n $safe_copy ]]; then
    printf '%-9s safe_copy %s s   kestron/safe_copy %s   safe_copy/cat %s\n' "" \
      "$(seconds "$st")" "$(printf '%s' "$to_copy" | median)" \
      "$(printf '%s' "$copy_to_cat" | median)"
  fi
}

bytes=$(cat ./*.DAT | wc -c)
where="on one core"
[[ ${#pin[@]} -gt 0 ]] || where="on the cores this shell may use ($(nproc))"
echo "corpus: $(ls ./*.DAT | wc -l) files, $bytes bytes; kestron '*.DAT' ${options[*]}" \
     "vs cat *.DAT > ALL.CAT, $where, medians of $rounds rounds"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure fresh
measure existing
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
