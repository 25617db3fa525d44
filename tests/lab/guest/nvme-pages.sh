# lab-drives: nvme
# The pages the NVMe text printers decode, read from a real controller by the probe: Identify Namespace,
# the namespace identification descriptors, the Get Features results, the Error Information and the
# Commands Supported and Effects logs, each with its completion status. The dump is what
# tests/data/nvme/lab/ keeps.
. /lab/check.sh
need probe_nvmepages

run probe_nvmepages /dev/nvme0 1
expect_status "the probe ends with 0" 0
expect_re "Identify Namespace read" '^page identify-ns nsid 1 status 0x0000 result 0x00000000 length 4096$'
expect_re "descriptor list read" '^page ns-descs nsid 1 status 0x0000 result 0x00000000 length 4096$'
expect_re "Commands Supported and Effects log read" '^page effects-log nsid 0 status 0x0000 .* length 4096$'
expect_re "Error Information log read" '^page error-log nsid 4294967295 status 0x0000 '
expect_re "Volatile Write Cache answered" '^page feature-06 nsid 0 status 0x0000 '
expect_re "Number of Queues answered" '^page feature-07 nsid 0 status 0x0000 '
check "every feature has its block" test "$(printf '%s\n' "$OUT" | grep -c '^page feature-')" = 19
check "every block is closed" test "$(printf '%s\n' "$OUT" | grep -c '^end$')" = 23
# Identify Namespace byte 0: NSZE, which QEMU never leaves zero, so the page's first row is row 0.
first_row=$(printf '%s\n' "$OUT" | sed -n '/^page identify-ns /{n;p;q}')
check "the namespace has a size" test "${first_row%% *}" = "0000:"
finish
