#!/usr/bin/env bash
# Fails when a folder reaches into another's internals: host/ and audiocodecs/ take nothing of effect/
# (the protocol lives in interfaces/qpx, the DTS effect's contract in interfaces/dts), gui/ nothing of
# encoder/, audiocodecs/ or sdk/, nothing outside encoder/ but the tests takes an internal header of
# the encoder, inside encoder/ the arrows run frontend -> subband -> common/tables only, and a folder
# of tests/ takes no file of another test folder but of a support/ folder.
# Usage: check_includes.sh [source root].
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
status=0

# Header names of the given folders (recursively).
headers_of() {
  find "$@" -name '*.h' -printf '%f\n' 2>/dev/null | sort -u
}

# check <what> <headers> <folders...>: every quoted include in the folders' sources whose file name is
# one of the headers.
check() {
  local what=$1 forbidden=$2; shift 2
  [ -n "$forbidden" ] || return 0
  local hits
  hits=$(find "$@" \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null |
         xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
         awk -F'"' -v list="$forbidden" 'BEGIN { n = split(list, h, "\n"); for (i = 1; i <= n; ++i) bad[h[i]] = 1 }
           { name = $2; sub(/.*\//, "", name); if (name in bad) print }') || true
  report "$what" "$hits"
}

# report <what> <hits>: prints the hits under their title and fails the run, when there are any.
report() {
  if [ -n "$2" ]; then
    echo "$1:"
    echo "$2"
    status=1
  fi
}

# check_cmake <what> <pattern> <folders...>: CMake files of the folders that name the pattern.
check_cmake() {
  local what=$1 pattern=$2; shift 2
  local hits
  hits=$(find "$@" -name CMakeLists.txt -print0 2>/dev/null | xargs -0 -r grep -HnF "$pattern") || true
  report "$what" "$hits"
}

# check_tests: every quoted include of a source in tests/ that names a header of tests/ must find it in
# the source's own folder, or in a support/ folder (or below one) of that folder or of one above it,
# tests/support/ included; an include by a path beside the source is judged by the file it leads to.
check_tests() {
  [ -d tests ] || return 0
  local hits
  hits=$(find tests \( -name '*.h' -o -name '*.cpp' \) -print0 |
         xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
         awk -F'"' -v list="$(find tests -name '*.h')" '
           BEGIN {
             n = split(list, h, "\n")
             for (i = 1; i <= n; ++i) {
               header[h[i]] = 1
               name = h[i]; sub(/.*\//, "", name)
               dir = h[i]; sub(/\/[^\/]*$/, "", dir)
               dirs[name] = dirs[name] " " dir
             }
           }
           # The path without "." and ".." steps.
           function normal(path,   n, part, kept, k, i) {
             n = split(path, part, "/"); k = 0
             for (i = 1; i <= n; ++i) {
               if (part[i] == "" || part[i] == ".") continue
               if (part[i] == "..") { if (k > 0) --k; continue }
               kept[++k] = part[i]
             }
             path = ""
             for (i = 1; i <= k; ++i) path = path (i > 1 ? "/" : "") kept[i]
             return path
           }
           function allowed(found, dir,   up) {
             if (found == dir) return 1
             for (up = dir; ; sub(/\/[^\/]*$/, "", up)) {
               if (found == up "/support" || index(found, up "/support/") == 1) return 1
               if (up !~ /\//) return 0
             }
           }
           {
             name = $2; sub(/.*\//, "", name)
             if (!(name in dirs)) next
             dir = $1; sub(/:.*/, "", dir); sub(/\/[^\/]*$/, "", dir)
             # A path beside the source names one file: the folder of that file is the one that counts.
             path = normal(dir "/" $2)
             if ($2 ~ /\// && path in header) {
               place = path; sub(/\/[^\/]*$/, "", place)
               if (!allowed(place, dir)) print
               next
             }
             n = split(dirs[name], found, " ")
             for (i = 1; i <= n; ++i) if (allowed(found[i], dir)) next
             print
           }') || true
  report "a test folder includes a file of another test folder" "$hits"
}

check "host/ and audiocodecs/ include a header of effect/" "$(headers_of effect)" host audiocodecs
check_cmake "host/ and audiocodecs/ put effect/ on an include path" '${PROJECT_SOURCE_DIR}/effect' host audiocodecs
internal=$(headers_of encoder/common encoder/frontend encoder/subband encoder/tables)
check "a folder outside encoder/ includes an internal header of the encoder" "$internal" \
  effect host audiocodecs platform interfaces sdk gui bench
check "gui/ includes a header of encoder/, audiocodecs/ or sdk/" "$(headers_of encoder audiocodecs sdk)" gui
check "encoder/subband includes a header of encoder/frontend" "$(headers_of encoder/frontend)" encoder/subband
check "encoder/common or encoder/tables include a header of encoder/frontend or encoder/subband" \
  "$(headers_of encoder/frontend encoder/subband)" encoder/common encoder/tables
check_tests
exit $status
