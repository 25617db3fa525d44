# lab-drives: fabrics
# NVMe over Fabrics against the kernel's own target over TCP on the guest's loopback: an nvmet port on
# 127.0.0.1:4420 with two file-backed subsystems; discover (listing and raw save), connect, the
# controller's registers through property gets (and a set that writes CC back, one refused on VS),
# disconnect by NQN and by device, connect-all skipping the TCP entries it does not know; and the
# LightNVM control device, which this kernel does not have.
. /lab/check.sh
need probe_fabrics

load_modules fabrics
ip link set lo up 2>/dev/null || ifconfig lo 127.0.0.1 up
mount -t configfs none /sys/kernel/config
nvmet=/sys/kernel/config/nvmet
sub1=nqn.2026-01.lab.tw:sub1
sub2=nqn.2026-01.lab.tw:sub2
for sub in $sub1 $sub2; do
  dd if=/dev/zero of="/tmp/$sub.img" bs=1M count=0 seek=16 2>/dev/null
  mkdir "$nvmet/subsystems/$sub"
  echo 1 >"$nvmet/subsystems/$sub/attr_allow_any_host"
  mkdir "$nvmet/subsystems/$sub/namespaces/1"
  echo "/tmp/$sub.img" >"$nvmet/subsystems/$sub/namespaces/1/device_path"
  echo 1 >"$nvmet/subsystems/$sub/namespaces/1/buffered_io"
  echo 1 >"$nvmet/subsystems/$sub/namespaces/1/enable"
done
mkdir "$nvmet/ports/1"
echo tcp >"$nvmet/ports/1/addr_trtype"
echo ipv4 >"$nvmet/ports/1/addr_adrfam"
echo 127.0.0.1 >"$nvmet/ports/1/addr_traddr"
echo 4420 >"$nvmet/ports/1/addr_trsvcid"
for sub in $sub1 $sub2; do ln -s "$nvmet/subsystems/$sub" "$nvmet/ports/1/subsystems/$sub"; done
check "the target is configured" test -e "$nvmet/ports/1/subsystems/$sub2"

controllers() { ls /sys/class/nvme | tr '\n' ' '; }

# Discover: the listing names both subsystems; TCP (3) is not in the transport table.
run probe_fabrics discover -t tcp -a 127.0.0.1 -s 4420
expect "discover ends with 0" "result=0"
expect_re "the log has records" '^Discovery Log Number of Records [2-9], Generation counter [0-9]+$'
expect "first subsystem listed" "subnqn:  $sub1"
expect "second subsystem listed" "subnqn:  $sub2"
expect "an NVM subsystem entry" "subtype: nvme subsystem"
expect "TCP shows as unrecognized" "trtype:  unrecognized"
expect "address family" "adrfam:  ipv4"
expect "service id" "trsvcid: 4420"
expect "address" "traddr:  127.0.0.1"
records=$(printf '%s\n' "$OUT" | sed -n 's/^Discovery Log Number of Records \([0-9]*\),.*/\1/p')
check "the Discovery controller is deleted again" test "$(controllers)" = "nvme0 "

run probe_fabrics discover -t tcp -a 127.0.0.1 -s 4420 -r /tmp/disc.raw
expect "raw save ends with 0" "result=0"
expect "raw save says where" "Discovery log is saved to /tmp/disc.raw"
check "raw log is header and $records entries" test "$(wc -c </tmp/disc.raw)" = $((1024 + records * 1024))
check "raw log holds the first subsystem" grep -q "$sub1" /tmp/disc.raw
check "raw log is private" test "$(stat -c %a /tmp/disc.raw)" = 600

# Connect-all skips the TCP entries (the transport table knows rdma, fc and loop only).
run probe_fabrics connect-all -t tcp -a 127.0.0.1 -s 4420
expect "connect-all ends with 0" "result=0"
expect_err "TCP entries skipped" "skipping unsupported transport 3"
check "connect-all created no controller" test "$(controllers)" = "nvme0 "

# Connect, registers, disconnect by NQN.
run probe_fabrics connect -t tcp -a 127.0.0.1 -s 4420 -n $sub1
expect "connect ends with 0" "result=0"
check "controller nvme1 belongs to the first subsystem" test "$(cat /sys/class/nvme/nvme1/subsysnqn)" = $sub1
check "it speaks tcp" test "$(cat /sys/class/nvme/nvme1/transport)" = tcp

run probe_fabrics properties /dev/nvme1
expect "registers read" "result=0"
expect_re "CAP read in both halves" '^cap=0x[0-9a-f]{16}$'
expect_re "the target's version" '^vs=0x000(10300|10400|20000)$'
expect_re "controller enabled" '^cc=0x[0-9a-f]{7}[13579bdf]$'
expect_re "controller ready" '^csts=0x[0-9a-f]{7}[13579bdf]$'
expect "CC written back with its own value" "set cc=0"
expect_re "VS is read-only: a set is refused with an NVMe status" '^set vs=[1-9][0-9]*$'

run probe_fabrics disconnect -n $sub1
expect "disconnect by NQN" "NQN:$sub1 disconnected 1 controller(s)"
expect "disconnect ends with 0" "result=0"
check "no fabrics controller left" test "$(controllers)" = "nvme0 "

# Connect the second subsystem and disconnect it by device name.
run probe_fabrics connect --transport=tcp --traddr=127.0.0.1 --trsvcid=4420 --nqn=$sub2
expect "second connect ends with 0" "result=0"
dev=$(for c in /sys/class/nvme/nvme*; do [ "$(cat "$c/subsysnqn")" = $sub2 ] && echo "/dev/${c##*/}"; done)
check "a controller for the second subsystem" test -n "$dev"
run probe_fabrics disconnect -d "$dev"
expect "disconnect by device ends with 0" "result=0"
check "no fabrics controller left" test "$(controllers)" = "nvme0 "

run probe_fabrics disconnect -d /dev/nvme9
expect "a controller that is not there" "result=2"
expect_err "says so" "Failed to disconnect by device name: /dev/nvme9"

run probe_fabrics connect -t tcp -a 127.0.0.1 -s 4420
expect "connect without -n" "result=-22"
expect_err "asks for it" "need a -n argument"

# LightNVM: this kernel has no control device.
run probe_fabrics lightnvm
expect "no control device" "result=-1"
expect "says the interface is missing" "Failed to open LightNVM mgmt interface"
expect_err "with the system's reason" "/dev/lightnvm/control: No such file or directory"

finish
