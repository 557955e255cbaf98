#!/usr/bin/env bash
# The main job: builds the Linux plug-in (build/native/tarvo64.so) and renders the demo song
# through it into build/demo/demo.wav.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TARVO_ROOT"

# The main job: the demo song played by the first factory program, as a host would play it.
main_step() {
    local plugin="$TARVO_ROOT/build/native/tarvo64.so"
    local out="$TARVO_ROOT/build/demo/demo.wav"
    mkdir -p "$(dirname "$out")"
    "$TARVO_ROOT/build/native/tools/tarvo-info" "$plugin" | sed -n 1,2p
    "$TARVO_ROOT/build/native/tarvo-render" --plugin "$plugin" --program 0 \
        "$TARVO_ROOT/resources/demo/demo.mid" "$out"
    say "The demo song is in $out"
}

bash "$TARVO_ROOT/scripts/setup.sh" --native
configure_native
build_dir native tarvo_plugin tarvo-info tarvo-render
main_step
