#!/usr/bin/env bash
# The runner's own contract, one small guest script per case: exit statuses and the lines it prints for
# a failing, passing, skipped, silent, crashing and hanging guest (the self-test is the plain passing one).
set -uo pipefail
lab_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts=$(mktemp -d "${TMPDIR:-/tmp}/tw-lab-runner.XXXXXX")
trap 'rm -rf "$scripts"' EXIT

# name | runner options | guest script (\n for line breaks) | expected status | expected output text
cases=(
  # Every assertion once kept and once broken: a broken one that passed would change the count.
  "fails||. /lab/check.sh\nrun sh -c 'echo alpha; echo oops >&2; exit 3'\nexpect a alpha\nexpect b beta\nexpect_re c '^al.*a\$'\nexpect_re d '^lpha'\nreject e oops\nreject f alpha\nexpect_err g oops\nexpect_err h alpha\nexpect_status i 3\nexpect_status j 0\ncheck k true\ncheck l false\nfinish|1|6 passed, 6 failed"
  "arguments||. /lab/check.sh\nrun echo \"\$#:\$2\"\nexpect 'the arguments arrive' '2:a b'\nfinish|0|1 passed, 0 failed"
  "skipped||need no-such-program\nexit 0|77|skipped: skipped needs no-such-program, which is not built"
  "silent||exit 0|1|ended without its closing"
  "status||exit 42|42|"
  "unknown-set|--drives nosuchset|exit 0|126|drive set 'nosuchset' is not in drives.txt"
  "panics||echo c >/proc/sysrq-trigger\nsleep 60|125|the guest died before panics reported a status"
  "hangs|--timeout 5|sleep 600|124|hangs timed out after 5s"
)
passed=0 failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name options body want_status want_text <<<"$entry"
  printf '# lab-drives: none\n%b\n' "$body" >"$scripts/$name.sh"
  # shellcheck disable=SC2086
  started=$SECONDS
  output=$(bash "$lab_dir/run-vm.sh" --test $options "$scripts/$name.sh" a "a b" 2>&1)
  status=$?
  if [ "$status" = "$want_status" ] && [[ "$output" == *"$want_text"* ]]; then
    passed=$((passed + 1))
    echo "ok - $name (status $status, $((SECONDS - started)) s)"
  else
    failed=$((failed + 1))
    echo "FAIL - $name: status $status, expected $want_status with \"$want_text\""
    printf '%s\n' "$output" | sed 's/^/  | /'
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
