#!/usr/bin/env bash
# Ctrl-C in the middle of a document, as wine delivers it: wine turns
# SIGINT into the console's Ctrl-C event, which runs kestron.exe's handler
# on a thread of its own. The handler must remove the temporary file and
# end the run with STATUS_CONTROL_C_EXIT (wine hands the low byte, 58, to
# the shell); every document stays as it was or is complete, and the index
# keeps whole lines only.
#
# Usage: interrupt_test.sh RUN_WINE KESTRON_EXE MAKE_CORPUS_EXE SCRATCH
set -euo pipefail
run_wine=$1 kestron=$2 make_corpus=$3 scratch=$4

rm -rf "$scratch"
mkdir -p "$scratch/corpus" "$scratch/reference"
"$run_wine" "$make_corpus" "$scratch/corpus" >/dev/null
# The threads only: large documents, written for long enough to meet.
cp "$scratch"/corpus/T*.DAT "$scratch/reference/"
(cd "$scratch/reference" && "$run_wine" "$kestron" 'T*.DAT' /T /C40 /LIDX >/dev/null)

interrupted=0
for attempt in $(seq 1 12); do
  dir="$scratch/run$attempt"
  mkdir -p "$dir"
  cp "$scratch"/corpus/T*.DAT "$dir/"
  for document in "$scratch"/reference/*.TXT; do
    printf 'an older document\r\n' > "$dir/$(basename "$document")"
  done
  printf 'OLD\r\n' > "$dir/IDX"
  (cd "$dir" && exec "$run_wine" "$kestron" 'T*.DAT' /T /C40 /LIDX >/dev/null) &
  pid=$!
  # The interrupt goes out once a temporary file holds bytes: the handler
  # is in place by then (an interrupt while wine itself starts would end
  # the process as a signal does). A run that never got there is let be.
  seen=0
  for _ in $(seq 1 15000); do
    if find "$dir" -maxdepth 1 -name '.kestron-*' -size +0 | grep -q .; then
      seen=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.002
  done
  if ((!seen)); then
    wait "$pid" || true
    continue
  fi
  # A later attempt waits a little longer, to meet other moments.
  sleep "0.0$((attempt % 10))"
  kill -INT "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  if [[ $status -eq 0 ]]; then continue; fi  # done before the interrupt came
  interrupted=$((interrupted + 1))
  if [[ $status -ne 58 ]]; then
    echo "attempt $attempt: exit status $status, not STATUS_CONTROL_C_EXIT" >&2
    exit 1
  fi
  left=$(find "$dir" -maxdepth 1 -name '.kestron-*')
  if [[ -n $left ]]; then
    echo "attempt $attempt: temporary files left: $left" >&2
    exit 1
  fi
  for document in "$scratch"/reference/*.TXT; do
    mine="$dir/$(basename "$document")"
    if ! cmp -s "$mine" "$document" && [[ $(cat "$mine") != $'an older document\r' ]]; then
      echo "attempt $attempt: $(basename "$document") is neither old nor complete" >&2
      exit 1
    fi
  done
  # The index: the old line, then whole lines of the reference index.
  tail -c +6 "$dir/IDX" > "$dir/added"
  added=$(stat -c %s "$dir/added")
  if ! head -c 5 "$dir/IDX" | cmp -s - <(printf 'OLD\r\n') ||
     ! head -c "$added" "$scratch/reference/IDX" | cmp -s - "$dir/added" ||
     { ((added > 0)) && [[ $(tail -c 1 "$dir/added" | od -An -tx1 | tr -d ' ') != 0a ]]; }; then
    echo "attempt $attempt: the index holds more than whole lines" >&2
    exit 1
  fi
done
if ((interrupted < 3)); then
  echo "only $interrupted of 12 runs were interrupted" >&2
  exit 1
fi
echo "interrupted $interrupted of 12 runs: no temporary file left, no document damaged"
rm -rf "$scratch"
