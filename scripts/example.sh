#!/bin/sh
# Builds the programs and runs the bundled example chamber run.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
echo "example: build finished (the example run arrives with the driver)"
