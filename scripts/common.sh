# Shared by the project's scripts; source it, do not run it.

TARVO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TARVO_ROOT
# Two cores on every machine the project runs on; more jobs only thrash.
TARVO_JOBS=${TARVO_JOBS:-2}
# Nested builds (the cross builds' native generator tools) run through cmake --build.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$TARVO_JOBS}
export WINEDEBUG=${WINEDEBUG:--all}

say() { printf '%s\n' "$*"; }
die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# Runs a command with its output kept in a log; shows the log only when the command fails.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# configure_dir NAME [CMAKE ARGS...]: configures build/NAME with Ninja. Run every time: on a
# configured directory it takes a second and applies the options given here.
configure_dir() {
    local name=$1
    shift
    local dir="$TARVO_ROOT/build/$name"
    say "== configure build/$name"
    quietly cmake -S "$TARVO_ROOT" -B "$dir" -G Ninja "$@" || die "configuring build/$name failed"
}

# build_dir NAME [TARGETS...]: builds build/NAME (all targets by default).
build_dir() {
    local name=$1
    shift
    say "== build build/$name"
    ninja -C "$TARVO_ROOT/build/$name" -j "$TARVO_JOBS" --quiet "$@" || die "building build/$name failed"
}

# The configurations of the project's build directories.
# The release build: the plug-in, the tools, the integration tests and benchmarks. The unit tests
# run in the debug build.
configure_native() {
    configure_dir native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_UNIT_TESTS=OFF "$@"
}
configure_debug() {
    configure_dir debug -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON "$@"
}
configure_tsan() {
    configure_dir tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_TSAN=ON "$@"
}
# The Windows builds carry only what runs under wine: the unit tests run natively.
configure_win64() {
    configure_dir win64 -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$TARVO_ROOT/cmake/mingw-w64-x86_64.cmake" -DTARVO_UNIT_TESTS=OFF "$@"
}
configure_win32() {
    configure_dir win32 -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$TARVO_ROOT/cmake/mingw-w64-i686.cmake" -DTARVO_UNIT_TESTS=OFF "$@"
}

# has_target NAME TARGET: whether build/NAME defines TARGET (some appear only once their sources
# exist).
has_target() {
    # grep reads the whole list: with -q it could stop early and fail ninja under pipefail.
    ninja -C "$TARVO_ROOT/build/$1" -t targets all 2>/dev/null | grep "^$2: " >/dev/null
}
