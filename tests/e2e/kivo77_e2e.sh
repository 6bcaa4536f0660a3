#!/bin/sh
# Runs one end-to-end case of KIVO77 in a fresh temporary directory: kivo77_e2e.sh PROGRAM CASE DATA.
# DATA holds the model file KIVO77.MOD that the program's mechanism was compiled with; every case
# starts with a copy of it in its directory.
set -u
prog=$1
case_name=$2
data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$data/KIVO77.MOD" . || exit 1

failures=0
fail() {
    echo "FAIL [$case_name]: $*"
    failures=$((failures + 1))
}

# Runs the program with the given arguments and no keyboard input; console text goes to out.txt
# with the carriage returns removed, so that each screen line is one line of the file.
run() {
    "$prog" "$@" </dev/null >raw.txt 2>err.txt
    rc=$?
    tr -d '\r' <raw.txt >out.txt
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "exit code $rc, expected $1"; }
expect_line() { grep -qxF -- "$1" out.txt || fail "no console line '$1'"; }
expect_no_text() { ! grep -qF -- "$1" out.txt || fail "unexpected console text '$1'"; }
expect_file_line() { tr -d '\r' <"$1" | grep -qxF -- "$2" || fail "$1 has no line '$2'"; }
expect_text() { grep -qF -- "$1" out.txt || fail "no console text '$1'"; }
expect_error_text() { grep -qF -- "$1" err.txt || fail "no error output '$1'"; }
# Replaces columns FIRST..LAST of line N of the model file by TEXT: set_model_field N FIRST LAST TEXT.
set_model_field() {
    awk -v n="$1" -v a="$2" -v b="$3" -v t="$4" 'NR == n { $0 = substr($0, 1, a - 1) t substr($0, b + 1) } { print }' \
        KIVO77.MOD >model.tmp && mv model.tmp KIVO77.MOD
}
expect_status() {
    [ -f STATUS.TMP ] || { fail "no STATUS.TMP"; return; }
    [ "$(cat STATUS.TMP)" = "$(printf '%s\r' "$1")" ] || fail "STATUS.TMP is '$(cat STATUS.TMP)', expected '$1'"
}
calcs_line() { printf ' INT %-9s:%4d CALCS.  INT, TOT TIMES =' "$1" "$2"; }
expect_calcs() {
    tr -d '\r' <"$1.OUT" | grep -qF -- "$(calcs_line "$1" "$2")" || fail "$1.OUT does not report $2 calcs"
}

case $case_name in
usage)
    run
    expect_rc 1
    expect_line "Use:  KIVO77 intfilename [prmfilename]"
    ;;
no_run_input)
    printf 'INT OK\r\n' >STATUS.TMP
    run RUNX
    expect_rc 1
    expect_line "File = RUNX.INT does not exist."
    [ ! -e RUNX.OUT ] || fail "a listing was created"
    [ ! -e STATUS.TMP ] || fail "an earlier run's STATUS.TMP survived a failed start"
    ;;
missing_prm_keeps_listing)
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    printf 'listing of the earlier run\n' >RUN.OUT
    printf 'INT OK\r\n' >STATUS.TMP
    run RUN OTHER
    expect_rc 2
    expect_line "File = OTHER.PRM does not exist."
    [ "$(cat RUN.OUT)" = "listing of the earlier run" ] || fail "the earlier listing was replaced"
    [ ! -e STATUS.TMP ] || fail "an earlier run's STATUS.TMP survived a failed start"
    ;;
modeling_prm_created)
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    [ -f MODELING.PRM ] && [ ! -s MODELING.PRM ] || fail "MODELING.PRM not created empty"
    ;;
long_run_name)
    printf 'HEADER\n.\n.INT\n' >ABCDEFGH.INT
    run ABCDEFGHIJ
    expect_rc 0
    [ -f ABCDEFGH.OUT ] || fail "no listing ABCDEFGH.OUT"
    [ ! -e ABCDEFGHIJ.OUT ] || fail "listing under the full name"
    expect_calcs ABCDEFGH 1
    ;;
walk_through_blocks)
    # Two header sections, the first with two blocks; the lines are ended CR LF.
    printf 'FIRST HEADER\r\nEPS=1E-4\r\n.\r\n! block 1\r\n.INT\r\nA 1.0\r\n.INT\r\n.END\r\nSECOND HEADER\r\n.\r\n.INT\r\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_calcs RUN 3
    expect_status "INT OK"
    expect_no_text "Calcs."
    expect_no_text "INPUT ERRORS"
    ;;
skip_and_end)
    printf 'HEADER\n.\n.INT\n@#SK\n.INT\n.INT\n@#END\n.INT\n@#END\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_calcs RUN 2
    expect_status "INT OK"
    ;;
echo_lines)
    printf 'HEADER\n.\n@#SH\n.INT\n@INC.INC\n@#NS\n.INT\n' >RUN.INT
    printf '! comment\n.INT\n' >INC.INC
    run RUN
    expect_rc 0
    expect_line "NEW RDCKC:  .INT"
    expect_line "NEW RDCKC:  @INC.INC"
    expect_line "---------- INPUT FROM FILE = INC.INC,  UNIT =  2 ----------"
    expect_line "NEW RDCKC:  ! comment"
    expect_line "           UNIT = 2 CLOSED."
    expect_line "NEW RDCKC:  @#NS"
    [ "$(grep -c 'RDCKC:  \.INT' out.txt)" -eq 2 ] || fail "lines after @#NS were echoed"
    expect_calcs RUN 3
    ;;
nesting_limit)
    # The run input is level 1, A.INC level 2, B.INC level 3: its "@" line is one too deep.
    printf 'HEADER\n.\n.INT\n@A.INC\n.INT\n' >RUN.INT
    printf '@B.INC\n.INT\n' >A.INC
    printf '@C.INC\n.INT\n' >B.INC
    printf '.INT\n' >C.INC
    run RUN
    expect_rc 0
    expect_line "INDIRECT NESTING OF MORE THAN 3 NOT ALLOWED"
    expect_line "INTMAIN:   1 INPUT ERRORS OCCURRED"
    expect_line "CALCULATION ABORTED"
    expect_calcs RUN 1
    expect_status "INT INPUT ERROR"
    ;;
include_open_failure)
    printf 'HEADER\n.\n.INT\n@LEVEL2.INC\n.INT\n' >RUN.INT
    printf '.INT\n@NOFILE.INC\n.INT\n' >LEVEL2.INC
    run RUN
    expect_rc 0
    expect_line "INBUF:  Error opening @file = NOFILE.INC"
    expect_line "INTMAIN:   1 INPUT ERRORS OCCURRED"
    expect_calcs RUN 2
    expect_status "INT INPUT ERROR"
    ;;
include_failure_with_errok)
    printf 'HEADER\nERROK\n.\n.INT\n@LEVEL2.INC\n' >RUN.INT
    printf '@NOFILE.INC\n.INT\n' >LEVEL2.INC
    run RUN
    expect_rc 0
    expect_line "INBUF:  Error opening @file = NOFILE.INC"
    expect_line "INTMAIN:   1 INPUT ERRORS OCCURRED"
    expect_status "INT INPUT ERROR"
    ;;
own_listing)
    # Each echoed line would be read back: the run must refuse the include, not grow forever.
    printf 'HEADER\n.\n.INT\n@RUN.OUT\n.INT\n' >RUN.INT
    rc=0
    timeout 20 "$prog" RUN </dev/null >raw.txt 2>err.txt || rc=$?
    tr -d '\r' <raw.txt >out.txt
    expect_rc 0
    expect_line "INBUF:  Error opening @file = RUN.OUT"
    expect_status "INT INPUT ERROR"
    expect_calcs RUN 1
    ;;
lone_at_in_batch)
    # No keyboard input: the block after the "@" would be dropped and the run end INT OK.
    printf 'HEADER\n.\n.INT\n@\nA 2.0\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_line 'INBUF:  End of keyboard input: the run input after "@" was not read.'
    expect_line "INTMAIN:   1 INPUT ERRORS OCCURRED"
    expect_status "INT INPUT ERROR"
    expect_calcs RUN 1
    ;;
end_inside_header)
    printf 'HEADER\n.\n.INT\n.END\n' >RUN.INT
    printf 'INT OK\r\n' >STATUS.TMP
    run RUN
    expect_rc 2
    [ ! -e STATUS.TMP ] || fail "an earlier run's STATUS.TMP survived an abnormal end"
    printf 'HEADER\nEPS=1\n' >RUN.INT
    rm -f STATUS.TMP
    run RUN
    expect_rc 2
    [ ! -e STATUS.TMP ] || fail "STATUS.TMP written after an end inside the header"
    ;;
summary_and_varyco)
    printf 'HEADER\nNOSHOWT\nWRITCO\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    grep -q '^INT RUN:   1 Calcs\.  T(int)= *[0-9.]*, T(tot)= *[0-9.]* min\.$' out.txt || fail "no run summary line"
    grep -q "$(printf '\r')INT RUN:" raw.txt || fail "the summary does not overprint the current line"
    expect_line "File = VARYCO.TMP written with v.coef values."
    [ -f VARYCO.TMP ] || fail "no VARYCO.TMP"
    ;;
optimisation_walk)
    # The section's ".END" hands over to INTOPT, which integrates the one run of the fit per pass.
    printf 'OPT TEST FIT\nFIT OF THE DECAY\n.\nK(R1) 0.01\n\nRUN1\nA\n2 0 0\n10 20\n0.9 0.8\n\nA 1.0\n*END\n.END\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_text " ITERATIONS IN OPTIMIZATION."
    tr -d '\r' <STATUS.TMP | head -n 1 | grep -q '^OPT OK   1 ' || fail "STATUS.TMP does not report one fitted parameter"
    expect_file_line RUN.LOG "FIT OF THE DECAY"
    expect_file_line RUN.LOG "Model used = KIVO77"
    ;;
named_log_appended)
    printf 'earlier fit\r\n' >FITS.LOG
    printf 'OPTLOG FITS.LOG\nSECOND FIT\n*kept comment\nplain comment\n*END\n.\nK(R1) 0.01\n\nRUN1\nA\n1 0 0\n10\n0.9\n\n*END\n.END\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_file_line FITS.LOG "earlier fit"
    expect_file_line FITS.LOG "SECOND FIT"
    expect_file_line FITS.LOG " --> kept comment"
    expect_file_line FITS.LOG "plain comment"
    expect_file_line OPTLOG.TMP "kept comment"
    expect_file_line RUN.OUT "           --> kept comment"
    [ ! -e RUN.LOG ] || fail "the run's own log was written"
    ;;
end_at_opt_header)
    printf 'OPT TEST FIT\n' >RUN.INT
    run RUN
    expect_rc 2
    [ ! -e RUN.LOG ] || fail "the run's own log was kept"
    ;;
model_file_missing)
    rm KIVO77.MOD
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_error_text "MODL: ERROR IN OPENING MODEL FILE."
    [ ! -e STATUS.TMP ] || fail "STATUS.TMP written after a fatal stop"
    ;;
model_directory)
    mkdir models
    mv KIVO77.MOD models/
    printf 'MOD=models/\n' >MODELING.PRM
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_status "INT OK"
    expect_file_line RUN.OUT " R1  )   1.000E-02                              A -> (LOST)"
    ;;
wrong_tag)
    set_model_field 1 1 8 "MV:3/88 "
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_error_text "WRONG MODEL FILE FORMAT"
    expect_file_line RUN.OUT " WRONG MODEL FILE FORMAT.  FORMAT = 'MV:3/88 ', SHOULD BE 'MV:4/89 '."
    ;;
truncated_model)
    head -n 8 KIVO77.MOD >model.tmp && mv model.tmp KIVO77.MOD
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 4
    expect_error_text "end of file"
    expect_error_text "File = KIVO77.MOD, channel 9"
    expect_error_text "LOADMOD MODL INTMAIN"
    ;;
limits_table)
    set_model_field 3 1 6 "   141"
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 2
    expect_line "MODEL EXCEEDS PROGRAM LIMITS.  SEE '.OUT' FILE."
    expect_file_line RUN.OUT " PROGRAM HALTED BECAUSE MODEL EXCEEDS MAXIMUM DIMENSIONS FOR THIS VERSION"
    expect_file_line RUN.OUT " TOTAL SPECIES:   141   140"
    [ ! -e STATUS.TMP ] || fail "STATUS.TMP written after the limits stop"
    ;;
too_many_photolysis_sets)
    set_model_field 3 55 60 "    25"
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_line "MODL:MAXPHK EXCEEDED. NPHOTK=     25"
    [ ! -s err.txt ] || fail "error output written"
    ;;
model_of_another_mechanism)
    # Reaction 1 declared the same as itself: the compiled statement uses its own fixed constant.
    set_model_field 9 1 5 "    1"
    set_model_field 10 1 5 "    0"
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_error_text "MODL: MODEL FILE DOES NOT MATCH THE COMPILED MECHANISM KIVO77: RTYPE(1) = 0, COMPILED 3."
    ;;
calc_list_file)
    printf 'HEADER\nLOGEXT=MYRUNS\n.\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    # The progress line of the calculation overprints the message's screen line.
    expect_text "File = MYRUNS.EXT created."
    [ "$(tr -d '\r' <MYRUNS.EXT | sed -n 2,3p | tr '\n' '|')" = ".|3  1|" ] || fail "MYRUNS.EXT lines 2-3"
    tr -d '\r' <MYRUNS.EXT | head -n 1 | grep -qx 'Created by INT: [0-9][0-9]/[0-9][0-9]/[0-9][0-9] ([0-9][0-9]:[0-9][0-9])' ||
        fail "MYRUNS.EXT first line"
    printf 'earlier list\r\n' >MYRUNS.EXT
    run RUN
    expect_rc 0
    expect_no_text "MYRUNS.EXT created."
    [ "$(cat MYRUNS.EXT)" = "$(printf 'earlier list\r')" ] || fail "an existing calc list file was changed"
    ;;
calc_list_file_not_created)
    # Under ERROK the bad LOGEXT= line must not leave a name that stops every stored calculation.
    printf 'HEADER\nERROK\nSAVE\nLOGEXT=NODIR/RUNS\n.\n.INT\n.INT\n' >RUN.INT
    run RUN
    expect_rc 0
    expect_line "Unrecognized option line: LOGEXT=NODIR/RUNS"
    expect_status "INT INPUT ERROR"
    [ -s CALC0001.CDT ] && [ -s CALC0002.CDT ] || fail "the calculations were not stored"
    ;;
max_option)
    printf '' >P2.PRM
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    # A MAX-only run switches the listing off; NOOUT's absence is not enough to keep it.
    run RUN P2 MAX A
    expect_rc 0
    [ ! -e RUN.OUT ] || fail "the listing of a MAX-only run was kept"
    [ "$(tr -d '\r' <STATUS.TMP | head -n 1)" = "INT OK  1" ] || fail "STATUS.TMP does not report one maximum"
    # An input error keeps the listing.
    printf 'HEADER\nBOGUS\n.\n.INT\n' >RUN.INT
    run RUN P2 MAX A
    expect_rc 0
    expect_file_line RUN.OUT "--- THIS CALC IS TO FIND MAX OF A ONLY ---"
    printf 'HEADER\n.\n.INT\n' >RUN.INT
    run RUN P2 MAX B
    expect_rc 0
    expect_line "NVALID MAX OPTION.  B IS NOT AN ACTIVE SPECIES"
    expect_file_line RUN.OUT "INVALID MAX OPTION.  B IS NOT AN ACTIVE SPECIES"
    expect_status "INT INPUT ERROR"
    run RUN P2 MIN A
    expect_rc 0
    expect_line "UNCRCOGNIZED OPTION = MIN             "
    expect_status "INT INPUT ERROR"
    ;;
*)
    fail "unknown case"
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "--- console:"
    cat out.txt
    echo "--- error output:"
    cat err.txt
    exit 1
fi
exit 0
