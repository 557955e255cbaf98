#!/usr/bin/env bash
# The main job: builds the Linux plug-in (build/native/tarvo64.so) and shows it as a host sees it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$TARVO_ROOT"

# What the job does with the built plug-in. Swap this step to change the job.
main_step() {
    local plugin="$TARVO_ROOT/build/native/tarvo64.so"
    local info="$TARVO_ROOT/build/native/tools/tarvo-info"
    if [ -x "$info" ]; then
        "$info" "$plugin"
    else
        say "built $plugin (tarvo-info is not part of this tree yet)"
    fi
}

bash "$TARVO_ROOT/scripts/setup.sh" --native
configure_native
targets=(tarvo_plugin)
for tool in tarvo-info tarvo-render; do
    if has_target native "$tool"; then
        targets+=("$tool")
    fi
done
build_dir native "${targets[@]}"
main_step
