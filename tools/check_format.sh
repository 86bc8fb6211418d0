#!/usr/bin/env bash
# Checks that every C and C++ source file of the project is formatted as
# clang-format formats it with the project's .clang-format; with --fix it
# formats them in place instead. Runs from anywhere inside the repository.
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"
mapfile -t files < <(git ls-files '*.cc' '*.h' '*.c')
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
