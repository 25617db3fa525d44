#!/usr/bin/env bash
# Builds the programs and runs the collector's main job on the emulated machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec bash tests/lab/main-job.sh build/default
