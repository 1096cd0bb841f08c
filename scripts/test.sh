#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
# Where Debian's package checker is installed, the package must pass it without errors
# or warnings.
if command -v lintian >/dev/null; then
  bash scripts/package.sh >/dev/null
  lintian --fail-on error,warning "${BUILD_DIR:-build}"/skrytnik_*.deb
fi
