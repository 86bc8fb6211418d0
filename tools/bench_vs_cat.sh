#!/usr/bin/env bash
# Times a whole wildcard run of kestron over a directory of store files
# against a plain copy of the same bytes, `cat *.DAT > ALL.CAT`, in
# alternated pairs (kestron, cat, kestron, cat, ...) so that a drift of the
# machine's speed hits both alike, and prints the median of the per-pair
# ratios: once into a directory without outputs, once over the outputs of
# an earlier run. Both commands run on one core when taskset is present.
#
# Usage: tools/bench_vs_cat.sh KESTRON CORPUS_DIR [PAIRS] [OPTION ...]
#   KESTRON     the kestron binary (an optimised build)
#   CORPUS_DIR  store files, e.g. written by make_corpus; copied, never changed
#   PAIRS       pairs per mode (default 7)
#   OPTION      kestron options (default /T)
set -euo pipefail

if [[ $# -lt 2 ]]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
kestron=$(realpath "$1")
corpus=$(realpath "$2")
pairs=${3:-7}
shift $(($# < 3 ? $# : 3))
options=("$@")
[[ ${#options[@]} -gt 0 ]] || options=(/T)

pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')"); fi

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

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {
  local mode=$1 ratios="" kt="" ct="" k c
  run_kestron >/dev/null 2>&1; run_cat  # warm-up, and the outputs to run over
  for ((i = 0; i < pairs; i++)); do
    [[ $mode == existing ]] || rm -f ./*.TXT ALL.CAT
    k=$(elapsed run_kestron)
    [[ $mode == existing ]] || rm -f ./*.TXT ALL.CAT
    c=$(elapsed run_cat)
    kt+="$k"$'\n'; ct+="$c"$'\n'
    ratios+=$(awk -v k="$k" -v c="$c" 'BEGIN { printf "%.3f", k / c }')$'\n'
  done
  printf '%-9s kestron %7.3f s   cat %7.3f s   median ratio %s  (%d pairs)\n' "$mode" \
    "$(printf '%s' "$kt" | median | awk '{ print $1 / 1e6 }')" \
    "$(printf '%s' "$ct" | median | awk '{ print $1 / 1e6 }')" \
    "$(printf '%s' "$ratios" | median)" "$pairs"
}

bytes=$(cat ./*.DAT | wc -c)
echo "corpus: $(ls ./*.DAT | wc -l) files, $bytes bytes; kestron '*.DAT' ${options[*]} vs cat *.DAT > ALL.CAT"
measure fresh
measure existing
