#!/usr/bin/env bash
# Boots the emulated machine with a drive set, runs a guest script as its init's payload and exits with the
# guest script's status. See README.md beside this file.
#
#   run-vm.sh [--drives SET] [--bin BUILD_DIR] [--probes BUILD_DIR] [--timeout SECONDS] [--work DIR] [--keep]
#             [--test] SCRIPT [ARGS...]
#
# Exit statuses: the guest script's own (0-123; 77 = skipped), 124 time-out, 125 the guest died without
# reporting a status (panic, crash of init), 126 the machine could not be set up (QEMU included).
set -euo pipefail

readonly kTimeout=124 kDied=125 kSetup=126 kSkip=77
trap 'echo "run-vm: setting up the machine failed (line $LINENO)" >&2; exit $kSetup' ERR
lab_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$lab_dir/../.." && pwd)

drive_set="" build_dir="" probe_dir="" timeout_s=${TW_LAB_TIMEOUT:-150} work="" keep=0 test_mode=0
while (($#)); do
  case $1 in
    --drives) drive_set=$2; shift 2 ;;
    --bin) build_dir=$2; shift 2 ;;
    --probes) probe_dir=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --test) test_mode=1; shift ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    -*) echo "run-vm: unknown option $1" >&2; exit $kSetup ;;
    *) break ;;
  esac
done
(($#)) || { echo "run-vm: no guest script given" >&2; exit $kSetup; }
script=$1
shift
[ -f "$script" ] || { echo "run-vm: no such guest script: $script" >&2; exit $kSetup; }
name=$(basename "$script" .sh)

# The drive set is named by the script's "# lab-drives: SET" line unless given here.
if [ -z "$drive_set" ]; then
  drive_set=$(sed -n 's/^# lab-drives:[[:space:]]*\([A-Za-z0-9_-]*\).*/\1/p' "$script" | head -n 1)
  drive_set=${drive_set:-standard}
fi

# The programs under test; a script's "need NAME" lines skip it before booting when NAME is missing.
# Guest probes built from the project's libraries (tests/lab/probes) ship beside the programs; they come
# from the --probes build, by default the --bin one.
declare -A programs=()
probe_dir=${probe_dir:-$build_dir}
candidates=()
[ -z "$build_dir" ] || candidates+=("$build_dir/src/zqTarnwick" "$build_dir/dlmc/dlmc")
[ -z "$probe_dir" ] || candidates+=("$probe_dir"/tests/lab/probes/probe_*)
for candidate in "${candidates[@]}"; do
  [ -f "$candidate" ] && [ -x "$candidate" ] && programs[$(basename "$candidate")]=$candidate
done
for needed in $(sed -n 's/^[[:space:]]*need[[:space:]]\{1,\}\([A-Za-z0-9_.-]*\).*/\1/p' "$script"); do
  if [ "$needed" != labata ] && [ -z "${programs[$needed]:-}" ]; then
    echo "skipped: $name needs $needed, which is not built${build_dir:+ in $build_dir}${probe_dir:+ or $probe_dir}"
    exit $kSkip
  fi
done

if ! command -v qemu-system-x86_64 >/dev/null || ! command -v cpio >/dev/null || ! command -v depmod >/dev/null ||
  ! command -v gcc >/dev/null || ! dpkg-query -W -f='${Status}' busybox-static 2>/dev/null | grep -q 'ok installed'; then
  bash "$repo_dir/scripts/install-deps.sh" >&2 || exit $kSetup
fi
# shellcheck source=kernel.sh
. "$lab_dir/kernel.sh"
lab_kernel || exit $kSetup

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/tw-lab-$name.XXXXXX")
elif ! mkdir -p "$work" || [ -n "$(ls -A "$work")" ]; then
  echo "run-vm: the work folder $work must be new or empty" >&2
  exit $kSetup
fi
((keep)) || trap 'rm -rf "$work"' EXIT

# --- drives: rows of drives.txt for the set, as QEMU options and as /lab/drives for the guest
rows=$(awk -F'|' -v set="$drive_set" '
  /^#/ || NF < 9 { next }
  { for (i = 1; i <= NF; i++) gsub(/^[ \t]+|[ \t]+$/, "", $i)
    n = split($1, sets, ","); for (i = 1; i <= n; i++) if (sets[i] == set) { print $2 "|" $3 "|" $4 "|" $5 "|" $6 "|" $7 "|" $8 "|" $9; break } }' \
  "$lab_dir/drives.txt")
if [ -z "$rows" ] && [ "$drive_set" != none ]; then
  echo "run-vm: drive set '$drive_set' is not in drives.txt" >&2
  exit $kSetup
fi

# QEMU gives its NVMe controllers its own version as firmware revision; the table leaves that field "-".
qemu_version=$(qemu-system-x86_64 --version | sed -n 's/^QEMU emulator version \([0-9.]*\).*/\1/p')
rows=$(awk -F'|' -v OFS='|' -v fw="$qemu_version" '$1 == "nvme" && $5 == "-" { $5 = fw } { print }' <<<"$rows")

qemu_drives=()
# prop NAME VALUE: ",NAME=VALUE" unless the table left the field "-".
prop() { [ "$2" = - ] || printf ',%s=%s' "$1" "$2"; }
sata_port=0 usb_index=0
declare -A nvme_controllers=() nvme_subsystems=()
while IFS='|' read -r kind node model serial firmware wwn mib extra; do
  [ -n "$kind" ] || continue
  id=d$(echo "$node" | tr -c 'a-z0-9\n' _)
  truncate -s "${mib}M" "$work/$id.img"
  qemu_drives+=(-drive "if=none,id=$id,file=$work/$id.img,format=raw")
  extra_props=""
  [ "$extra" = - ] || extra_props=",$extra"
  case $kind in
    sata)
      [ "$wwn" = - ] || wwn=0x$wwn
      qemu_drives+=(-device "ide-hd,bus=ide.$sata_port,drive=$id,model=$model,serial=$serial$(prop ver "$firmware")$(prop wwn "$wwn"),rotation_rate=1$extra_props")
      sata_port=$((sata_port + 1))
      ;;
    nvme)
      controller=${node#/dev/}
      controller=${controller%n*}
      nsid=${node##*n}
      # "ns.NAME=VALUE" properties belong to the row's namespace, the others to its controller; a
      # controller's "subsys=NAME" puts it into an NVM subsystem of that name, made here once.
      ctrl_props="" ns_props=""
      IFS=, read -ra props <<<"${extra_props#,}"
      for p in "${props[@]}"; do
        case $p in
          ns.*) ns_props+=",${p#ns.}" ;;
          subsys=*)
            ctrl_props+=",$p"
            if [ -z "${nvme_subsystems[${p#subsys=}]:-}" ]; then
              nvme_subsystems[${p#subsys=}]=1
              qemu_drives+=(-device "nvme-subsys,id=${p#subsys=}")
            fi
            ;;
          ?*) ctrl_props+=",$p" ;;
        esac
      done
      if [ -z "${nvme_controllers[$controller]:-}" ]; then
        nvme_controllers[$controller]=1
        qemu_drives+=(-device "nvme,id=$controller,serial=$serial$ctrl_props")
      fi
      qemu_drives+=(-device "nvme-ns,bus=$controller,drive=$id,nsid=$nsid$ns_props")
      ;;
    usb)
      if ((usb_index == 0)); then qemu_drives+=(-device qemu-xhci,id=xhci); fi
      qemu_drives+=(-device "usb-bot,bus=xhci.0,id=bot$usb_index,serial=$serial"
        -device "scsi-hd,bus=bot$usb_index.0,drive=$id,vendor=${model%%/*},product=${model#*/},serial=$serial$(prop ver "$firmware")$extra_props")
      usb_index=$((usb_index + 1))
      ;;
    *) echo "run-vm: unknown drive kind '$kind'" >&2; exit $kSetup ;;
  esac
done <<<"$rows"

# --- initramfs: a cached base archive (busybox, the driver modules, the probe) and one of this run (the
# scripts, the drive rows, the programs with their libraries); the kernel unpacks the two one after the other.

# Loaded in these groups, one after the other, so that node names do not depend on probe races. The
# fabrics group is shipped but /init leaves it alone: a guest script loads it with load_modules.
module_groups=(
  "scsi crct10dif_generic crc64_rocksoft_generic scsi_mod sd_mod sg"
  "sata libata libahci ahci"
  "nvme nvme_core nvme"
  "usb usbcore xhci_hcd xhci_pci usb_storage"
  "fabrics configfs nvmet nvmet_tcp nvme_fabrics nvme_tcp"
)
module_params="usb_storage delay_use=0"

# build_base ROOT: busybox, the modules of the groups with their dependency closure from modules.dep as
# /lab/modules ("group path parameters" in load order), and the guest probe for ATA PASS-THROUGH.
build_base() {
  local base=$1 module
  mkdir -p "$base"/{bin,lab/bin,proc,sys,dev,tmp}
  cp /bin/busybox "$base/bin/busybox"
  ln -s busybox "$base/bin/sh"
  awk -v groups="$(printf '%s\n' "${module_groups[@]}")" -v params="$module_params" '
    function norm(p) { sub(/:$/, "", p); sub(/.*\//, "", p); sub(/\.ko$/, "", p); gsub(/-/, "_", p); return p }
    function load(m, g,   parts, n, k) {
      if (m in done) return
      if (!(m in path)) { print "run-vm: module " m " is not in this kernel" > "/dev/stderr"; failed = 1; return }
      done[m] = 1
      n = split(deps[m], parts, " ")
      for (k = n; k >= 1; k--) load(parts[k], g)
      print g, path[m], extra[m]
    }
    { m = norm($1); path[m] = $1; sub(/:$/, "", path[m]); deps[m] = ""
      for (i = 2; i <= NF; i++) deps[m] = deps[m] " " norm($i) }
    END {
      np = split(params, plines, "\n"); for (i = 1; i <= np; i++) { split(plines[i], f, " "); extra[f[1]] = f[2] }
      ng = split(groups, glines, "\n")
      for (i = 1; i <= ng; i++) { nm = split(glines[i], names, " "); for (j = 2; j <= nm; j++) load(names[j], names[1]) }
      exit failed
    }' "$LAB_MODULES/modules.dep" >"$base/lab/modules" || return 1
  while read -r _ module _; do
    mkdir -p "$base/lib/modules/$LAB_KERNEL_RELEASE/$(dirname "$module")"
    cp "$LAB_MODULES/$module" "$base/lib/modules/$LAB_KERNEL_RELEASE/$module"
  done <"$base/lab/modules"
  gcc -static -O2 -Wall -Werror -o "$base/lab/bin/labata" "$lab_dir/vm/labata.c"
}

# pack ROOT ARCHIVE: a newc archive of the folder, in a stable order.
pack() { (cd "$1" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) >"$2"; }

cache=$(lab_cache_dir)
base_key=$({
  echo "$LAB_KERNEL_RELEASE" "${module_groups[*]}" "$module_params"
  md5sum </bin/busybox
  cat "$lab_dir/vm/labata.c"
} | md5sum | cut -c1-16)
base_archive="$cache/base-$base_key.cpio"
if [ ! -s "$base_archive" ]; then
  exec 8>"$cache/.base.lock"
  flock 8
  if [ ! -s "$base_archive" ]; then
    build_base "$work/base" || exit $kSetup
    pack "$work/base" "$base_archive.$$" && mv "$base_archive.$$" "$base_archive"
    rm -rf "$work/base"
  fi
  flock -u 8
fi

root="$work/root"
mkdir -p "$root/lab/bin"
cp "$lab_dir/vm/init.sh" "$root/init"
cp "$lab_dir/vm/check.sh" "$root/lab/check.sh"
cp "$script" "$root/lab/test.sh"
chmod +x "$root/init" "$root/lab/test.sh"
printf '%s\n' "$rows" >"$root/lab/drives"
printf '%q ' "$@" >"$root/lab/args"
for program in "${!programs[@]}"; do
  cp "${programs[$program]}" "$root/lab/bin/$program"
  { ldd "${programs[$program]}" 2>/dev/null || true; } | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}' |
    while read -r library; do
      [ -e "$root$library" ] || cp -L --parents "$library" "$root"
    done
done
# A script's "# lab-files: PATH..." lines copy those host files into the guest at the same paths.
for file in $(sed -n 's/^# lab-files:[[:space:]]*//p' "$script"); do
  [ -e "$file" ] || { echo "run-vm: $name needs $file, which this machine lacks" >&2; exit $kSetup; }
  cp -L --parents "$file" "$root"
done
pack "$root" "$work/run.cpio"
cat "$base_archive" "$work/run.cpio" >"$work/initrd.cpio"

# --- boot; the guest ends its console output with "@@lab-status N@@" and powers off (the kernel's
# power-off line after it is not shown)
trap - ERR
: >"$work/console.log"
set +e
timeout --kill-after=10 "$timeout_s" qemu-system-x86_64 \
  -machine q35 -accel tcg -cpu max -smp 2 -m 512 -nodefaults -display none -no-reboot -serial stdio \
  -kernel "$LAB_VMLINUX" -initrd "$work/initrd.cpio" \
  -append "console=ttyS0 rdinit=/init panic=-1 quiet" \
  "${qemu_drives[@]}" </dev/null 2>"$work/qemu.err" |
  awk -v logfile="$work/console.log" '{ sub(/\r$/, ""); print > logfile }
    /^@@lab-status [0-9]+@@$/ { reported = 1 } !reported { print; fflush() }'
qemu_status=${PIPESTATUS[0]}
set -e

status=$(sed -n 's/^@@lab-status \([0-9]*\)@@$/\1/p' "$work/console.log" | tail -n 1)
if [ -z "$status" ]; then
  if ((qemu_status == 124 || qemu_status == 137)); then
    echo "run-vm: $name timed out after ${timeout_s}s (set $drive_set)"
    exit $kTimeout
  fi
  if ((qemu_status != 0)) && [ ! -s "$work/console.log" ]; then
    echo "run-vm: QEMU did not start the machine (status $qemu_status)"
    result=$kSetup
  else
    echo "run-vm: the guest died before $name reported a status (QEMU status $qemu_status)"
    result=$kDied
  fi
  sed 's/^/qemu: /' "$work/qemu.err"
  exit $result
fi
if ((test_mode && status == 0)) && ! grep -Eq '^[0-9]+ passed, 0 failed$' "$work/console.log"; then
  echo "run-vm: $name ended without its closing \"N passed, N failed\" line"
  exit 1
fi
exit "$status"
