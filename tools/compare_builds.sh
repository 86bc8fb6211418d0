#!/usr/bin/env bash
# Converts the same inputs with two kestron binaries and compares every
# byte they leave: the documents, the index, the console output and the
# exit status. Meant for work that must not change the output (speed work
# above all): build the commit before the change once into a directory of
# its own, then compare after every step.
#
# Inputs: the store files of each INPUT_DIR as they are, under every option
# set below, with one wildcard run per set; then MUTANTS damaged copies of
# them (cut short, bytes changed, bytes put in, and bytes the filler and
# the markup step treat specially planted), each option set taking its
# turn. Prints the number of runs compared and every difference; exits 1
# when there is one. Either binary may be a script that starts one, as
# build/linux-arm64-cross/run/kestron starts the ARM64 build under qemu.
# COMPARE_JOBS=n makes n comparisons at a time (default 1).
#
# Usage: tools/compare_builds.sh OLD_KESTRON NEW_KESTRON [MUTANTS] INPUT_DIR...
#   e.g. tools/compare_builds.sh /tmp/base/build/bench/kestron \
#          build/bench/kestron 3000 samples /tmp/corpus
set -euo pipefail

if [[ $# -lt 3 ]]; then
  sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
mutants=0
if [[ $1 =~ ^[0-9]+$ ]]; then
  mutants=$1
  shift
fi
inputs=()
for dir in "$@"; do inputs+=("$(realpath "$dir")"); done

option_sets=("/T" "/TO" "/TO /D /C0" "/C132 /D /B8" "/C32 /TO /LIDX.TXT"
             "/C80 /B2 /T" "/X /LIDX.TXT" "/U /C40" "/C0 /LIDX.TXT" "/M /LIDX.TXT"
             "/M /TO" "/M /C0" "/M /C32 /B2" "/M /C132 /D" "/MALL.MBX /LIDX.TXT"
             "/MALL.MBX /TO /C40")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=0
differences=0
jobs=${COMPARE_JOBS:-1}

# Runs one binary over the store files in $1 (a fresh copy each time) with
# the options in $3..., leaving the results in $2/run.
convert() {
  local from=$1 to=$2 binary=$3
  shift 3
  rm -rf "$to"
  mkdir -p "$to/run"
  cp "$from"/*.DAT "$to/run/"
  local status=0
  (cd "$to/run" && "$binary" '*.DAT' "$@" >../console 2>../errors) || status=$?
  echo "$status" >"$to/status"
}

# Compares both binaries on the store files in $2 under the options given,
# in a folder of its own ($1 numbers the comparison); a difference is
# written to $work/different.$1.
compare_one() {
  local number=$1 from=$2
  shift 2
  local here="$work/compare.$number"
  convert "$from" "$here/old" "$old" "$@"
  convert "$from" "$here/new" "$new" "$@"
  if ! diff -r "$here/old" "$here/new" >"$here/diff"; then
    { echo "DIFFERENT: $from with $*"; head -20 "$here/diff"; } >"$work/different.$number"
  fi
  rm -rf "$here"
}

# Starts the next comparison, once fewer than $jobs run.
compare() {
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  compare_one "$runs" "$@" &
  runs=$((runs + 1))
}

for dir in "${inputs[@]}"; do
  for set in "${option_sets[@]}"; do
    read -ra options <<<"$set"
    compare "$dir" "${options[@]}"
  done
done

if ((mutants > 0)); then
  # Damaged copies, made by a fixed sequence of choices so that a
  # difference can be made again; groups of a few files share one run.
  python3 - "$work/mutants" "$mutants" "${inputs[@]}" <<'EOF'
import os, random, sys
out, count, dirs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
sources = []
for d in dirs:
    for name in sorted(os.listdir(d)):
        if name.upper().endswith('.DAT'):
            sources.append(os.path.join(d, name))
rand = random.Random(18)
planted = [b'\t', b'\n', b'\0', b' ', b'@', b'@b', b'@l', b'@@', b'\r', b'\x1a', b'  ']
group = 0
for i in range(count):
    data = bytearray(open(rand.choice(sources), 'rb').read())
    kind = i % 4
    if kind == 0 and len(data) > 1:
        del data[rand.randrange(1, len(data)):]
    elif kind == 1:
        for _ in range(rand.randint(1, 8)):
            if data:
                data[rand.randrange(len(data))] = rand.randrange(256)
    elif kind == 2:
        for _ in range(rand.randint(1, 4)):
            at = rand.randrange(len(data) + 1)
            data[at:at] = bytes(rand.randrange(256) for _ in range(rand.randint(1, 16)))
    else:
        for _ in range(rand.randint(1, 40)):
            at = rand.randrange(len(data) + 1)
            data[at:at] = rand.choice(planted)
    if i % 8 == 0:
        group += 1
        os.makedirs(os.path.join(out, 'g%04d' % group))
    with open(os.path.join(out, 'g%04d' % group, 'M%04d.DAT' % i), 'wb') as f:
        f.write(data)
EOF
  g=0
  for group in "$work"/mutants/g*; do
    read -ra options <<<"${option_sets[g % ${#option_sets[@]}]}"
    compare "$group" "${options[@]}"
    g=$((g + 1))
  done
fi

wait
for ((number = 0; number < runs; number++)); do
  if [[ -f $work/different.$number ]]; then
    differences=$((differences + 1))
    cat "$work/different.$number"
  fi
done
echo "$runs runs compared ($mutants damaged files), $differences with differences"
((differences == 0))
