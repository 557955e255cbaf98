#!/usr/bin/env bash
# The release: builds the three plug-in libraries in release mode and writes into build/release/
#   tarvo_<version>_<arch>.deb     the Linux plug-in, tarvo-render and the manual (CPack)
#   tarvo-<version>-windows.zip    both Windows DLLs, the manual and a read-me
#   manual/                        the manual as HTML with its pictures
#   sounds/                        the demo song played by a few factory programs, each WAV with
#                                  its spectrogram (docs/images/sound-*.png are copies of some)
# The version is the CMake project version, which the build checks against the plug-in's own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TARVO_ROOT"

OUT="$TARVO_ROOT/build/release"
# Factory programs whose sound the examples show: one of each kind.
EXAMPLE_PROGRAMS=(0 2 12 18 25 47)

bash "$TARVO_ROOT/scripts/setup.sh"

configure_dir release-native -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF
build_dir release-native tarvo_plugin tarvo-render tarvo-info tarvo_manual
configure_dir release-win64 -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$TARVO_ROOT/cmake/mingw-w64-x86_64.cmake"
build_dir release-win64 tarvo_plugin
configure_dir release-win32 -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$TARVO_ROOT/cmake/mingw-w64-i686.cmake"
build_dir release-win32 tarvo_plugin

native="$TARVO_ROOT/build/release-native"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $native/CMakeCache.txt"

rm -rf "$OUT"
mkdir -p "$OUT"
# Instances read the user's configuration, whose startup bank would replace the factory
# programs: everything here runs in a home of its own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
in_fresh_home() { env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" "$@"; }

say "== what hosts see"
in_fresh_home "$native/tools/tarvo-info" "$native/tarvo64.so" | sed -n 1p

say "== Debian package"
quietly cpack --config "$native/CPackConfig.cmake" -B "$scratch/cpack" || die "cpack failed"
deb=$(find "$scratch/cpack" -maxdepth 1 -name "tarvo_${version}_*.deb")
[ -n "$deb" ] || die "cpack made no tarvo_${version}_*.deb"
mv "$deb" "$OUT/"
deb="$OUT/$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends | sed 's/^/   /'

say "== manual"
mkdir -p "$OUT/manual"
cp "$native/manual/manual.html" "$OUT/manual/"
cp -r "$TARVO_ROOT/docs/images" "$OUT/manual/"

say "== Windows archive"
zipname="tarvo-$version-windows"
stage="$scratch/$zipname"
mkdir -p "$stage"
x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/tarvo64.dll" \
    "$TARVO_ROOT/build/release-win64/tarvo64.dll"
i686-w64-mingw32-strip --strip-unneeded -o "$stage/tarvo.dll" \
    "$TARVO_ROOT/build/release-win32/tarvo.dll"
cp -r "$OUT/manual/manual.html" "$OUT/manual/images" "$stage/"
# Windows line ends, so Notepad shows the lines.
sed 's/$/\r/' >"$stage/README.txt" <<EOF
Tarvo $version - polyphonic synthesizer, VST 2 instrument for Windows
=====================================================================

Which file goes where
---------------------
tarvo64.dll   for 64-bit hosts (almost every current host). Copy it into the
              host's VST 2 plug-in folder, for example
              C:\\Program Files\\VSTPlugins  or  C:\\Program Files\\Steinberg\\VSTPlugins
              (or the folder set in the host's preferences).

tarvo.dll     for 32-bit hosts only. Copy it into the 32-bit host's plug-in
              folder, for example  C:\\Program Files (x86)\\VSTPlugins

Put only one of the two into a folder that a host scans. Both need nothing
else beside them. Then let the host scan for new plug-ins and insert "Tarvo"
by Haskow Music as an instrument on a MIDI track.

The manual
----------
Open manual.html in a web browser: installing, a tour of the editor, every
control and parameter, programs and banks, MIDI learn and microtuning.

Settings are kept in %LOCALAPPDATA%\\HaskowMusic\\tarvo.ini.
EOF
rm -f "$OUT/$zipname.zip"
(cd "$scratch" && cmake -E tar cf "$OUT/$zipname.zip" --format=zip "$zipname")
say "   $zipname.zip: $(cd "$scratch" && find "$zipname" -type f | sort | tr '\n' ' ')"

say "== sound examples"
mkdir -p "$OUT/sounds"
names=$(in_fresh_home "$native/tools/tarvo-info" "$native/tarvo64.so" |
    sed -n 's/^  program *\([0-9]*\)  \(.*\)$/\1\t\2/p')
for program in "${EXAMPLE_PROGRAMS[@]}"; do
    name=$(awk -F'\t' -v p="$program" '$1 == p { print $2 }' <<<"$names")
    [ -n "$name" ] || die "factory program $program has no name"
    file=$(printf '%02d-%s' "$program" "$(tr -cs 'A-Za-z0-9' '_' <<<"$name" | sed 's/_*$//')")
    in_fresh_home "$native/tarvo-render" --plugin "$native/tarvo64.so" --program "$program" \
        --format s16 "$TARVO_ROOT/resources/demo/demo.mid" "$OUT/sounds/$file.wav" |
        sed "s|^$OUT/||; s/^/   /"
    # Mono, up to 8 kHz where the character of a patch shows, small enough for the manual.
    sox "$OUT/sounds/$file.wav" -n remix - rate 16k spectrogram -x 480 -y 160 -z 90 \
        -t "$name" -c "Tarvo, demo song" -o "$OUT/sounds/$file.png" ||
        die "sox could not draw the spectrogram of $file.wav"
done

say ""
say "Release $version in build/release:"
(cd "$OUT" && find . -maxdepth 1 -type f -printf '   %f (%s bytes)\n' | sort)
say "   manual/manual.html, sounds/ (WAV and spectrogram of ${#EXAMPLE_PROGRAMS[@]} programs)"
