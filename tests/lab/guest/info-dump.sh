# lab-drives: standard
# The dump and NVMe log commands on the real drivers: full sectors and pages, their headings, the
# firmware slot log QEMU keeps, and the failures of the USB disk and of a vendor without a vendor log.
. /lab/check.sh
need zqTarnwick

# $OUT has lost the dump's closing empty line, as command substitution drops trailing line breaks.
lines() { printf '%s\n' "$OUT" | wc -l; }
usb=$(drives usb)

for node in $(drives sata); do
  run zqTarnwick -di "$node"
  expect_status "$node identify dump ends with 0" 0
  check "$node IDENTIFY is one heading and 16 lines of 32 bytes" test "$(lines)" = 17
  expect "$node heading" "Identify sector: "
  expect_re "$node last line at offset 1E0h" '^\[000001E0\] '
  run zqTarnwick -dm "$node"
  check "$node two SMART sectors of 16 lines" test "$(lines)" = 35
  expect "$node data sector heading" "SMART Data sector: "
  expect "$node threshold sector heading" "SMART Threshold sector: "
  # attribute 190 at slot 7: ID BEh, value and worst 45h, raw 1F 00 1F 1F
  expect "$node holds QEMU's airflow temperature" "BE 03 00 45 45 1F  00 1F 1F 00 00"
done

run zqTarnwick -di "$usb"
expect_err "no IDENTIFY from the USB disk" "[Error] Cannot read device $usb"
run zqTarnwick -dm "$usb"
expect_err "no SMART sectors from the USB disk" "[Error] Cannot read device $usb"

for node in $(drives nvme); do
  run zqTarnwick -di "$node"
  check "$node Identify Controller is 128 lines" test "$(lines)" = 129
  expect "$node heading without a blank" "Identify sector:"
  expect "$node page carries the serial" "$(drive serial "$node")"
  run zqTarnwick -dm "$node"
  check "$node SMART / Health page is 16 lines" test "$(lines)" = 17
  # 323 K = 0143h at bytes 1-2
  expect_re "$node composite temperature in the page" '^\[00000000\] 00 43 01 '
  run zqTarnwick -fs "$node"
  expect "$node slot log title" "Firmware Slot Infomation "
  expect_re "$node runs from slot 1" 'actively running firmware revision was loaded +:  1$'
  expect_re "$node slot 1 holds 1.0" '^Firmware Revision for Slot 1 +:  1\.0'
  run zqTarnwick -dfs "$node"
  expect "$node slot log dump" "Firmware Slot information:"
  expect_re "$node revision 1.0 at byte 8" '^\[00000000\] 01 00 00 00 00 00 00 00  31 2E 30 '
  run zqTarnwick -sv "$node"
  expect "$node PCI vendor 1B36h has no vendor log" "[ERROR]: Cannot read device $node"
done

run zqTarnwick -di /dev/nvme9n1
expect "a namespace that does not exist" "[Error] Cannot read device /dev/nvme9n1"
run zqTarnwick -fs "$(drives sata | head -n 1)"
expect "the slot log of a SATA disk" "[ERROR]: Cannot read device $(drives sata | head -n 1)"
finish
