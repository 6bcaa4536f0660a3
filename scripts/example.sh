#!/bin/sh
# Builds the programs and runs the bundled example chamber run.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
# Until the example run lands: a smoke run of the program, which must answer with its usage line.
status=0
./build/KIVO77 || status=$?
echo
if [ "$status" -ne 1 ]; then
  echo "example: KIVO77 smoke run failed (exit code $status)" >&2
  exit 1
fi
echo "example: KIVO77 built and started"
