#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds, at most JOBS targets at a
# time (one process each), from its generated seeds and dictionary, with a
# working corpus kept in build/fuzz/corpus/<target> between runs. Prints one
# line per target: executions, executions per second, coverage (cov and
# ft) and findings (crash, leak, timeout or out-of-memory inputs, left in
# build/fuzz/artifacts). Exits non-zero when any target found something.
#
#   cmake --preset fuzz && cmake --build --preset fuzz
#   tools/run_fuzzers.sh 60 6            # every target for a minute, 6 at once
#   tools/run_fuzzers.sh 30 3 index names  # only the targets named
set -uo pipefail

cd "$(dirname "$0")/.."

if (($# < 2)); then
  echo "usage: tools/run_fuzzers.sh SECONDS JOBS [TARGET...]" >&2
  exit 2
fi
seconds="$1" jobs="$2"
shift 2

build=build/fuzz
bin="$build/fuzz"
all_targets=(conversion command_line store thread_table message_tree
             line_filler text_model index names mail)
targets=("${@:-${all_targets[@]}}")

# The longest input each target is given: long enough for every path (the
# option bytes of the whole conversion repeat records into large threads
# and long bodies), short enough that one input costs little.
max_len() {
  case "$1" in
    command_line) echo 256 ;;
    names) echo 1024 ;;
    text_model | index) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

run_one() {
  local target="$1"
  local corpus="$build/corpus/$target" log="$build/logs/$target.log"
  local options=(-max_total_time="$seconds" -max_len="$(max_len "$target")"
                 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$build/artifacts/$target-")
  if [[ -f "$bin/seeds/$target.dict" ]]; then
    options+=(-dict="$bin/seeds/$target.dict")
  fi
  mkdir -p "$corpus"
  "$bin/${target}_fuzzer" "${options[@]}" "$corpus" "$bin/seeds/$target" \
    >"$log" 2>&1
  echo $? >"$build/logs/$target.status"
}

for target in "${targets[@]}"; do
  if [[ ! -x "$bin/${target}_fuzzer" ]]; then
    echo "no fuzz target $target in $bin (build the fuzz preset first)" >&2
    exit 2
  fi
done
mkdir -p "$build/logs" "$build/artifacts"
rm -f "$build"/logs/*.status
touch "$build/logs/start"

running=0
for target in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n
    ((running--))
  fi
  run_one "$target" &
  ((running++))
done
wait

failed=0
total=0
printf '%-14s %12s %9s %7s %8s %9s\n' target executions exec/s cov ft findings
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
  last=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  findings=$(find "$build/artifacts" -name "$target-*" -newer "$build/logs/start" | wc -l)
  status=$(cat "$build/logs/$target.status")
  if [[ "$status" != 0 ]]; then
    failed=1
    findings="${findings}!"
  fi
  total=$((total + ${executions:-0}))
  printf '%-14s %12s %9s %7s %8s %9s\n' "$target" "${executions:-?}" "${rate:-?}" \
    "${cov:-?}" "${ft:-?}" "$findings"
done
printf '%-14s %12s\n' total "$total"
if ((failed)); then
  for target in "${targets[@]}"; do
    if [[ "$(cat "$build/logs/$target.status")" != 0 ]]; then
      echo "---- $target (log: $build/logs/$target.log)"
      grep -E 'property broken|ERROR:|SUMMARY|Test unit written' "$build/logs/$target.log" | head -n 20
    fi
  done
  echo "FUZZING FOUND PROBLEMS (inputs in $build/artifacts)"
  exit 1
fi
echo "fuzzing clean"
