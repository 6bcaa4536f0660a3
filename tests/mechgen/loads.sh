#!/bin/sh
# Runs a program built from a test mechanism on an empty calculation in a fresh directory: the
# model loader must read its model file, accept it against the compiled counts, and the run end well.
# loads.sh PROGRAM MODELS_DIR
set -u
prog=$1
models=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The model files are copied in: a MOD= prefix holds only 40 characters, less than a deep build path.
cp "$models"/*.MOD . || exit 1
printf 'EMPTY CALCULATION\n.\n.INT\n' >RUN.INT
KIVO_TEST_CLOCK="01/02/2024 03:04:05" "$prog" RUN </dev/null >console.txt 2>errors.txt
rc=$?
status=0
[ "$rc" -eq 0 ] || { echo "exit code $rc"; cat console.txt errors.txt; status=1; }
tr -d '\r' <STATUS.TMP 2>/dev/null | head -1 | grep -qx 'INT OK' || { echo "STATUS.TMP is not INT OK"; status=1; }
# The model summary ends with the code length: the whole file was read and accepted.
tr -d '\r' <RUN.OUT | grep -q '^ CODE LENGTH = *[0-9]* STATEMENTS\.$' ||
    { echo "no model summary in the listing"; status=1; }
exit $status
