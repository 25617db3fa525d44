# lab-drives: standard
# The information commands on the real drivers: the drive list, the life report, the SMART tables and
# the decoded identify data show what the emulated drives hold (drives.txt, and QEMU's fixed SMART
# attributes); the USB disk, which refuses ATA PASS-THROUGH, is reported as unreadable.
. /lab/check.sh
need zqTarnwick

today=$(date +%m/%d/%Y)
usb=$(drives usb)

run zqTarnwick -s
expect_status "the list ends with 0" 0
expect "the heading comes first" "List of SMART devices: "
number=0
for node in $(drives sata) $(drives nvme); do
  number=$((number + 1))
  model=$(drive model "$node")
  [ "$(drive kind "$node")" = nvme ] && model=$(printf '%-39s' "$model")
  expect "$node is listed as $number with its model" "$(printf '%02d. Path: %16s Model: %s' "$number" "$node" "$model")"
done
check "nothing more is listed" test "$(printf '%s\n' "$OUT" | grep -c 'Path:')" = "$number"
reject "the USB disk without ATA pass-through is left out" "Path:         $usb "

for node in $(drives sata) $(drives nvme); do
  run zqTarnwick -r "$node"
  expect_status "$node report ends with 0" 0
  expect "$node report model" "Model: $(drive model "$node")"
  expect "$node report serial" "Serial: $(drive serial "$node")"
  # QEMU's drives have no life attribute and their NVMe logs show nothing used
  if [ "$(drive kind "$node")" = nvme ]; then
    expect "$node has all its life" "Life%: 100 %"
  else
    expect "$node has no life attribute" "Life%: 0 %"
  fi
  expect "$node retention at 85 C, no erase count" "185 F (85 C)    10 years from $today"
  check "$node report on standard output only" test -z "$ERR"
done

run zqTarnwick -r "$usb"
expect_status "an unreadable drive still ends with 0" 0
expect_err "the USB disk cannot be read" "[Error] Cannot read device $usb"

# QEMU's SATA SMART data: fixed values, the same on every disk.
node=$(drives sata | tail -n 1)
run zqTarnwick -m "$node"
expect "SMART table heading" "SMART attributes "
expect "raw read error rate, threshold 6" "  1            Raw_Read_Error_Rate          0          0   100   100         6 "
expect "start/stop count 100, threshold 20" "  4             Reserved_Attribute          0        100   100   100        20 "
expect "remapped sectors, threshold 36" "  5             Reserved_Attribute          0          0   100   100        36 "
expect "airflow temperature 69, raw 1F1F001Fh" "190             Reserved_Attribute          0  522125343    69    69        50 "

run zqTarnwick -m "$usb"
expect_err "no SMART table from the USB disk" "[Error] Cannot read device $usb"

# QEMU's controllers report 323 K and nothing used.
for node in $(drives nvme); do
  run zqTarnwick -m "$node"
  expect_re "$node composite temperature in Celsius" '^Temperature +:  50 C$'
  expect_re "$node nothing used" '^Percentage Used +:  0 %$'
  expect_re "$node no sensor beyond the composite" '^Temperature Sensor 0 +:  NC$'
done

for node in $(drives sata); do
  run zqTarnwick -i "$node"
  expect "$node decoded serial" "\"Word 10-19: Serial number\":\"$(drive serial "$node")\","
  expect "$node decoded firmware" "\"Word 23-26: Firmware revision\":\"$(drive firmware "$node")\","
  expect "$node decoded model" "\"Word 27-46: Model number\":\"$(drive model "$node")\","
  sectors=$(printf '%016X' $(($(drive mib "$node") * 2048)))
  expect "$node decoded capacity" "\"Word 100-103: Total Number of User Addressable Logical Sectors (QWord)\":\"${sectors}h\","
done

for node in $(drives nvme); do
  run zqTarnwick -i "$node"
  expect "$node decoded serial" "\"Serial Number\":\"$(drive serial "$node")\","
  expect "$node decoded model" "\"Model Number\":\"$(drive model "$node")\","
  expect "$node decoded firmware" "\"Firmware Revision\":\"$(drive firmware "$node")"
  expect "$node decoded vendor" "\"PCI Vendor ID\":\"1B36h\","
done

# The WWN of the second SATA disk puts it in vendor group 2, the only one with a detail view.
run zqTarnwick -sm /dev/sdb
expect "detail view of group 2" "\"Reallocated_Block_Count\":{"
run zqTarnwick -sm /dev/sdc
expect "no detail view for the plain disk" "[ERROR] This drive has not supported detail smart infomation yet"
finish
