#!/usr/bin/env bash
# Benchmarks of the sound engine. Prints figures; nothing here passes or fails on a time.
#   1. The engine at 44.1 kHz with 1, 8 and 64 sounding voices of a busy patch (both filters fed
#      and swept by an envelope, ring modulator and noise in the mix): cost per voice and sample,
#      real-time factor and share of one core; then at 64 voices each voice loop: the serial
#      reference and every kernel of the voice batch this processor runs.
#   2. Creation of the first instance in a fresh process (the process-wide tables included),
#      several processes, and of further instances.
#   3. The demo song and a dense song rendered by tarvo-render through our plug-in and through
#      amsynth's VST plug-in (a subtractive synth from Debian, installed here if missing): the
#      CPU time of each render and their ratio.
#   4. The component benchmarks: filters, wave table build, oscillators.
#   5. The editor: a full repaint of the panel, the redraw of one knob moved by automation, and
#      building a new instance's editor up to its first full paint.
# Builds build/perf (Release). The instances run with a temporary HOME: no user file is touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TARVO_ROOT"

REPETITIONS=${TARVO_BENCH_REPETITIONS:-5}
FIRST_INSTANCE_RUNS=${TARVO_BENCH_FIRST_RUNS:-5}

configure_dir perf -DCMAKE_BUILD_TYPE=Release
say "== build build/perf"
quietly ninja -C "$TARVO_ROOT/build/perf" -j "$TARVO_JOBS" tarvo_benchmarks tarvo_plugin tarvo-render ||
    die "building build/perf failed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME" "$HOME/.local/share"

bench="$TARVO_ROOT/build/perf/tests/tarvo_benchmarks"
render="$TARVO_ROOT/build/perf/tarvo-render"
plugin="$TARVO_ROOT/build/perf/tarvo64.so"

say ""
say "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- 1. engine ----------------------------------------------------------------------------------
say ""
say "== 1. Engine, 44.1 kHz, busy patch (median and best of $REPETITIONS runs, CPU time)"
"$bench" --benchmark_filter='^Engine' --benchmark_repetitions="$REPETITIONS" \
    --benchmark_format=json --benchmark_out="$work/engine.json" >/dev/null 2>"$work/engine.log" ||
    { cat "$work/engine.log" >&2; die "the engine benchmarks failed"; }
python3 - "$work/engine.json" <<'EOF'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration" or "error_occurred" in b and b["error_occurred"]:
        continue
    name = b["run_name"].split("/min_time")[0]
    runs.setdefault(name, []).append(b)
titles = {
    "EngineVoices/1": "1 voice", "EngineVoices/8": "8 voices", "EngineVoices/64": "64 voices",
    "EngineOneOfSixtyFour": "1 voice, 64 available",
    "EngineSerial/1": "1 voice, serial loop", "EngineSerial/8": "8 voices, serial loop",
    "EngineSerial/64": "64 voices, serial loop",
    "EngineKernels/0": "64 voices, portable kernel", "EngineKernels/1": "64 voices, SSE2 kernel",
    "EngineKernels/2": "64 voices, AVX2 kernel",
}
print(f"  {'':30} {'ns per voice-sample':>22} {'real-time factor':>18} {'% of a core':>12}")
print("  -- with the voice batch (the engine as shipped):")
for name, title in titles.items():
    if name == "EngineSerial/1":
        print("  -- the serial loop the batch reproduces, and each kernel of the batch:")
    if name not in runs:
        continue
    ns = [b["ns_per_voice_sample"] for b in runs[name]]
    rtf = [b["realtime_factor"] for b in runs[name]]
    core = [b["core_percent"] for b in runs[name]]
    print(f"  {title:30} {statistics.median(ns):9.1f} (best {min(ns):6.1f})"
          f" {statistics.median(rtf):9.1f} (best {max(rtf):5.1f})"
          f" {statistics.median(core):7.2f}")
EOF
say "  (64 sounding voices within 5 % of a core means a real-time factor of at least 20.)"

# ---- 2. creation --------------------------------------------------------------------------------
say ""
say "== 2. Instance creation (construction, sample rate, block size, reset)"
first=()
for ((i = 0; i < FIRST_INSTANCE_RUNS; ++i)); do
    "$bench" --benchmark_filter='^FirstInstance' --benchmark_format=json \
        --benchmark_out="$work/first.json" >/dev/null 2>&1 || die "the creation benchmark failed"
    first+=("$(python3 -c 'import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
print("%.1f %.1f" % (b["first_cpu_ms"], b["first_wall_ms"]))' "$work/first.json")")
done
printf '%s\n' "${first[@]}" | python3 -c '
import statistics, sys
rows = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
cpu = [r[0] for r in rows]; wall = [r[1] for r in rows]
print("  first instance of a process, %d processes: CPU %s ms; median %.1f ms CPU, %.1f ms wall"
      % (len(rows), " ".join("%.1f" % c for c in cpu), statistics.median(cpu),
         statistics.median(wall)))'
"$bench" --benchmark_filter='^FurtherInstance' --benchmark_repetitions="$REPETITIONS" \
    --benchmark_format=json --benchmark_out="$work/further.json" >/dev/null 2>&1 ||
    die "the creation benchmark failed"
python3 - "$work/further.json" <<'EOF'
import json, statistics, sys
cpu = [b["cpu_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
       if b.get("run_type") == "iteration"]
unit = json.load(open(sys.argv[1]))["benchmarks"][0]["time_unit"]
scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[unit]
print("  each further instance: median %.2f ms CPU (best %.2f ms)"
      % (statistics.median(cpu) * scale, min(cpu) * scale))
EOF
say "  (goals: first instance ready within 50 ms, each further one within 5 ms)"

# ---- 3. render against a peer -------------------------------------------------------------------
say ""
say "== 3. tarvo-render: our plug-in against amsynth's VST plug-in, same MIDI files"
if ! dpkg -s amsynth >/dev/null 2>&1; then
    say "   installing amsynth (apt-get)"
    quietly apt-get install -y amsynth ||
        { quietly apt-get update && quietly apt-get install -y amsynth; } ||
        die "cannot install amsynth"
fi
peer=$(dpkg -L amsynth | grep -E '/vst/.*\.so$|amsynth_vst\.so$' | head -n1 || true)
[[ -n "$peer" && -f "$peer" ]] || die "amsynth installs no VST plug-in that can be found"
say "   peer: $peer (its first preset; ours: factory program 0)"
python3 "$TARVO_ROOT/tests/bench/make_dense_song.py" "$work/dense.mid"

# cpu_seconds NAME PLUGIN SONG [OPTIONS...]: renders the song, prints what tarvo-render measured
# and the CPU time (user + system) of the whole run, and leaves those seconds in $seconds.
seconds=0
cpu_seconds() {
    local name=$1 lib=$2 song=$3
    shift 3
    /usr/bin/time -f '%U %S' -o "$work/time" \
        "$render" --plugin "$lib" "$@" "$song" "$work/out.wav" >"$work/render.log" 2>&1 ||
        { cat "$work/render.log" >&2; return 1; }
    seconds=$(awk '{ printf "%.3f", $1 + $2 }' "$work/time")
    local length speed
    length=$(sed -n 's/^[^:]*: \([0-9.]*\) s,.*/\1/p' "$work/render.log")
    speed=$(sed -n 's/.*real-time factor \([^ ]*\) .*/\1/p' "$work/render.log")
    printf '   %-8s %s s of audio, %s s CPU; real-time factor inside the plug-in %s\n' \
        "$name" "$length" "$seconds" "$speed"
}
for song in "$TARVO_ROOT/resources/demo/demo.mid" "$work/dense.mid"; do
    say "  $(basename "$song"):"
    cpu_seconds ours "$plugin" "$song" --program 0 || die "rendering with our plug-in failed"
    ours=$seconds
    cpu_seconds amsynth "$peer" "$song" || die "rendering with amsynth failed"
    awk -v a="$ours" -v b="$seconds" \
        'BEGIN { if (b > 0) printf "   CPU-time ratio ours / amsynth: %.2f\n", a / b }'
done

# ---- 4. components ------------------------------------------------------------------------------
say ""
say "== 4. Components: filters, wave tables, oscillators (as Google Benchmark prints them)"
"$bench" --benchmark_filter='-^(Engine|FirstInstance|FurtherInstance|Editor)' 2>/dev/null |
    sed -n '/^Benchmark/,$p' | sed 's/^/  /'

# ---- 5. editor ----------------------------------------------------------------------------------
say ""
say "== 5. Editor, headless (median and best of $REPETITIONS runs, CPU time)"
"$bench" --benchmark_filter='^Editor' --benchmark_repetitions="$REPETITIONS" \
    --benchmark_format=json --benchmark_out="$work/editor.json" >/dev/null 2>"$work/editor.log" ||
    { cat "$work/editor.log" >&2; die "the editor benchmarks failed"; }
python3 - "$work/editor.json" <<'EOF'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration" and not b.get("error_occurred"):
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        runs.setdefault(b["run_name"], []).append(b["cpu_time"] * scale)
rows = [("EditorFullRepaint", "full repaint, 1096 x 586", 4.0),
        ("EditorOneKnobRedraw", "one knob moved by automation", 0.2),
        ("EditorOpenNewInstance", "a new instance's editor, first paint", 20.0)]
for name, title, goal in rows:
    if name in runs:
        ms = runs[name]
        print(f"  {title:40} {statistics.median(ms):8.3f} ms (best {min(ms):.3f}; goal {goal} ms)")
EOF
