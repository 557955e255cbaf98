#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, then runs each target for a while over a scratch copy
# of its committed corpus, and prints how many inputs each one ran.
#   scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]
# Defaults: 60 seconds, every target. Targets are named as their corpus folders (set_chunk,
# midi_events, ...). The scratch corpora in build/fuzz/corpus keep what earlier runs found, so
# runs add up. An input that breaks a target is kept in build/fuzz/findings/TARGET/; the script
# then exits non-zero. To keep it as a regression seed, copy it into
# tests/fuzz/corpus/TARGET/ under a name that says what it found.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=${1:-60}
[[ "$seconds" =~ ^[0-9]+$ ]] || die "usage: $0 [seconds-per-target] [target...]"
shift || true

corpus_root="$TARVO_ROOT/tests/fuzz/corpus"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in "$corpus_root"/*/; do
        targets+=("$(basename "$dir")")
    done
fi
for target in "${targets[@]}"; do
    [ -d "$corpus_root/$target" ] || die "no fuzz target named $target"
done

command -v clang++ >/dev/null || die "clang++ is missing (scripts/setup.sh installs it)"
# Instrumentation for every library the targets link; the targets themselves add libFuzzer.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# The GCC builds hold the code to warnings as errors; a warning only clang gives must not stop
# the fuzzing, so -Wno-error comes last on every compile line (after the targets' -Werror).
configure_dir fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$sanitizers -fno-omit-frame-pointer" \
    "-DCMAKE_CXX_FLAGS=$sanitizers -fno-omit-frame-pointer" \
    "-DCMAKE_CXX_COMPILE_OBJECT=<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -Wno-error -o <OBJECT> -c <SOURCE>" \
    -DTARVO_FUZZ=ON -DTARVO_UNIT_TESTS=OFF
build_dir fuzz "${targets[@]/#/fuzz_}"

fuzz_dir="$TARVO_ROOT/build/fuzz"
failed=()
summary=()
for target in "${targets[@]}"; do
    scratch="$fuzz_dir/corpus/$target"
    findings="$fuzz_dir/findings/$target"
    log="$fuzz_dir/logs/$target.log"
    mkdir -p "$scratch" "$findings" "$(dirname "$log")"
    # The committed seeds go in fresh each run (earlier finds stay beside them).
    cp -p "$corpus_root/$target"/* "$scratch"/
    say "== fuzz $target for ${seconds}s"
    rc=0
    # The private home of each run is the target's own; libFuzzer prints its statistics on exit.
    "$fuzz_dir/tests/fuzz/fuzz_$target" "$scratch" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 ||
        rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    line="$target: ${runs:-0} inputs in ${seconds}s, corpus $(find "$scratch" -type f | wc -l) files"
    if [ "$rc" -ne 0 ]; then
        line="$line -- FAILED (see $log; input in $findings/)"
        failed+=("$target")
        grep -E 'fuzz invariant broken|ERROR: AddressSanitizer|runtime error|SUMMARY' "$log" |
            head -n 5 >&2 || true
    fi
    say "   $line"
    summary+=("$line")
done

say ""
say "== fuzz summary"
for line in "${summary[@]}"; do
    say "   $line"
done
[ ${#failed[@]} -eq 0 ]
