#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ g++-multilib libgtest-dev libgmock-dev libbenchmark-dev
      ffmpeg libdca-utils libsndfile1-dev libsamplerate0-dev python3 time
      pkg-config libcairo2-dev libfreetype-dev libx11-dev libxtst-dev
      fonts-liberation2 fonts-dejavu-core xvfb xfonts-base twm
      clang-14 libclang-rt-14-dev libexpat1-dev clang-format git strace acl attr libtsan2)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
