# lab-drives: nvme
# lab-files: /usr/share/hwdata/pci.ids
# Product names of the emulated NVMe controllers from the real PCI ID database and the guest's sysfs.
# QEMU's controller 1b36:0010 is listed under its vendor, but without a subsystem line of its own, so
# the name is "Unknown device"; the subsystem line of the vendor's next device is not taken for it.
. /lab/check.sh
need probe_productnames

check "the database is the real file" test -f /usr/share/hwdata/pci.ids -a ! -L /usr/share/hwdata/pci.ids
check "it lists QEMU's NVMe controller under its vendor" sh -c "grep -A 40 '^1b36  ' /usr/share/hwdata/pci.ids | grep -q '^	0010  QEMU NVM Express Controller$'"
for ctrl in /sys/class/nvme/nvme*; do
  check "$ctrl is 1b36:0010" test "$(cat "$ctrl/device/vendor"):$(cat "$ctrl/device/device")" = "0x1b36:0x0010"
  # The same pair as the subsystem line of the vendor's next device, 0100.
  check "$ctrl has subsystem 1af4:1100" \
    test "$(cat "$ctrl/device/subsystem_vendor"):$(cat "$ctrl/device/subsystem_device")" = "0x1af4:0x1100"
  check "$ctrl is of class 010802" test "$(cat "$ctrl/device/class")" = "0x010802"
done

run probe_productnames
expect_status "every controller is named" 0
expect "nvme0 from the database" "nvme0: Unknown device"
expect "nvme1 from the database" "nvme1: Unknown device"
check "two controllers" test "$(printf '%s\n' "$OUT" | grep -c '^nvme')" = 2

run probe_productnames /usr/share/hwdata/missing.ids
expect "without a database" "nvme0: Unknown Device"
reject "no lookup without a database" "Unknown device"
finish
