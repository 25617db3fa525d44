# lab-drives: standard
# dlmc on the real libata SAT layer: QEMU's SATA disk answers IDENTIFY with CK_COND as ABORTED COMMAND
# with status 58h, which is a success; it aborts DOWNLOAD MICROCODE (or does not offer it), which must
# never show as a done download. The USB disk refuses ATA PASS-THROUGH, so nothing is downloaded there.
. /lab/check.sh
need dlmc

node=$(drives sata | head -n 1)
dd if=/dev/zero of=/tmp/fw.bin bs=512 count=16 2>/dev/null

run dlmc -d "$node" -f /tmp/fw.bin
expect_status "dlmc ends with 0" 0
expect "shows the model" "Model Name : $(drive model "$node")"
expect "shows the serial" "Serial Num : $(drive serial "$node")"
expect "shows the firmware" "FW Version : $(drive firmware "$node")"
expect "shows the capacity in decimal gigabytes" "Capacity   : $(awk -v m="$(drive mib "$node")" 'BEGIN { printf "%f", m * 1048576 / 1e9 }') "
reject "the identity read raised no sense warning" "bad/missing sense data"
reject "never reports a download done" "Download Microcode done"
case $OUT in
  *"not supported by device"*)
    reject "sends no download to a disk without DOWNLOAD MICROCODE" "[os_linux][dlmc_mode"
    ;;
  *)
    expect_re "names the aborted command" '\[os_linux\]\[dlmc_mode_[37]\(\):#[0-9]+\] Err: '
    expect "reports the failed download" "Download Microcode fail !!"
    ;;
esac

for usb in $(drives usb); do
  run dlmc -d "$usb" -f /tmp/fw.bin
  expect_status "dlmc ends with 0 on $usb" 0
  expect_re "IDENTIFY fails on $usb" '\[os_linux\]\[get_devic_info\(\):#[0-9]+\] Err: '
  reject "nothing is downloaded to $usb" "Download Microcode"
  reject "no identity is shown for $usb" "Model Name"
done

finish
