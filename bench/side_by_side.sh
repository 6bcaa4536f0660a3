#!/bin/sh
# Two builds side by side in one run: their results compared byte for byte, then their times and
# instruction counts on the example.
#   sh bench/side_by_side.sh BEFORE_BUILD AFTER_BUILD [ROUNDS [CPU]]
# 1. bench/compare_builds.sh: every file of the example runs, byte for byte.
# 2. Times: ROUNDS rounds (default 9), each running the before and then the after kivo_bench once,
#    pinned to CPU (default 7), so that a slow phase of a shared machine slows both alike; the
#    medians per build and their ratio.
# 3. Instructions (valgrind's callgrind, steady on a busy machine): INT of the first calculation
#    in process, and KIVO77 CHAMBER as a process, with what the run spends in INT, in MODL (the
#    header sections and the model file) and elsewhere (start-up, calculation blocks, calc files,
#    end of run).
set -eu
[ $# -ge 2 ] || { echo "usage: sh bench/side_by_side.sh BEFORE_BUILD AFTER_BUILD [ROUNDS [CPU]]" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "side_by_side: needs valgrind (apt-get install valgrind)" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
rounds=${3:-9}
cpu=${4:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/kivo-side-XXXXXX")
trap 'rm -rf "$work"' EXIT

sh "$here/compare_builds.sh" "$before" "$after"

filter='^(BM_PREPJ|BM_Calculation_InProcess|BM_Program_WholeProcess/real_time)$'
r=1
while [ "$r" -le "$rounds" ]; do
  for b in before after; do
    eval dir=\$$b
    taskset -c "$cpu" "$dir/bench/kivo_bench" --benchmark_filter="$filter" --benchmark_min_time=0.2 \
      --benchmark_color=false 2>/dev/null | awk -v b="$b" '/^BM_/ {print b, $1, $2, $3}' >>"$work/times"
  done
  r=$((r + 1))
done
echo
echo "times: median of $rounds rounds, in turns, pinned to CPU $cpu"
printf "  %-36s %12s %12s %9s\n" benchmark before after speed-up
awk '{ key = $2; v[$1, key, ++n[$1, key]] = $3; unit[key] = $4; names[key] = 1 }
  function median(b, k,   m, i, j, t, a) {
    m = n[b, k]; for (i = 1; i <= m; i++) a[i] = v[b, k, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2 }
  END { for (k in names) { mb = median("before", k); ma = median("after", k)
          printf "  %-36s %9.3f %-2s %9.3f %-2s %8.2fx\n", k, mb, unit[k], ma, unit[k], mb / ma } }' "$work/times" | sort

# count_int BUILD: instructions of INT, in process, for the example's first calculation.
count_int() {
  valgrind --tool=callgrind --toggle-collect='kivo::INT()' --callgrind-out-file="$work/int.$2" \
    "$1/bench/kivo_bench" --benchmark_filter='^BM_Calculation_InProcess$' --benchmark_min_time=0.01 \
    >/dev/null 2>&1
  callgrind_annotate "$work/int.$2" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(/,/, "", $1); print $1}'
}
# count_run BUILD: the whole run's instructions, and those under INT and MODL.
count_run() {
  mkdir -p "$work/$2/run" "$work/$2/models"
  cp "$here"/../examples/* "$work/$2/run/"
  cp "$1"/models/* "$work/$2/models/"
  (cd "$work/$2/run" && valgrind --tool=callgrind --callgrind-out-file="$work/run.$2" "$1/KIVO77" CHAMBER \
    </dev/null >/dev/null 2>&1)
  callgrind_annotate --inclusive=yes "$work/run.$2" 2>/dev/null | awk '
    /PROGRAM TOTALS/ {gsub(/,/, "", $1); total = $1}
    /kivo::INT\(\) \[/ {gsub(/,/, "", $1); integ = $1}
    /kivo::MODL\(\) \[/ {gsub(/,/, "", $1); modl = $1}
    END {print total, integ, modl}'
}
ib=$(count_int "$before" before)
ia=$(count_int "$after" after)
set -- $(count_run "$before" before) $(count_run "$after" after)
echo
echo "instructions (callgrind)"
awk -v ib="$ib" -v ia="$ia" -v tb="$1" -v nb="$2" -v mb="$3" -v ta="$4" -v na="$5" -v ma="$6" 'BEGIN {
  printf "  %-36s %12s %12s %9s\n", "", "before", "after", "ratio"
  printf "  %-36s %12d %12d %8.2fx\n", "INT, first calculation, in process", ib, ia, ib / ia
  printf "  %-36s %12d %12d %8.2fx\n", "KIVO77 CHAMBER, whole process", tb, ta, tb / ta
  printf "  %-36s %12d %12d %8.2fx\n", "  of it INT (both calculations)", nb, na, nb / na
  printf "  %-36s %12d %12d %8.2fx\n", "  of it MODL (both header sections)", mb, ma, mb / ma
  printf "  %-36s %12d %12d %8.2fx\n", "  the rest", tb - nb - mb, ta - na - ma, (tb - nb - mb) / (ta - na - ma) }'
