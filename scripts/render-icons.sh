#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert from librsvg2-bin).
# The PNG files are kept in the repository, so a normal build does not need this.
set -euo pipefail
cd "$(dirname "$0")/.."
src=resources/icons/app/pl.varnhold.Skrytnik.svg
for size in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" "$src" -o "resources/icons/app/pl.varnhold.Skrytnik-$size.png"
done
