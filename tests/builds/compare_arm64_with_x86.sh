#!/usr/bin/env bash
# The ARM64 build under qemu-user against this machine's build, byte for
# byte: both store file generators must write the same speed corpus and
# mail cases, and both converters must leave the same documents, index,
# console output and exit status for the samples, the corpus, the mail
# cases and MUTANTS damaged copies of them under the text and mail option
# sets of tools/compare_builds.sh. The ARM64 programs are started through
# the scripts of <ARM64_BUILD>/run/, which start them under qemu. The
# comparisons run one per processor (COMPARE_JOBS says otherwise).
#
# Usage: compare_arm64_with_x86.sh X86_BUILD ARM64_BUILD SCRATCH [MUTANTS]
#   e.g. tests/builds/compare_arm64_with_x86.sh build/dev \
#          build/linux-arm64-cross build/linux-arm64-cross/compare 3000
set -euo pipefail
x86=$(realpath "$1") arm64=$(realpath "$2") scratch=$3 mutants=${4:-3000}
root=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$scratch"
for side in x86 arm64; do
  mkdir -p "$scratch/$side/corpus" "$scratch/$side/mail"
done
"$x86/make_corpus" "$scratch/x86/corpus" >/dev/null
"$arm64/run/make_corpus" "$scratch/arm64/corpus" >/dev/null
"$x86/tests/mail/make_mail_cases" "$scratch/x86/mail" >/dev/null
"$arm64/run/make_mail_cases" "$scratch/arm64/mail" >/dev/null
if ! diff -r "$scratch/x86" "$scratch/arm64" >"$scratch/generated.diff"; then
  echo "the ARM64 generators write other store files than the x86 ones:" >&2
  head -20 "$scratch/generated.diff" >&2
  exit 1
fi

COMPARE_JOBS="${COMPARE_JOBS:-$(nproc)}" "$root/tools/compare_builds.sh" "$x86/kestron" "$arm64/run/kestron" "$mutants" \
  "$root/samples" "$scratch/x86/corpus" "$scratch/x86/mail"
rm -rf "$scratch"
