#!/usr/bin/env bash
# The include-graph check on small trees: a clean one passes, and each way of reaching into another
# folder's internals (or a test into another test folder) fails it. Argument: the check script.
set -euo pipefail
check=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-includes-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A tree whose folders include only what they may.
make_tree() {
  rm -rf "$scratch/tree" && mkdir -p "$scratch/tree" && cd "$scratch/tree"
  mkdir -p effect/framework interfaces/qpx host/effecthost audiocodecs/DTSExport/source gui \
           encoder/{include,common,frontend,subband,tables}
  touch effect/framework/PluginEffect.h interfaces/qpx/QpxProtocol.h encoder/include/DTSEncLib.h \
        encoder/common/CMyMemory.h encoder/frontend/CDTSEncTimeDProc.h encoder/subband/CEncoder.h \
        encoder/tables/qmf_tables.h audiocodecs/DTSExport/source/qpxeffect.h
  printf '#include "QpxProtocol.h"\n' > host/effecthost/QpxEffectHost.cpp
  printf '#include "QpxProtocol.h"\n#include "DTSEncLib.h"\n' > audiocodecs/DTSExport/source/qpxeffect.cpp
  printf '#include "CEncoder.h"\n#include "CMyMemory.h"\n' > encoder/frontend/CDTSEncTimeDProc.cpp
  printf '#include "CMyMemory.h"\n#include "qmf_tables.h"\n#include "DTSEncLib.h"\n' > encoder/subband/CEncoder.cpp
  printf 'add_library(x INTERFACE)\n' > host/effecthost/CMakeLists.txt
  printf '#include "PluginEffect.h"\n#include "QpxProtocol.h"\n' > gui/Editor.cpp
  make_test_tree
}

# Tests that take their own files, their folders' support/ and tests/support/ (and below it), also by
# a path; one header of tests/host/windows has the name of one of tests/support.
make_test_tree() {
  mkdir -p tests/support/window tests/gui/{support,e2e} tests/effect/support tests/host/windows
  touch tests/support/TestEnv.h tests/support/window/XvfbDisplay.h tests/gui/support/GuiFixture.h \
        tests/gui/e2e/DemoSteps.h tests/effect/support/FakeHost.h tests/host/windows/HostSteps.h \
        tests/host/windows/TestEnv.h
  printf '#include "DemoSteps.h"\n#include "GuiFixture.h"\n#include "TestEnv.h"\n#include "XvfbDisplay.h"\n' \
    > tests/gui/e2e/Demo_test.cpp
  printf '#include "../../support/window/XvfbDisplay.h"\n' >> tests/gui/e2e/Demo_test.cpp
  printf '#include "TestEnv.h"\n#include "WindowSystem.h"\n' > tests/support/window/XvfbDisplay.h
  printf '#include "HostSteps.h"\n#include "XvfbDisplay.h"\n' > tests/host/windows/Host_test.cpp
}

make_tree
bash "$check" "$scratch/tree" >/dev/null || { echo "a clean tree fails the check"; exit 1; }

failures=0
# Each case: a file and the line appended to it, which the check must refuse.
while IFS='|' read -r file line; do
  make_tree
  printf '%s\n' "$line" >> "$file"
  if bash "$check" "$scratch/tree" >/dev/null; then
    echo "not refused: $file: $line"
    failures=1
  fi
done <<'CASES'
host/effecthost/QpxEffectHost.cpp|#include "PluginEffect.h"
audiocodecs/DTSExport/source/qpxeffect.cpp|  #  include "../../../effect/framework/PluginEffect.h"
host/effecthost/CMakeLists.txt|target_include_directories(x INTERFACE ${PROJECT_SOURCE_DIR}/effect)
audiocodecs/DTSExport/source/qpxeffect.cpp|#include "CEncoder.h"
encoder/subband/CEncoder.cpp|#include "CDTSEncTimeDProc.h"
encoder/common/CMyMemory.h|#include "CEncoder.h"
encoder/tables/qmf_tables.h|#include "CDTSEncTimeDProc.h"
gui/Editor.cpp|#include "DTSEncLib.h"
gui/Editor.cpp|#include "qpxeffect.h"
tests/host/windows/Host_test.cpp|#include "DemoSteps.h"
tests/gui/e2e/Demo_test.cpp|#include "../../host/windows/HostSteps.h"
tests/gui/e2e/Demo_test.cpp|#include "../../host/windows/TestEnv.h"
tests/gui/support/GuiFixture.h|#include "FakeHost.h"
tests/support/window/XvfbDisplay.h|#include "GuiFixture.h"
CASES
exit $failures
