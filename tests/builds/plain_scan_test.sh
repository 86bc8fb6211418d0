#!/usr/bin/env bash
# The plain byte searches and copies against the vector ones, byte for
# byte: the converter is built once more with KESTRON_VECTOR_SCAN=OFF (the
# loops a processor without SSE2 or AVX2 runs) in a scratch build tree,
# and both binaries convert the samples, the mail cases and damaged copies
# of them under the text and mail option sets of tools/compare_builds.sh.
#
# Usage: plain_scan_test.sh SOURCE_DIR SCRATCH VECTOR_KESTRON MAKE_MAIL_CASES
#          CXX_COMPILER JOBS
# The scratch build tree is kept, so that a second run builds only what
# changed.
set -euo pipefail
source_dir=$1 scratch=$2 vector=$3 make_mail_cases=$4 compiler=$5 jobs=$6

build="$scratch/build"
# The flags of the test build's own RelWithDebInfo, without the debug
# information nobody reads here.
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_COMPILER="$compiler" \
  -DKESTRON_BUILD_TESTS=OFF -DKESTRON_WERROR=ON -DKESTRON_VECTOR_SCAN=OFF >/dev/null
cmake --build "$build" --target kestron --parallel "$jobs" >"$scratch/build.log" ||
  { cat "$scratch/build.log"; exit 1; }

rm -rf "$scratch/mail"
mkdir -p "$scratch/mail"
"$make_mail_cases" "$scratch/mail" >/dev/null
COMPARE_JOBS=$jobs "$source_dir/tools/compare_builds.sh" "$vector" "$build/kestron" 1000 \
  "$source_dir/samples" "$scratch/mail"
