# lab-drives: nvme
# The collector's NVMe road on the real driver: namespaces of two controllers (the second with two
# namespaces) listed in node order, identity strings, SMART / Health fields, the firmware slot log, the
# Identify Controller page, and a vendor log that a controller of PCI vendor 1B36h does not get.
. /lab/check.sh
need zqTarnwick

# One immediate capture per namespace: identity, SMART / Health log and the NAND writes (0: QEMU's
# controllers get no vendor log) in one line each. QEMU's controllers report 323 K and nothing used.
for node in $(drives nvme); do
  : >/tmp/capture.log
  run zqTarnwick -ln "$node" /tmp/capture.log
  expect_status "$node captured" 0
  run cat /tmp/capture.log
  expect "$node line names serial and node" "logNow;$(drive serial "$node");"
  expect "$node line names node and model" ";$node;$(drive model "$node");$(drive firmware "$node")"
  expect "$node composite temperature" ";Temperature;50;"
  expect "$node percentage used" ";Percentage_Used;0;"
  expect "$node NAND writes without a vendor log" ";Reversed_1;0;"
done

run zqTarnwick -s
expect_status "the list ends with 0" 0
expect_re "nvme0n1 comes first" '^01\. Path: +/dev/nvme0n1 Model: QEMU NVMe Ctrl'
expect_re "then nvme1n1" '^02\. Path: +/dev/nvme1n1 Model: QEMU NVMe Ctrl'
expect_re "then the second namespace of nvme1" '^03\. Path: +/dev/nvme1n2 Model: QEMU NVMe Ctrl'
check "namespaces only, no controller nodes" test "$(printf '%s\n' "$OUT" | grep -c 'Path:')" = 3
reject "something was found" "No device found!"

for node in $(drives nvme); do
  run zqTarnwick -r "$node"
  expect "$node serial" "$(drive serial "$node")"
  expect "$node model" "$(drive model "$node")"
  reject "$node read without error" "[Error]"
done

run zqTarnwick -m /dev/nvme1n2
expect "SMART / Health log read" "Smart Data information"
expect_re "composite temperature in Celsius" '^Temperature +:  50 C$'
expect_re "nothing used" '^Percentage Used +:  0 %$'

run zqTarnwick -dfs /dev/nvme0n1
expect "firmware slot log read" "Firmware Slot information:"
expect "slot 1 holds 1.0" "1.0"

run zqTarnwick -di /dev/nvme1n1
expect "identify page dumped" "Identify sector:"
expect "the page carries the serial" "$(drive serial /dev/nvme1n1)"

run zqTarnwick -sv /dev/nvme0n1
expect_status "the vendor log command ends with 0" 0
expect "no vendor log for PCI vendor 1B36h" "[ERROR]: Cannot read device /dev/nvme0n1"
finish
