# lab-drives: standard
# The collector's SATA road on the real libata SAT layer: open and probe (IDENTIFY, then READ DMA),
# identity from IDENTIFY, SMART data and thresholds, the vendor groups of the two WWN disks, scans by
# serial (the drive list) and by path (the immediate capture), and a USB disk without SAT refused cleanly.
. /lab/check.sh
need zqTarnwick

run zqTarnwick -s
expect_status "the list ends with 0" 0
expect "the list heading" "List of SMART devices: "
number=0
for node in $(drives sata); do
  number=$((number + 1))
  expect_re "$node listed in probing order with its model" \
    "^0$number\. Path: +$node Model: $(drive model "$node")\$"
done
for usb in $(drives usb); do
  reject "$usb does not speak ATA and is not listed" "$usb Model"
done

for node in $(drives sata); do
  run zqTarnwick -r "$node"
  expect_status "$node report ends with 0" 0
  expect "$node model from IDENTIFY words 27-46" "Model: $(drive model "$node")"
  expect "$node serial from IDENTIFY words 10-19" "Serial: $(drive serial "$node")"
  reject "$node read without error" "[Error]"

  run zqTarnwick -m "$node"
  expect "$node SMART data and thresholds read" "SMART attributes "
  reject "$node SMART read without error" "[Error]"

  run zqTarnwick -i "$node"
  expect "$node decoded identify shows the model" "$(drive model "$node")"
  expect "$node decoded identify shows the firmware" "$(drive firmware "$node")"
done

# Vendor groups come from the WWN words: only group 2 has a detail SMART view.
for node in $(drives sata); do
  run zqTarnwick -sm "$node"
  expect_status "$node detail SMART ends with 0" 0
  case $(drive wwn "$node") in
    58CE38*) reject "$node is vendor group 2" "has not supported detail smart" ;;
    *) expect "$node is not vendor group 2" "[ERROR] This drive has not supported detail smart infomation yet" ;;
  esac
done

# The scan by path: one capture line per drive, in ascending path order.
: >/tmp/capture.log
paths=$(drives sata | tr '\n' ';')
run zqTarnwick -ln "${paths%;}" /tmp/capture.log
expect_status "the immediate capture ends with 0" 0
check "one capture line per SATA drive" test "$(grep -c '^logNow' /tmp/capture.log)" = "$(drives sata | wc -l)"
for node in $(drives sata); do
  check "$node serial in the capture" grep -q "$(drive serial "$node")" /tmp/capture.log
done

for usb in $(drives usb); do
  run zqTarnwick -m "$usb"
  expect_status "$usb: the command still ends with 0" 0
  expect_err "$usb cannot be opened as an ATA drive" "[Error] Cannot read device $usb"
  run zqTarnwick -ln "$usb" /tmp/capture.log
  expect_status "$usb: the immediate capture fails" 1
  expect_err "$usb capture reported unreadable" "[Error] Cannot read information from devices"
done

finish
