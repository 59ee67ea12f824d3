#!/usr/bin/env bash
# Renders the icon's PNG sizes from orbanta.svg (needs rsvg-convert from librsvg2-bin).
# Run after changing the drawing and commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" orbanta.svg --output "orbanta-$size.png"
done
