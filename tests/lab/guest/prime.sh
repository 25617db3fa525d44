# lab-drives: standard
# The maker's drive features on disks that are not the maker's: QEMU's SMART data carries no marker and it
# aborts READ and WRITE BUFFER, so each command ends with its "not supported" or failure text and status 0,
# in seconds; an NVMe namespace, a USB disk without SAT and a missing node cannot be opened.
. /lab/check.sh
need zqTarnwick

for node in $(drives sata); do
  start=$(date +%s)
  for option in --get-sampling-rate-info --get-orlasc-prime-log; do
    run zqTarnwick "$option" "$node"
    expect_status "$option on $node ends with 0" 0
    expect_err "$option on $node is not supported" "[Error] $option is not supported on this SSD"
  done
  run zqTarnwick --set-sampling-rate 60 "$node"
  expect_status "--set-sampling-rate on $node ends with 0" 0
  expect_err "--set-sampling-rate on $node is not supported" "[Error] --set-sampling-rate is not supported on this SSD"
  run zqTarnwick --get-workload-stat "$node"
  expect_status "--get-workload-stat on $node ends with 0" 0
  expect "--get-workload-stat on $node starts reading" "Reading workload statistics ..."
  expect_err "the aborted protocol fails the read on $node" "[Error] Read workload statistics fail on device $node"
  check "no statistics file is left for $node" sh -c '! ls WS_Debug_* 2>/dev/null'
  check "no history file is left for $node" sh -c '! ls OrlascPrimeLog_* 2>/dev/null'
  check "the four commands on $node take seconds" test $(($(date +%s) - start)) -lt 20
done

for node in $(drives nvme | head -n 1) $(drives usb) /dev/sdz; do
  for option in --get-sampling-rate-info --get-orlasc-prime-log --get-workload-stat; do
    run zqTarnwick "$option" "$node"
    expect_status "$option on $node ends with 0" 0
    expect_err "$option cannot open $node" "[Error] Cannot open device $node"
  done
  run zqTarnwick --set-sampling-rate 60 "$node"
  expect_status "--set-sampling-rate on $node ends with 0" 0
  expect_err "--set-sampling-rate cannot open $node" "[Error] Cannot open device $node"
done

finish
