#!/usr/bin/env bash
# Builds the programs as they ship and runs the collector's main job on the emulated machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec bash tests/lab/main-job.sh build/release
