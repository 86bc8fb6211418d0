#!/usr/bin/env bash
# Times a whole wildcard run of kestron over a directory of store files
# against a plain copy of the same bytes, `cat *.DAT > ALL.CAT`, in
# alternated rounds (kestron, cat, kestron, cat, ...) so that a drift of the
# machine's speed hits both alike, and prints the median of the per-round
# ratios: once into a directory without outputs, once over the outputs of
# an earlier run. Where the build has safe_copy (beside the kestron binary),
# each round also times it: the same files read and written unchanged
# (as NAME.CPY) through a temporary file and a rename, the least a run that never leaves
# a half-written document can cost. All commands run on one core when
# taskset is present, unless BENCH_CORES=all: then on every core this
# shell may use, for runs converting several files at once (/J8, or no /J).
#
# Usage: [BENCH_CORES=all] tools/bench_vs_cat.sh KESTRON CORPUS_DIR [PAIRS] [OPTION ...]
#   KESTRON     the kestron binary (an optimised build)
#   CORPUS_DIR  store files, e.g. written by make_corpus; copied, never changed
#   PAIRS       rounds per mode (default 7)
#   OPTION      kestron options (default /T)
set -euo pipefail

if [[ $# -lt 2 ]]; then
  sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
kestron=$(realpath "$1")
corpus=$(realpath "$2")
pairs=${3:-7}
shift $(($# < 3 ? $# : 3))
options=("$@")
[[ ${#options[@]} -gt 0 ]] || options=(/T)
safe_copy="$(dirname "$kestron")/safe_copy"
[[ -x $safe_copy ]] || safe_copy=

pin=()
if [[ ${BENCH_CORES:-one} != all ]] && command -v taskset >/dev/null; then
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
run_safe_copy() { "${pin[@]}" "$safe_copy"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { printf '%s' "$1" | median | awk '{ print $1 / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

measure() {
  local mode=$1 ratios="" copy_ratios="" kt="" ct="" st="" k c s
  run_kestron >/dev/null 2>&1; run_cat  # warm-up, and the outputs to run over
  if [[ -n $safe_copy ]]; then run_safe_copy; fi
  for ((i = 0; i < pairs; i++)); do
    [[ $mode == existing ]] || rm -f ./*.TXT ./*.EML ./*.MBX ALL.CAT
    k=$(elapsed run_kestron)
    [[ $mode == existing ]] || rm -f ./*.TXT ./*.EML ./*.MBX ALL.CAT
    c=$(elapsed run_cat)
    kt+="$k"$'\n'; ct+="$c"$'\n'
    ratios+=$(ratio "$k" "$c")$'\n'
    if [[ -n $safe_copy ]]; then
      [[ $mode == existing ]] || rm -f ./*.CPY
      s=$(elapsed run_safe_copy)
      st+="$s"$'\n'
      copy_ratios+=$(ratio "$s" "$c")$'\n'
    fi
  done
  printf '%-9s kestron %7.3f s   cat %7.3f s   median ratio %s  (%d rounds)\n' "$mode" \
    "$(seconds "$kt")" "$(seconds "$ct")" "$(printf '%s' "$ratios" | median)" "$pairs"
  if [[ -n $safe_copy ]]; then
    printf '%-9s safe_copy %5.3f s   median ratio to cat %s\n' "" \
      "$(seconds "$st")" "$(printf '%s' "$copy_ratios" | median)"
  fi
}

bytes=$(cat ./*.DAT | wc -c)
echo "corpus: $(ls ./*.DAT | wc -l) files, $bytes bytes; kestron '*.DAT' ${options[*]} vs cat *.DAT > ALL.CAT"
echo "cores: ${pin[*]:-all this shell may use ($(nproc))}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
measure fresh
measure existing
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
