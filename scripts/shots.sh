#!/usr/bin/env bash
# Builds the program and saves pictures of its main windows in both languages for a person to read: the
# object card of each module, a folder of the object list, the catalogs page. Usage: scripts/shots.sh [folder]
# (default build/shots). The pictures are not compared with anything; the test suite does not take them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/shots}")
mkdir -p "$out"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target test_objects test_catalogs
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 VANTREL_SHOT_DIR="$out"
for t in "test_objects:*Pictures*" "test_catalogs:*Pictures*"; do
  bin=$(find build -type f -name "${t%%:*}" -perm -u+x | head -n1)
  "$bin" --gtest_also_run_disabled_tests --gtest_filter="${t#*:}"
done
echo "pictures in $out"
