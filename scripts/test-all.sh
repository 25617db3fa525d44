#!/usr/bin/env bash
# Builds everything and runs every test: unit tests under ASan+UBSan, each
# fuzz target for a short while, then all tests (unit and emulated machine)
# on the default build. Run from anywhere on a fresh Debian 12 machine as root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${TW_FUZZ_SECONDS:-15}

echo "== ASan + UBSan unit tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -L unit

echo "== fuzz targets (${fuzz_seconds}s each, ${jobs} at a time)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# One target: its own corpus folder plus the seeds kept in the repo. Every
# sanitizer report is fatal in this build; on a finding, the input is saved
# beside the log, the whole log is shown and the stage fails.
run_fuzz() {
  local target=$1 name seeds log
  name=$(basename "$target")
  seeds="tests/fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] || seeds=""
  log="build/fuzz/corpus/$name.log"
  mkdir -p "build/fuzz/corpus/$name"
  if "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="build/fuzz/corpus/$name-" "build/fuzz/corpus/$name" $seeds >"$log" 2>&1; then
    echo "-- $name: $(tail -n 1 "$log")"
  else
    echo "-- $name FAILED"
    cat "$log"
    return 1
  fi
}
export -f run_fuzz
export fuzz_seconds
ls build/fuzz/tests/fuzz/fuzz_* | xargs -P "$jobs" -n 1 bash -c 'run_fuzz "$0"'

echo "== the programs as they ship (release, static), which the emulated machine runs"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
cmake --install build/release --prefix build/release/installed >/dev/null
for program in zqTarnwick dlmc; do
  test -x "build/release/installed/sbin/$program"
  if readelf -l "build/release/installed/sbin/$program" | grep -q INTERP; then
    echo "$program is not static: it needs the dynamic loader" >&2
    exit 1
  fi
done

echo "== all tests, default build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
