#!/usr/bin/env bash
# Builds the project and runs its main job: dtsexport exports the built-in 5.1 demo signal to a DTS
# wave file through the export handler and the DTS effect, and ffmpeg and dcadec decode the result.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$(nproc)"
out="$top/build/demo"
mkdir -p "$out"
cd "$out"  # the encoder library writes its report DTSEncLib.log here
"$top/build/host/dtsexport/dtsexport" -o demo.dts
echo "ffmpeg:"
ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,channel_layout,bit_rate -of compact=p=0 demo.dts
ffmpeg -v error -i demo.dts -f null -
tail -c +45 demo.dts > demo-stream.dts  # the stream without its 44-byte WAVE header
echo "dcadec:"
# dcadec says "skip" for the zero padding of every frame; only its other lines are shown.
dcadec -o wav6 demo-stream.dts 2>&1 >/dev/null | grep -v -e '^libdca' -e 'a52dec' -e '^skip$' -e 'high frequencies VQ' || true
echo "main job done: ${out#"$top"/}/demo.dts"
