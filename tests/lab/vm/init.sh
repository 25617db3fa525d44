#!/bin/sh
# /init of the emulated machine (busybox ash): loads the drivers group by group, waits for each group's
# nodes, runs /lab/test.sh and reports its status on the console before powering off.
/bin/busybox --install -s /bin
export PATH=/lab/bin:/bin HOME=/tmp TZ=UTC
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

count_kind() { awk -F'|' -v k="$1" '$1 == k' /lab/drives | wc -l; }
sata=$(count_kind sata)
# A namespace made with detached=on has no node until it is attached.
nvme=$(awk -F'|' '$1 == "nvme" && $8 !~ /(^|,)ns\.detached=on(,|$)/' /lab/drives | wc -l)
usb=$(count_kind usb)

count_nodes() {
  set -- $1
  [ -e "$1" ] && echo $# || echo 0
}

# wait_for WHAT PATTERN COUNT: up to 30 s for COUNT paths matching PATTERN.
wait_for() {
  tries=300
  while [ "$(count_nodes "$2")" -lt "$3" ] && [ $tries -gt 0 ]; do
    usleep 100000
    tries=$((tries - 1))
  done
  if [ "$(count_nodes "$2")" -lt "$3" ]; then
    echo "lab: only $(count_nodes "$2") of $3 $1 appeared:" $2
  fi
}

# load_modules GROUP, shared with the guest scripts.
. /lab/check.sh

# The disk and NVMe drivers probe asynchronously, so the kernel's names would follow whichever probe
# finishes first. Automatic probing is off on both buses; each device is bound here, one at a time, in
# the order of its SCSI address (ATA port, then USB) or PCI address (QEMU's -device order).
bind_scsi_disks() {
  for address in $(ls /sys/bus/scsi/devices | grep -E '^[0-9]+:[0-9]+:[0-9]+:[0-9]+$' |
    sort -t: -n -k1,1 -k2,2 -k3,3 -k4,4); do
    device=/sys/bus/scsi/devices/$address
    [ "$(cat "$device/type")" = 0 ] && [ ! -e "$device/driver" ] || continue
    echo "$address" >/sys/bus/scsi/drivers/sd/bind || echo "lab: sd does not take $address"
  done
}
bind_nvme_controllers() {
  for device in /sys/bus/pci/devices/*; do
    [ "$(cat "$device/class")" = 0x010802 ] && [ ! -e "$device/driver" ] || continue
    echo "${device##*/}" >/sys/bus/pci/drivers/nvme/bind || echo "lab: nvme does not take ${device##*/}"
  done
}
scsi_devices='/sys/bus/scsi/devices/[0-9]*:[0-9]*:[0-9]*:[0-9]*'

load_modules scsi
echo 0 >/sys/bus/scsi/drivers_autoprobe
load_modules sata
wait_for "SATA disks" "$scsi_devices" "$sata"
bind_scsi_disks
wait_for "SATA nodes" '/dev/sd[a-z]' "$sata"
echo 0 >/sys/bus/pci/drivers_autoprobe
load_modules nvme
bind_nvme_controllers
echo 1 >/sys/bus/pci/drivers_autoprobe
wait_for "NVMe namespaces" '/dev/nvme[0-9]*n[0-9]*' "$nvme"
load_modules usb
wait_for "USB disks" "$scsi_devices" $((sata + usb))
bind_scsi_disks
wait_for "USB nodes" '/dev/sd[a-z]' $((sata + usb))

# The fabrics group (the NVMe over Fabrics host and target) is loaded by the guest scripts that use it.

cd /tmp
eval "set -- $(cat /lab/args)"
sh /lab/test.sh "$@"
status=$?
sync
echo "@@lab-status $status@@"
poweroff -f
