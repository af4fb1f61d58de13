#!/usr/bin/env bash
# Fails when a tracked C++ source is not as clang-format 14 formats it under the tree's .clang-format
# files (folders of generated sources switch formatting off in their own), and names the files that
# differ. Usage: check_format.sh [source root]; CLANG_FORMAT names another clang-format 14 binary.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
format=${CLANG_FORMAT:-clang-format}
cd "$root"

if ! version=$("$format" --version 2>/dev/null); then
  echo "check_format: $format not found (Debian package clang-format)"
  exit 1
fi
if [[ $version != *"version 14."* ]]; then
  echo "check_format: needs clang-format 14, found: $version"
  exit 1
fi

mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
((${#files[@]})) || exit 0
if report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 100 "$format" --dry-run -Werror 2>&1); then
  exit 0
fi
differing=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [ -z "$differing" ]; then
  echo "$report"  # clang-format itself failed (a broken .clang-format, say)
  exit 1
fi
echo "not formatted (clang-format -i <file> formats one):"
echo "$differing"
echo "$(wc -l <<<"$differing") of ${#files[@]} files differ"
exit 1
