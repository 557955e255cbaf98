#!/usr/bin/env bash
# Builds the Linux plug-in and copies tarvo64.so where VST 2 hosts look for it.
#   scripts/install.sh [FOLDER]     (default: ~/.vst)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

folder=${1:-$HOME/.vst}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)

bash "$TARVO_ROOT/scripts/setup.sh" --native
configure_native -DTARVO_VST_DIR="$folder"
build_dir native tarvo_plugin
cmake --install "$TARVO_ROOT/build/native" --strip
say "installed $folder/tarvo64.so"
