#!/usr/bin/env bash
# The formatting check on small git trees under the project's .clang-format: a formatted tree passes,
# so do unformatted files that are untracked or in a folder that switches formatting off; each other
# way of leaving a tracked source unformatted fails it. Arguments: the check script, the project's
# .clang-format. Skips (77) without git or clang-format, unless CI=true.
set -euo pipefail
for tool in git "${CLANG_FORMAT:-clang-format}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done
check=$(realpath "$1")
style=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-format-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A formatted tree, its sources tracked, with a folder of generated sources that are not formatted.
make_tree() {
  rm -rf "$scratch/tree" && mkdir -p "$scratch/tree" && cd "$scratch/tree"
  git init -q .
  cp "$style" .clang-format
  mkdir -p lib tables
  printf '// A unit.\n#pragma once\n\nint twice(int value);\n' > lib/Unit.h
  printf '// A unit.\n#include "Unit.h"\n\nint twice(int value) {\n    return 2 * value;\n}\n' > lib/Unit.cpp
  printf 'DisableFormat: true\nSortIncludes: Never\n' > tables/.clang-format
  printf 'const int kTable[] = {1,2,\n   3};\n' > tables/table.cpp
  git add -A
}

make_tree
bash "$check" "$scratch/tree" >/dev/null || { echo "a formatted tree fails the check"; exit 1; }
printf 'int  untracked ;\n' > lib/Scratch.cpp
bash "$check" "$scratch/tree" >/dev/null || { echo "an untracked file fails the check"; exit 1; }

failures=0
# Each case: a file, the text appended to it, and whether the check must name the file.
while IFS='|' read -r file text named; do
  make_tree
  printf '%b' "$text" >> "$file"
  git add -A
  if output=$(bash "$check" "$scratch/tree"); then
    echo "not refused: $file: $text"
    failures=1
  elif [ "$named" = yes ] && ! grep -qx "$file" <<<"$output"; then
    echo "not named: $file in: $output"
    failures=1
  fi
done <<'CASES'
lib/Unit.cpp|int  spaced (int a) { return a; }\n|yes
lib/Unit.h|\n\n\n\nint afterBlankLines();\n|yes
lib/New.cpp|void f(){g();}\n|yes
.clang-format|ColumnLimit: [\n|no
CASES

make_tree
if CLANG_FORMAT=no-such-clang-format bash "$check" "$scratch/tree" >/dev/null; then
  echo "passes without clang-format"
  failures=1
fi
exit $failures
