#!/usr/bin/env bash
# Installs everything the project builds and tests with, on Debian 12, and prepares what Debian
# does not ship: libpng cross-built for both Windows targets, and the wine prefixes.
# Idempotent: a second run checks, finds everything present and prints nothing.
# Runs as root with no standard input (CI) or through sudo.
#   scripts/setup.sh            everything: native, Windows cross builds, wine
#   scripts/setup.sh --native   only what the Linux build needs
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

NATIVE_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libbenchmark-dev libcairo2-dev
    libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev libx11-dev fonts-liberation
    xvfb xauth xdotool libxtst-dev
    # scripts/fuzz.sh: clang with its libFuzzer and sanitizer runtimes.
    clang libclang-rt-dev
    # scripts/release.sh and the package check: the Debian package's library dependencies
    # (dpkg-shlibdeps), the manual as HTML, spectrograms of the sound examples, and the editor
    # tour picture (docs/callouts.py).
    dpkg-dev python3-markdown sox libsox-fmt-base python3-pil
)
CROSS_PACKAGES=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64 mingw-w64-tools
    libz-mingw-w64-dev
)
WINE_PACKAGES=(wine wine64 wine32:i386)
# apt-get source and unpacking the source package.
SOURCE_TOOLS=(dpkg-dev xz-utils)

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "run as root (or install sudo)"
    SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

apt_updated=0
apt_update() {
    say "setup: apt-get update"
    quietly "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update || die "apt-get update failed"
    apt_updated=1
}
apt_update_once() {
    if [ "$apt_updated" -eq 0 ]; then
        apt_update
    fi
}

is_installed() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = "installed" ]
}

install_missing() {
    local missing=() p
    for p in "$@"; do
        is_installed "$p" || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    apt_update_once
    say "setup: installing ${missing[*]}"
    quietly "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold \
        "${missing[@]}" || die "apt-get install failed"
}

# 32-bit wine comes from the i386 side of the archive.
enable_i386() {
    if ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
        say "setup: enabling the i386 architecture"
        "${SUDO[@]}" dpkg --add-architecture i386
        apt_update
    fi
}

# A deb-src entry for the archive the binaries come from, so apt-get source finds libpng1.6.
has_deb_src() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && grep -Eq '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && grep -Eiq '^Types:.*deb-src' "$f" && return 0
    done
    return 1
}

add_deb_src() {
    has_deb_src && return 0
    local added=0
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # deb822: the same stanzas again as source entries (Enabled: no stanzas are dropped).
        awk '
            BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Enabled:[[:space:]]*no/ { next }
            /(^|\n)Types:[^\n]*deb([[:space:]]|$)/ {
                sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src")
                sub(/^\n/, "")
                print
            }' /etc/apt/sources.list.d/debian.sources >/tmp/tarvo-deb-src.sources
        if [ -s /tmp/tarvo-deb-src.sources ]; then
            "${SUDO[@]}" cp /tmp/tarvo-deb-src.sources /etc/apt/sources.list.d/tarvo-deb-src.sources
            added=1
        fi
        rm -f /tmp/tarvo-deb-src.sources
    fi
    if [ "$added" -eq 0 ] && [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' /etc/apt/sources.list \
            >/tmp/tarvo-deb-src.list
        if [ -s /tmp/tarvo-deb-src.list ]; then
            "${SUDO[@]}" cp /tmp/tarvo-deb-src.list /etc/apt/sources.list.d/tarvo-deb-src.list
            added=1
        fi
        rm -f /tmp/tarvo-deb-src.list
    fi
    [ "$added" -eq 1 ] || die "found no Debian archive entry to add a deb-src entry for"
    say "setup: added a deb-src entry for the Debian archive"
    apt_update
}

find_libpng_source() {
    local dir
    for dir in "$TARVO_ROOT"/build/deps/src/libpng1.6-*/; do
        if [ -f "$dir/CMakeLists.txt" ]; then
            printf '%s\n' "${dir%/}"
            return 0
        fi
    done
}

# The newest source version the archive serves in full: a mirror may list a security update
# whose files it does not carry.
fetch_libpng_source() {
    local into=$1 version
    for version in $(apt-cache showsrc libpng1.6 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V); do
        if (cd "$into" && apt-get source -q "libpng1.6=$version") >"$into/fetch.log" 2>&1; then
            rm -f "$into/fetch.log"
            return 0
        fi
        say "setup: libpng1.6 $version could not be fetched, trying an older version"
    done
    [ -f "$into/fetch.log" ] && tail -n 5 "$into/fetch.log" >&2
    return 1
}

# Debian ships no mingw build of libpng: build its own source package for each Windows target.
build_libpng() {
    local arch=$1 toolchain=$2
    local deps="$TARVO_ROOT/build/deps"
    local prefix="$deps/libpng-$arch"
    if [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/include/png.h" ]; then
        return 0
    fi
    local src
    src=$(find_libpng_source)
    if [ -z "$src" ]; then
        add_deb_src
        say "setup: fetching the libpng1.6 source package"
        mkdir -p "$deps/src"
        fetch_libpng_source "$deps/src" || {
            # The package lists may predate the deb-src entry.
            apt_update
            fetch_libpng_source "$deps/src"
        } || die "apt-get source libpng1.6 failed"
        src=$(find_libpng_source)
        [ -n "$src" ] || die "the libpng1.6 source package did not unpack"
    fi
    say "setup: building libpng for $arch"
    rm -rf "$deps/build-libpng-$arch"
    quietly cmake -S "$src" -B "$deps/build-libpng-$arch" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TARVO_ROOT/cmake/$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON -DZLIB_USE_STATIC_LIBS=ON ||
        die "configuring libpng for $arch failed"
    quietly cmake --build "$deps/build-libpng-$arch" -j "$TARVO_JOBS" ||
        die "building libpng for $arch failed"
    quietly cmake --install "$deps/build-libpng-$arch" || die "installing libpng for $arch failed"
    rm -rf "$deps/build-libpng-$arch"
}

case "${1:-}" in
--native)
    install_missing "${NATIVE_PACKAGES[@]}"
    exit 0
    ;;
"") ;;
*) die "usage: $0 [--native]" ;;
esac

install_missing "${NATIVE_PACKAGES[@]}" "${CROSS_PACKAGES[@]}" "${SOURCE_TOOLS[@]}"
enable_i386
install_missing "${WINE_PACKAGES[@]}"

build_libpng win64 mingw-w64-x86_64.cmake
build_libpng win32 mingw-w64-i686.cmake

"$TARVO_ROOT/scripts/wine-run.sh" win64 --init
"$TARVO_ROOT/scripts/wine-run.sh" win32 --init
