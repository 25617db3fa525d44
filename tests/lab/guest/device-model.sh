# lab-drives: standard
# The polymorphic device model once on the real kernel (neither program calls it): one ATA device per
# openable candidate node with its text form, identity and SMART read through SG_IO; USB and NVMe
# controller nodes refuse ATA PASS-THROUGH cleanly; the lookup by serial number; an NVMe device on each
# controller node. Reading commands only.
. /lab/check.sh
need probe_devicemodel

run probe_devicemodel list
expect_status "the list ends with 0" 0
expect "devices were found" "(found)"
for node in $(drives sata); do
  expect "$node has a device" "Name: $node"
  expect "$node identity read through SG_IO" "identify $node ok serial=[$(drive serial "$node")] model=[$(drive model "$node")] name=[$node]"
  expect "$node SMART data and thresholds read" "smart $node ok attributes="
done
check "every device is an ATA device of 128 sectors" \
  test "$(printf '%s\n' "$OUT" | grep -c '^CommandType: ATA$')" = "$(printf '%s\n' "$OUT" | grep -c '^MaxTransfer: 128$')"
check "no other command type" \
  test "$(printf '%s\n' "$OUT" | grep -c '^CommandType: ')" = "$(printf '%s\n' "$OUT" | grep -c '^CommandType: ATA$')"
for usb in $(drives usb); do
  expect "$usb is listed" "Name: $usb"
  expect "$usb refuses the ATA identify" "identify $usb failed"
  expect "$usb refuses the SMART read" "smart $usb failed"
done
expect "an NVMe controller node is listed as an ATA device" "Name: /dev/nvme0"
expect "and refuses the ATA identify" "identify /dev/nvme0 failed"

for node in $(drives sata); do
  run probe_devicemodel serial "$(drive serial "$node")"
  expect "$node found by its serial" "found $node"
done
run probe_devicemodel serial "NOSUCHSERIAL"
expect "an unknown serial finds nothing" "no device"

last=""
for node in $(drives nvme); do
  controller=${node%n*}
  [ "$controller" = "$last" ] && continue
  last=$controller
  run probe_devicemodel nvme "$controller"
  expect_status "$controller opened" 0
  expect "$controller is an NVMe device" "CommandType: NVME"
  expect "$controller transfers 256 sectors" "MaxTransfer: 256"
  expect "$controller Identify Controller" "identify $controller ok serial=[$(drive serial "$node")"
  expect "$controller record named after the node" "name=[$controller]"
  expect "$controller SMART / Health log, 323 K" "temperature=50"
done
finish
