#!/usr/bin/env bash
# Builds every configuration and runs the test suite:
#   build/debug   all native tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   build/tsan    the stress tests under ThreadSanitizer
#   build/win64   the integration tests against tarvo64.dll under wine
#   build/win32   the integration tests against tarvo.dll under 32-bit wine
#   build/native  the release plug-in and tools (built, checked by the debug run's tests)
# Keeps going after a failure so one run shows everything; exits non-zero if anything failed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TARVO_ROOT"

run_start=$(date +%s)
failures=()
passed_total=0
failed_total=0
summaries=()

elapsed() {
    local s=$(($(date +%s) - $1))
    printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# step NAME COMMAND...: runs one step, records a failure instead of stopping.
step() {
    local name=$1 start
    shift
    start=$(date +%s)
    if "$@"; then
        say "-- $name: done in $(elapsed "$start")"
    else
        say "-- $name: FAILED after $(elapsed "$start")"
        failures+=("$name")
        return 1
    fi
}

# Builds run in subshells: a failed one ends only itself.
build_debug() { (configure_debug && build_dir debug); }
build_native() { (configure_native && build_dir native); }
build_tsan() {
    (
        configure_tsan
        if has_target tsan tarvo_stress_tests; then
            build_dir tsan tarvo_stress_tests
        else
            say "   (no stress tests yet)"
        fi
    )
}
# The Windows builds are configured without the unit tests: they hold what runs under wine.
build_win64() { (configure_win64 && build_dir win64); }
build_win32() { (configure_win32 && build_dir win32); }

# run_ctest NAME [CTEST ARGS...]: runs ctest in build/NAME and adds its counts to the totals.
run_ctest() {
    local name=$1
    shift
    local log="$TARVO_ROOT/build/$name/ctest.log"
    local rc=0
    say "== ctest build/$name $*"
    ctest --test-dir "$TARVO_ROOT/build/$name" --output-on-failure --no-tests=error \
        --timeout 900 -j "$TARVO_JOBS" "$@" >"$log" 2>&1 || rc=$?
    # What failed (sanitizer reports can be long: the first lines here, all of it in the log),
    # then ctest's own summary.
    if [ "$rc" -ne 0 ]; then
        local details
        details=$(grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +|^ +Start +[0-9]+: ' \
            "$log" | sed '/tests passed, /,$d' || true)
        head -n 400 <<<"$details"
        local lines
        lines=$(wc -l <<<"$details")
        if [ "$lines" -gt 400 ]; then
            say "... $((lines - 400)) more lines in build/$name/ctest.log"
        fi
    fi
    sed -n '/tests passed, /,$p' "$log"
    local line total failed
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
        failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
        total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
        passed_total=$((passed_total + total - failed))
        failed_total=$((failed_total + failed))
        summaries+=("build/$name: $line")
    else
        summaries+=("build/$name: no test summary (see build/$name/ctest.log)")
    fi
    return "$rc"
}

# Windows that tests open need a display; console programs, wine's included, do not care.
xvfb_pid=
start_xvfb() {
    local fifo display
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 30 display <"$fifo" || display=
    rm -f "$fifo"
    if [ -z "$display" ]; then
        say "warning: Xvfb did not start; tests that open windows will fail"
        return 0
    fi
    export DISPLAY=":$display"
}
cleanup() {
    local arch
    for arch in win64 win32; do
        if [ -d "$TARVO_ROOT/build/wine/$arch" ]; then
            WINEPREFIX="$TARVO_ROOT/build/wine/$arch" wineserver -k >/dev/null 2>&1 || true
        fi
    done
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

step setup bash "$TARVO_ROOT/scripts/setup.sh" || exit 1

built=()
for dir in debug native tsan win64 win32; do
    if step "build $dir" "build_$dir"; then
        built+=("$dir")
    fi
done

start_xvfb
for dir in "${built[@]}"; do
    case "$dir" in
    debug) step "test debug" run_ctest debug || true ;;
    tsan)
        if has_target tsan tarvo_stress_tests; then
            step "test tsan" run_ctest tsan -L stress || true
        fi
        ;;
    win64 | win32) step "test $dir" run_ctest "$dir" -L 'wine|exports' || true ;;
    esac
done

say ""
say "== summary (total $(elapsed "$run_start"))"
for line in "${summaries[@]}"; do
    say "   $line"
done
if [ ${#failures[@]} -ne 0 ]; then
    say "   failed steps: ${failures[*]}"
fi
say "tests: $passed_total passed, $failed_total failed"
[ ${#failures[@]} -eq 0 ]
