# The collector's main job, run in the guest: list the drives, show a SATA and an NVMe drive's identity and
# SMART data, record a few one-second cycles of both and print the log. Each step shows what it printed and
# its status; a step that fails or is not built yet does not stop the others.
. /lab/check.sh

if [ ! -x /lab/bin/zqTarnwick ]; then
  echo "zqTarnwick is not built; the machine's drives:"
  run sh -c 'ls /dev/sd[a-z] /dev/sg[0-9]* /dev/nvme[0-9]* 2>/dev/null'
  exit 0
fi

sata=$(drives sata | head -n 1)
nvme=$(drives nvme | head -n 1)
# A hung command must not hold the machine until the runner's time-out.
step() { run timeout 60 zqTarnwick "$@"; }

step -s
step -i "$sata"
step -i "$nvme"
step -m "$sata"
step -m "$nvme"
# Cycle 0.0003 h and total 0.0009 h: 1 s and 3 s after truncation to whole seconds.
step -lo "$sata;$nvme" 0.0003 0.0009 /tmp/main-job.log -tn LabMainJob
if [ -f /tmp/main-job.log ]; then
  echo "--- /tmp/main-job.log"
  cat /tmp/main-job.log
else
  echo "--- the recording wrote no log"
fi
exit 0
