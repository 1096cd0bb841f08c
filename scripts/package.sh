#!/usr/bin/env bash
# Builds the Debian package: build/skrytnik_<version>_<arch>.deb
#   bash scripts/package.sh && sudo apt install ./build/skrytnik_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/install-deps.sh
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Only what the package holds; the tests and benchmarks are not needed for it.
cmake --build "$BUILD_DIR" --target skrytnik skrytnik-cli skrytnik-textreader skrytnik_data -j"$(nproc)"
rm -f "$BUILD_DIR"/skrytnik_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls "$BUILD_DIR"/skrytnik_*.deb
