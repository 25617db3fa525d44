#!/usr/bin/env bash
# The collector's main job on the emulated machine with the standard drive set.
#   main-job.sh [BUILD_DIR]   (default build/release, relative to the repository)
set -euo pipefail
lab_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$lab_dir/../.."
exec bash "$lab_dir/run-vm.sh" --drives standard --timeout 400 --bin "${1:-build/release}" "$lab_dir/vm/main-job.sh"
