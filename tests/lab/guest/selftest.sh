# lab-drives: standard
# The emulated machine itself: every drive of the set is there under its node with the identity drives.txt
# gives it, and a refused ATA PASS-THROUGH command gets the sense layout the programs will see.
. /lab/check.sh

echo "kernel $(uname -r)"

# The drive set as the guest saw it: one check per drive and field, against the table.
sysfs() { sed 's/[[:space:]]*$//' "/sys/block/${1#/dev/}/$2" 2>/dev/null; }
while IFS='|' read -r kind node model serial firmware wwn mib _; do
  [ -n "$node" ] || continue
  check "$node is a block device" test -b "$node"
  check "$node holds $mib MiB" test "$(sysfs "$node" size)" = $((mib * 2048))
  case $kind in
    sata)
      run labata identify "$node"
      expect "$node model" "model=$model"
      expect "$node serial" "serial=$serial"
      expect "$node firmware" "firmware=$firmware"
      [ "$wwn" = - ] && wwn=0000000000000000
      expect "$node world wide name" "wwn=$wwn"
      expect "$node sector count" "sectors=$((mib * 2048))"
      ;;
    nvme)
      controller=${node#/dev/}
      controller=${controller%n*}
      check "$node sits on controller $controller" test -e "/sys/class/nvme/$controller/${node#/dev/}"
      check "$node has namespace ID ${node##*n}" test "$(sysfs "$node" nsid)" = "${node##*n}"
      check "/dev/$controller is the controller's node" test -c "/dev/$controller"
      check "$node serial" test "$(sysfs "$node" device/serial)" = "$serial"
      check "$node model" test "$(sysfs "$node" device/model)" = "$model"
      check "$node firmware" test "$(sysfs "$node" device/firmware_rev)" = "$firmware"
      ;;
    usb)
      usb_device=$(readlink -f "/sys/block/${node#/dev/}/device")
      while [ "$usb_device" != / ] && [ ! -e "$usb_device/idVendor" ]; do usb_device=$(dirname "$usb_device"); done
      check "$node sits on a USB device" test -e "$usb_device/idVendor"
      check "$node USB serial" test "$(cat "$usb_device/serial" 2>/dev/null)" = "$serial"
      check "$node INQUIRY vendor" test "$(sysfs "$node" device/vendor)" = "${model%%/*}"
      check "$node INQUIRY product" test "$(sysfs "$node" device/model)" = "${model#*/}"
      check "$node INQUIRY revision" test "$(sysfs "$node" device/rev)" = "$firmware"
      ;;
  esac
done </lab/drives

# Nothing beyond the set: the SATA and USB disks in table order are sda, sdb, ...; each has the sg node of
# the same position; NVMe namespaces list as in the table.
run sh -c 'ls -d /dev/sd[a-z] 2>/dev/null'
scsi_disks=$(awk -F'|' '$1 == "sata" || $1 == "usb" { print $2 }' /lab/drives)
check "SCSI disk nodes are exactly the table's" test "$OUT" = "$scsi_disks"
run sh -c 'for sg in /sys/class/scsi_generic/sg*; do [ ! -e "$sg" ] || echo "/dev/${sg##*/} /dev/$(ls "$sg/device/block")"; done'
expected_sg=$(printf '%s\n' $scsi_disks | awk 'NF { print "/dev/sg" NR - 1, $0 }')
check "sg nodes follow the disks in order" test "$OUT" = "$expected_sg"
run sh -c 'ls -d /dev/nvme[0-9]*n[0-9]* 2>/dev/null'
check "NVMe namespace nodes are exactly the table's" test "$OUT" = "$(drives nvme)"

# A command that the drive refuses (SMART READ LOG A0h) returns CHECK CONDITION. On SATA the sense key is
# ABORTED COMMAND with ATA error 04h and status 41h: libata 6.1 puts them in fixed-format bytes 8-9, newer
# kernels in bytes 3-6 with the VALID bit. A USB bridge without SAT refuses the block itself.
for node in $(drives sata); do
  run labata refused "$node"
  expect "$node refusal is a CHECK CONDITION" "status=0x02"
  expect_re "$node sense key is ABORTED COMMAND" "sense=(70|f0) 00 0b "
  if expect_re "$node ATA registers" "sense=70 00 0b 00 00 00 00 .. 04 41|sense=f0 00 0b 04 41"; then
    case $OUT in
      *"sense=70 "*) echo "sense layout: fixed format 70h, ATA error and status in bytes 8-9" ;;
      *) echo "sense layout: fixed format F0h (VALID), ATA error and status in bytes 3-4" ;;
    esac
  fi
done
for node in $(drives usb); do
  run labata refused "$node"
  expect "$node refusal is a CHECK CONDITION" "status=0x02"
  expect_re "$node refuses the command block: ILLEGAL REQUEST, 20h/00h" "sense=70 00 05 00 00 00 00 .. 00 00 00 00 20 00"
done

finish
