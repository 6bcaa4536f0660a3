#!/bin/sh
# Runs the examples with the programs of two builds and compares every file they leave, byte for
# byte: listings, calc data and text files, reaction-rate files, CSV files, logs, STATUS.TMP.
#   sh bench/compare_builds.sh BEFORE_BUILD AFTER_BUILD
# The runs: CHAMBER, OUTDOOR, RAMP and O3WALL of examples/; CHAMBER again with every listing table,
# the debug line of every step, a reaction-rate file and integrated rates (CHAMBRX), and as calc
# text files (CHAMBRA); the NOXHCHO program on its HCHO1 run. The shipped programs take the date
# and time from the clock, so the date-time stamps (MM/DD/YY (HH:MM)) are masked before comparing.
set -eu
[ $# -eq 2 ] || { echo "usage: sh bench/compare_builds.sh BEFORE_BUILD AFTER_BUILD" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kivo-compare-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# run_all BUILD DIR: every run of the comparison in DIR/run, the build's model files in DIR/models.
run_all() {
  mkdir -p "$2/run" "$2/models" "$2/noxhcho"
  cp "$src"/examples/* "$2/run/"
  cp "$1"/models/* "$2/models/"
  cd "$2/run"
  # The first header section's SAVE line decides what the first calculation stores.
  awk 'BEGIN{d=0} /^SAVE$/ && !d {print "SAVE RATE INTRATE"; print "WRITR"; print "WRITDY"; print "WRITCO";
       print "DEBUG"; d=1; next} {print}' CHAMBER.INT | sed 's/^LOGEXT=CHAMBER$/LOGEXT=CHAMBRX/' >CHAMBRX.INT
  awk 'BEGIN{d=0} /^SAVE$/ && !d {print "SAVE ASC"; d=1; next} {print}' CHAMBER.INT |
    sed 's/^LOGEXT=CHAMBER$/LOGEXT=CHAMBRA/' >CHAMBRA.INT
  for r in CHAMBER OUTDOOR RAMP O3WALL CHAMBRX CHAMBRA; do
    status=0
    "$1/KIVO77" "$r" </dev/null >"$r.console" 2>&1 || status=$?
    echo "exit $status" >>"$r.console"
    cp STATUS.TMP "$r.STATUS"
  done
  cd "$2/noxhcho"
  printf 'MOD=../models/\n' >MODELING.PRM
  cp "$src/mechanisms/NOXHCHO/HCHO1.INT" .
  status=0
  "$1/NOXHCHO" HCHO1 </dev/null >HCHO1.console 2>&1 || status=$?
  echo "exit $status" >>HCHO1.console
}

run_all "$before" "$work/before"
run_all "$after" "$work/after"

# The stamps, and the progress line's minutes since the calculation started, written as # digits.
mask() {
  find "$1" -type f -exec perl -0777 -pi -e \
    's{(\d\d/\d\d/\d\d {1,2}\(\d\d:\d\d\))}{$1 =~ tr/0-9/#/r}ge;
     s{(\(# {0,3}\d+\):)( *\d+\.\d\d)}{$1 . ($2 =~ tr/0-9/#/r)}ge' {} +
}
mask "$work/before"
mask "$work/after"

same=0
differ=0
for f in $(cd "$work/before" && find . -type f | sort); do
  case "$f" in ./models/*) continue ;; esac
  if cmp -s "$work/before/$f" "$work/after/$f"; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs: ${f#./}"
  fi
done
for f in $(cd "$work/after" && find . -type f | sort); do
  [ -e "$work/before/$f" ] || { differ=$((differ + 1)); echo "only after: ${f#./}"; }
done
echo "compare_builds: $same files identical, $differ differ"
[ "$differ" -eq 0 ]
