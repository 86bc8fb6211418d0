#!/usr/bin/env bash
# Checks that no step of a run grows faster than its work.
#
# Many files: a wildcard run over 4,000 small store files (copies of the
# small samples) against one over 1,000, each into a directory without
# outputs, in alternated rounds on one core; the median times and their
# ratio are printed (4 where the cost per file stays the same).
#
# Long threads: threads of 3,000 messages against threads of 300, written
# by conversion_bench --write-thread (flat: every message answers the
# first; deep: each answers the one before), converted with OPTION; where
# valgrind is installed the instructions per message are counted, else the
# median time per message is taken. A ratio of 1 means a message costs the
# same in the longer thread.
#
# Usage: tools/bench_growth.sh BUILD_DIR SAMPLES_DIR [ROUNDS] [OPTION ...]
#   BUILD_DIR    a bench build (kestron and bench/conversion_bench in it)
#   SAMPLES_DIR  holds the small samples (ARTICLE, FORUM, MAIL, STORY, THREAD, TREE)
#   ROUNDS       rounds of the timed runs (default 7)
#   OPTION       kestron options (default /T)
set -euo pipefail

if [[ $# -lt 2 ]]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
build=$(realpath "$1")
samples=$(realpath "$2")
rounds=${3:-7}
shift $(($# < 3 ? $# : 3))
options=("$@")
[[ ${#options[@]} -gt 0 ]] || options=(/T)
kestron="$build/kestron"
writer="$build/bench/conversion_bench"

pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')"); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
elapsed() {
  local start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1 || true
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}

small=(ARTICLE FORUM MAIL STORY THREAD TREE)
for count in 1000 4000; do
  mkdir -p "$work/files$count"
  for ((i = 0; i < count; i++)); do
    cp "$samples/${small[i % ${#small[@]}]}.DAT" "$(printf '%s/files%d/F%04d.DAT' "$work" "$count" "$i")"
  done
done
run_files() { (cd "$work/files$1" && rm -f ./*.TXT && "${pin[@]}" "$kestron" '*.DAT' "${options[@]}"); }
t1="" t4=""
run_files 1000 >/dev/null 2>&1 || true
run_files 4000 >/dev/null 2>&1 || true
for ((i = 0; i < rounds; i++)); do
  t1+=$(elapsed run_files 1000)$'\n'
  t4+=$(elapsed run_files 4000)$'\n'
done
m1=$(printf '%s' "$t1" | median)
m4=$(printf '%s' "$t4" | median)
printf 'files     1,000: %.1f ms   4,000: %.1f ms   ratio %s (4 is flat)\n' \
  "$(awk -v t="$m1" 'BEGIN { print t / 1000 }')" "$(awk -v t="$m4" 'BEGIN { print t / 1000 }')" \
  "$(ratio "$m4" "$m1")"

# The cost of one run over a thread: instructions, or microseconds.
cost() {
  local file=$1
  if command -v valgrind >/dev/null; then
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
       "$kestron" "$file" "${options[@]}" 2>&1 >/dev/null | awk '/refs:/ { gsub(",", "", $NF); print $NF }')
  else
    local t=""
    for ((i = 0; i < rounds; i++)); do
      t+=$(cd "$work" && elapsed "${pin[@]}" "$kestron" "$file" "${options[@]}")$'\n'
    done
    printf '%s' "$t" | median
  fi
}
unit="microseconds"
if command -v valgrind >/dev/null; then unit="instructions"; fi
for shape in flat deep; do
  "$writer" --write-thread "$work/S300.DAT" 300 200 "$shape" >/dev/null
  "$writer" --write-thread "$work/S3000.DAT" 3000 200 "$shape" >/dev/null
  c300=$(cost S300.DAT)
  c3000=$(cost S3000.DAT)
  p300=$(awk -v c="$c300" 'BEGIN { printf "%.0f", c / 300 }')
  p3000=$(awk -v c="$c3000" 'BEGIN { printf "%.0f", c / 3000 }')
  printf 'thread %-5s %s per message: 300: %s   3,000: %s   ratio %s (1 is flat)\n' \
    "$shape" "$unit" "$p300" "$p3000" "$(ratio "$p3000" "$p300")"
done
