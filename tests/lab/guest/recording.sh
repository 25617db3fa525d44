# lab-drives: standard
# Recordings on the real drivers: a short one-second-cycle recording of a SATA disk and an NVMe namespace
# (session header, one line per drive and cycle in path order, the closing status), a configuration file
# with raw output, the immediate capture, a drive that cannot be opened ending the recording, and a log on a
# read-only file system or on a drive node ending it at once.
. /lab/check.sh
need zqTarnwick

sata=/dev/sdc
nvme=/dev/nvme0n1
log=/tmp/rec.txt

# 0.0003 h is one second; 0.00084 h three seconds: captures at 0, 1, 2 and 3 s (or later, when a
# capture takes longer than a cycle on the emulated machine). The end is three seconds after the
# program's first clock reading, which may lie a second before the first capture (the header's reads
# come in between) but not before the time taken here.
started=$(date +%s)
run zqTarnwick -lo "$sata;$nvme" 0.0003 0.00084 "$log" -tn "lab run"
expect_status "the recording ran its full time" 0
expect "the banner lists both drives in path order" "Drives list: $nvme $sata "
check "one header line" test "$(grep -c '^header;' "$log")" = 1
check "the header names the session" grep -qF '"testName":"lab run"' "$log"
check "the header types the namespace" grep -qF "\"port\":\"$nvme\",\"SN\":\"$(drive serial $nvme)\",\"type\":\"NVMe\"" "$log"
check "the header types the disk" grep -qF "\"port\":\"$sata\",\"SN\":\"$(drive serial $sata)\",\"type\":\"SATA\"" "$log"
lines=$(grep -c '^log;' "$log")
check "at least two cycles of two lines ($lines)" test "$lines" -ge 4
check "the lines alternate namespace, disk" \
  test "$(grep '^log;' "$log" | cut -d';' -f4 | uniq -c | awk '$1 != 1' | wc -l)" = 0
check "the first line is the namespace's" test "$(grep -m1 '^log;' "$log" | cut -d';' -f4)" = "$nvme"
check "the disk's lines carry its serial" test "$(grep "^log;[^;]*;[^;]*;$sata;" "$log" | cut -d';' -f2 | sort -u)" = "$(drive serial $sata)"
last=$(grep '^log;' "$log" | tail -n1 | cut -d';' -f3)
check "the last capture is at or after the end ($started .. $last)" test $((last - started)) -ge 3

cat >/tmp/raw.cfg <<CFG
CONFIG_MODE = MANUAL
CONFIG_FREQ = 0.0003
CONFIG_TIME = 0.0003
CONFIG_DEVPATH = /dev/sda;$sata
CONFIG_LOGFILE = /tmp/raw.txt
CONFIG_RAWOUTPUT = TRUE
CONFIG_VERBOSE = TRUE
CFG
run zqTarnwick -f /tmp/raw.cfg
expect_status "the raw recording ran its full time" 0
expect_re "a status line per cycle" '^\[Last Update\] [0-9-]+ [0-9:]+ \[Record\] 2    $'
check "raw blocks of both disks in each cycle" test "$(grep -cE '^[0-9]+;/dev/sd[ac];$' /tmp/raw.txt)" -ge 4
check "three sector dumps per block" test "$(grep -c '^\[00000000\] ' /tmp/raw.txt)" = $((3 * $(grep -cE '^[0-9]+;/dev/sd[ac];$' /tmp/raw.txt)))

: >/tmp/now.txt
run zqTarnwick -ln "$nvme;/dev/sda" /tmp/now.txt
expect_status "the immediate capture ends with 0" 0
expect "it reports success" "Success: Write log success"
check "one logNow line per drive, no header" test "$(grep -c '^logNow;' /tmp/now.txt)" = 2 -a "$(grep -c '^header;' /tmp/now.txt)" = 0

run zqTarnwick -ln /dev/sda /tmp/absent.txt
expect_status "a missing log ends the immediate capture with 0" 0
expect "it says so" "Error: Log file does not exist"
check "the log is not created" test ! -e /tmp/absent.txt

# The USB disk refuses ATA PASS-THROUGH, so the session header cannot be built.
run zqTarnwick -lo /dev/sdd 0.0003 0.0006 /tmp/usb.txt
expect_status "an unreadable drive ends the recording with 1" 1
expect "the header step names it" "[Error] Cannot read device /dev/sdd"

# A log on a read-only file system takes no session header: the recording ends at once with 1.
mkdir -p /tmp/ro && mount -t tmpfs -o ro tmpfs /tmp/ro
run zqTarnwick -lo "$sata" 0.0003 0.0006 /tmp/ro/log.txt
expect_status "a log that takes no header ends the recording with 1" 1
expect "it says so" "Error: Write log failed"
check "it says so once, no capture was tried" test "$(printf '%s\n' "$OUT" | grep -c 'Write log failed')" = 1
umount /tmp/ro

# A drive node is no log: the recording ends before the header is built, so no command reaches the
# recorded disk, and nothing is written through the node (its bsg and sg nodes are the disk's own).
disk_commands() { cat /sys/block/sda/device/iorequest_cnt; }
first_64k() { dd if=/dev/sda bs=64k count=1 iflag=direct 2>/dev/null | md5sum; }
disk_before=$(first_64k)
for node in /dev/sda /dev/sg0 "/dev/bsg/$(ls /sys/block/sda/device/bsg)" /dev/nvme0 /dev/ng0n1; do
  commands=$(disk_commands)
  run zqTarnwick -lo /dev/sda 0.0003 0.0006 "$node"
  expect_status "a drive node as the log ($node) ends the recording" 1
  expect "it says so" "Error: Write log failed"
  reject "no drive error is printed" "[Error]"
  check "no command reached the disk ($commands)" test "$(disk_commands)" = "$commands"
done
check "the disk's first 64 KiB read the same" test "$(first_64k)" = "$disk_before"
finish
