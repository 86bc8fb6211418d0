#!/usr/bin/env bash
# kestron.exe under wine against the Linux build, byte for byte: the same
# inputs (the samples and the speed corpus of tools/make_corpus) converted
# under each option set in two fresh directories; standard output and
# standard error, the exit status and every file left behind must be the
# same.
#
# Usage: compare_with_linux.sh LINUX_KESTRON KESTRON_EXE MAKE_CORPUS SCRATCH
#   (wine runs in $WINEPREFIX, by default build/windows-cross/wineprefix)
set -euo pipefail
linux=$(realpath "$1") windows=$(realpath "$2") make_corpus=$(realpath "$3") scratch=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/windows-cross/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"

rm -rf "$scratch"
mkdir -p "$scratch/inputs/samples" "$scratch/inputs/corpus"
cp "$root"/samples/*.DAT "$scratch/inputs/samples/"
"$make_corpus" "$scratch/inputs/corpus" >/dev/null

# One option set per line, as typed after the program's name.
option_sets=(
  '*.DAT'
  '*.DAT /T'
  '*.DAT /TO'
  '*.DAT /T /TO /D'
  '*.DAT /C40'
  '*.DAT /C0'
  '*.DAT /C72 /LINDEX.LST'
  '*.DAT /X /LINDEX.LST'
  '*.DAT /U'
  '*.DAT /U /T /C132'
  '*.DAT /B20'
  '*.DAT *.OUT'
  '*.DAT OUT\*.TXT /LOUT\INDEX.LST'
  'IN\*.DAT'
  '/?'
  'MISSING.DAT'
  '*.XYZ'
  '*.DAT /C5'
  '*.DAT /B99'
  '*.DAT /Z'
  'MAIL.DAT NODIR\MAIL.TXT'
  'MAIL.DAT /LNODIR\INDEX.LST'
  'MAIL.DAT IN'
  'MAIL.DAT /LIN'
  'IN'
  'IN\ /T'
  'MISSING.DAT /LINDEX.LST'
  'EMPTY\*.DAT /LINDEX.LST'
  'EMPTY\EMPTY.DAT'
  '*.DAT .\MAIL.TXT'
  '*.DAT /LINDEX.LST .\OUT\..\mail.txt'
  'MAIL.DAT -V'
  'MAIL.DAT -'
  '*.DAT - /T /LINDEX.LST'
  '*.DAT /Q /LINDEX.LST'
  '*.DAT /M'
  '*.DAT /M /TO /C40'
  '*.DAT /MARCHIVE.MBX /LINDEX.LST'
  ''
)

failures=0
compared=0
for inputs in samples corpus; do
  for options in "${option_sets[@]}"; do
    for side in linux windows; do
      dir="$scratch/$side"
      rm -rf "$dir"
      mkdir -p "$dir/OUT" "$dir/IN" "$dir/EMPTY"
      : > "$dir/EMPTY/EMPTY.DAT"
      cp "$scratch/inputs/$inputs"/*.DAT "$dir/"
      cp "$scratch/inputs/$inputs"/*.DAT "$dir/IN/"
      read -r -a arguments <<<"$options"
      status=0
      if [[ $side == linux ]]; then
        (cd "$dir" && "$linux" "${arguments[@]}" > ../console.$side 2> ../errors.$side \
          < /dev/null) || status=$?
      else
        (cd "$dir" && wine "$windows" "${arguments[@]}" > ../console.$side 2> ../errors.$side \
          < /dev/null) || status=$?
      fi
      echo "$status" > "$scratch/status.$side"
    done
    compared=$((compared + 1))
    if ! cmp -s "$scratch/console.linux" "$scratch/console.windows" ||
       ! cmp -s "$scratch/errors.linux" "$scratch/errors.windows" ||
       ! cmp -s "$scratch/status.linux" "$scratch/status.windows" ||
       ! diff -r "$scratch/linux" "$scratch/windows" >/dev/null; then
      failures=$((failures + 1))
      echo "DIFFERENT: $inputs with '$options'" >&2
      diff <(cat "$scratch/status.linux" "$scratch/console.linux" "$scratch/errors.linux") \
           <(cat "$scratch/status.windows" "$scratch/console.windows" "$scratch/errors.windows") |
        head -20 >&2 || true
      diff -r "$scratch/linux" "$scratch/windows" | head -10 >&2 || true
    fi
  done
done
# Standard output a pipe whose reader has gone (before the run starts, so
# that which file meets it does not depend on timing): every file is named
# with the same words, and the status is the same.
for side in linux windows; do
  dir="$scratch/$side"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$scratch/inputs/samples"/*.DAT "$dir/"
  if [[ $side == linux ]]; then program=("$linux"); else program=(wine "$windows"); fi
  (cd "$dir" && python3 -c '
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
sys.exit(subprocess.run(sys.argv[1:], stdout=write_end, stdin=subprocess.DEVNULL).returncode)
' "${program[@]}" '*.DAT' - /LINDEX.LST 2> ../errors.$side && echo 0 || echo $?) > "$scratch/status.$side"
done
compared=$((compared + 1))
if ! cmp -s "$scratch/errors.linux" "$scratch/errors.windows" ||
   ! cmp -s "$scratch/status.linux" "$scratch/status.windows" ||
   ! diff -r "$scratch/linux" "$scratch/windows" >/dev/null; then
  failures=$((failures + 1))
  echo "DIFFERENT: standard output closed by its reader" >&2
  diff <(cat "$scratch/status.linux" "$scratch/errors.linux") \
       <(cat "$scratch/status.windows" "$scratch/errors.windows") | head -20 >&2 || true
fi

if ((failures > 0)); then
  echo "$failures of $compared comparisons differ" >&2
  exit 1
fi
echo "kestron.exe under wine and the Linux build agree byte for byte in $compared runs"
rm -rf "$scratch"
