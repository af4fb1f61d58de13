#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, checks what lands there, builds the outside program
# against the package with find_package and runs it, and exports the demo with the installed command.
# Arguments: build tree, consumer source folder, C++ compiler, extra compiler flags.
set -euo pipefail
build=$1 consumer=$2 compiler=$3 flags=${4:-}
scratch=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/tavelodts-install-XXXXXX")" && pwd -P)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(cd "$prefix" && ls -d lib*/TaveloDTS | head -n1)
for file in bin/dtsexport "$libdir/TaveloDTSEncoder.so" "$libdir/DTSExportHandler.so" include/DTSEncLib.h \
            "$(dirname "$libdir")/libDTSEncLib.a" "$(dirname "$libdir")/cmake/TaveloDTS/TaveloDTSConfig.cmake"; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

cmake -S "$consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
(cd "$scratch" && "$scratch/consumer/encode_block")

# The installed command loads the installed handler, which loads the effect beside it.
if ! (cd "$scratch" && LD_DEBUG=files "$prefix/bin/dtsexport" -o demo.dts 2>"$scratch/dtsexport.log"); then
  grep -v '^ *[0-9]*:' "$scratch/dtsexport.log"; exit 1
fi
[ -s "$scratch/demo.dts" ] || { echo "the installed dtsexport wrote no demo.dts"; exit 1; }
for plugin in DTSExportHandler TaveloDTSEncoder; do
  grep -q "file=$prefix/$libdir/$plugin.so " "$scratch/dtsexport.log" ||
    { echo "the installed dtsexport did not load $prefix/$libdir/$plugin.so"; exit 1; }
done
