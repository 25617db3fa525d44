# lab-drives: nvme-cmds
# The NVMe command wrappers on the real driver, on scratch namespaces of a controller in an NVM subsystem:
# the I/O commands, features, format, namespace attachment, rescan and reset that QEMU answers, and the
# NVMe status (or driver refusal) of the commands it does not implement.
. /lab/check.sh
need probe_nvmecmds

ctrl=/dev/nvme0 ns=/dev/nvme0n1

# cmd WHAT WANT NODE COMMAND...: one line of the probe's output is exactly WANT.
cmd() {
  what=$1 want=$2
  shift 2
  run probe_nvmecmds "$@"
  expect_re "$what" "^$want\$"
}

# wait_node PATH present|absent: up to 5 s for the kernel to add or remove a namespace node.
wait_node() {
  tries=50
  while [ $tries -gt 0 ]; do
    if [ "$2" = present ]; then [ -e "$1" ] && return 0; else [ -e "$1" ] || return 0; fi
    usleep 100000
    tries=$((tries - 1))
  done
  return 1
}

# --- read, write and compare through the user I/O record; 64 MiB of 512-byte blocks
cmd "block size from the namespace's format" "block-size=512" $ns block-size
cmd "write two blocks" "status=0" $ns write 8 1 0x5a
run probe_nvmecmds $ns read 8 1
expect_re "read them back" '^status=0$'
expect "as written" "fill=5a"
cmd "compare equal data" "status=0" $ns compare 8 1 0x5a
cmd "compare other data: Compare Failure" "status=0x0285" $ns compare 8 1 0x5b
cmd "read past the end: LBA Out of Range" "status=0x4080" $ns read 131071 1

# --- the same through the I/O pass-through, then flush, write zeroes and deallocate
cmd "pass-through write" "status=0" $ns io-write 1 16 0 0x33
run probe_nvmecmds $ns io-read 1 16 0
expect "pass-through read" "fill=33"
cmd "flush" "status=0" $ns flush 1
cmd "write zeroes over blocks 8-9" "status=0" $ns write-zeroes 1 8 1
run probe_nvmecmds $ns read 8 1
expect "they read as zeros" "fill=00"
cmd "dataset management deallocates" "status=0" $ns dsm 1 16 1

# --- features: number of queues, temperature threshold set and read back, not saveable, capabilities
run probe_nvmecmds $ctrl get-feature 0 7 0
expect_re "number of queues read" '^status=0$'
expect "64 queues each way" "result=0x003f003f"
cmd "temperature threshold set" "status=0" $ctrl set-feature 0 4 0x150 0
run probe_nvmecmds $ctrl get-feature 0 4 0
expect "temperature threshold read back" "result=0x00000150"
cmd "saving it: Feature Identifier Not Saveable" "status=0x410d" $ctrl set-feature 0 4 0x157 1
run probe_nvmecmds $ctrl get-feature 0 4 3
expect "select 3: changeable" "result=0x00000004"

# --- format erases the namespace
cmd "write block 0" "status=0" $ns write 0 0 0x77
cmd "format with user data erase" "status=0" $ctrl format 1 0 1
run probe_nvmecmds $ns read 0 0
expect "block 0 is erased" "fill=00"

# --- attach the detached namespace 2, use it, rescan, detach it again
check "namespace 2 starts detached" test ! -e /dev/nvme0n2
cmd "attach namespace 2" "status=0" $ctrl ns-attach 2
check "its node appears" wait_node /dev/nvme0n2 present
cmd "write on namespace 2" "status=0" /dev/nvme0n2 write 3 0 0x42
cmd "compare on namespace 2" "status=0" /dev/nvme0n2 compare 3 0 0x42
cmd "rescan" "status=0" $ctrl rescan
check "namespace 2 stays after a rescan" test -e /dev/nvme0n2
cmd "detach namespace 2" "status=0" $ctrl ns-detach 2
check "its node goes" wait_node /dev/nvme0n2 absent

# --- controller reset: only on the controller node; I/O works afterwards
run probe_nvmecmds $ns reset
expect "reset on a namespace node refused" "status=0x000f"
expect_err "with the handle message" "Error: requesting reset on non-controller handle"
resets=$(dmesg | grep -c 'resetting controller')
cmd "controller reset" "status=0" $ctrl reset
check "the driver reset the controller" test "$(dmesg | grep -c 'resetting controller')" -gt "$resets"
usleep 500000
check "the controller is live again" test "$(cat /sys/class/nvme/nvme0/state)" = live
cmd "I/O after the reset" "status=0" $ns compare 8 1 0x00

# --- what QEMU 7.2 does not implement: Invalid Command Opcode, or the driver's refusal
for command in write-unc:"$ns write-unc 1 0 0" fw-download:"$ctrl fw-download" fw-commit:"$ctrl fw-commit 1 1" \
  sec-send:"$ctrl sec-send" sec-recv:"$ctrl sec-recv" dir-send:"$ctrl dir-send" dir-recv:"$ctrl dir-recv" \
  sanitize:"$ctrl sanitize 2" ns-create:"$ctrl ns-create 1000" ns-delete:"$ctrl ns-delete 1" \
  resv-register:"$ns resv-register" resv-acquire:"$ns resv-acquire" resv-release:"$ns resv-release" \
  resv-report:"$ns resv-report"; do
  cmd "${command%%:*}: Invalid Command Opcode" "status=0x4001" ${command#*:}
done
cmd "properties of a PCIe controller: none readable" "status=-22" $ctrl properties
cmd "subsystem reset refused by the driver (ENOTTY)" "status=-1 errno=25" $ctrl subsys-reset
finish
