# shellcheck shell=bash
# Sourced by run-vm.sh: the guest kernel, fetched once and cached outside the work tree.
#
# The version is pinned so that driver behaviour (libata's sense layout above all) stays the same from run to
# run. Only when the mirror no longer holds it does the current generic 6.1 kernel stand in, with a notice.

LAB_KERNEL_PACKAGE=${TW_LAB_KERNEL_PACKAGE:-linux-image-6.1.0-50-amd64}
LAB_KERNEL_VERSION=${TW_LAB_KERNEL_VERSION:-6.1.176-1}

lab_cache_dir() {
  local dir=${TW_LAB_CACHE:-/var/cache/tw-lab}
  if ! mkdir -p "$dir" 2>/dev/null || [ ! -w "$dir" ]; then
    dir=${XDG_CACHE_HOME:-$HOME/.cache}/tw-lab
    mkdir -p "$dir"
  fi
  echo "$dir"
}

# lab_fetch_package DIR PACKAGE[=VERSION]: apt-get download into DIR, refreshing the package lists once when
# they do not know the package yet.
lab_fetch_package() {
  local dir=$1 wanted=$2
  (cd "$dir" && apt-get download -q -o APT::Sandbox::User=root "$wanted" >/dev/null 2>&1) && return 0
  apt-get update -qq >/dev/null 2>&1 || true
  (cd "$dir" && apt-get download -q -o APT::Sandbox::User=root "$wanted" >/dev/null 2>&1)
}

# lab_unpack_vmlinux VMLINUZ OUT: the bzImage's payload is one xz stream; the bare ELF boots through PVH.
lab_unpack_vmlinux() {
  local offset
  offset=$(LC_ALL=C grep -obUaP '\xFD7zXZ\x00' "$1" | head -n 1 | cut -d: -f1)
  [ -n "$offset" ] || return 1
  # Process substitution: tail may die of SIGPIPE once xz has read its one stream.
  xz -dc --single-stream <(tail -c +$((offset + 1)) "$1") >"$2.part" && mv "$2.part" "$2"
}

# lab_prepare_kernel_tree DIR PACKAGE VERSION: fills DIR with the unpacked package, its module index and vmlinux.
lab_prepare_kernel_tree() {
  local dir=$1 package=$2 version=$3 deb release
  rm -rf "$dir" && mkdir -p "$dir"
  lab_fetch_package "$dir" "$package=$version" || return 1
  deb=$(ls "$dir"/*.deb) && dpkg -x "$deb" "$dir/root" && rm -f "$deb" || return 1
  release=$(ls "$dir/root/lib/modules") || return 1
  depmod -b "$dir/root" "$release" || return 1
  lab_unpack_vmlinux "$dir/root/boot/vmlinuz-$release" "$dir/vmlinux" || return 1
  echo "$release" >"$dir/release"
}

# lab_kernel: sets LAB_VMLINUX, LAB_KERNEL_RELEASE and LAB_MODULES (the release's module folder).
lab_kernel() {
  local cache package=$LAB_KERNEL_PACKAGE version=$LAB_KERNEL_VERSION dir
  cache=$(lab_cache_dir)
  exec 9>"$cache/.lock"
  flock 9
  dir="$cache/$package-$version"
  if [ ! -s "$dir/release" ] && ! lab_prepare_kernel_tree "$dir" "$package" "$version"; then
    package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-6\.1/ {print $2; exit}')
    version=$(apt-cache policy "$package" 2>/dev/null | awk '/Candidate:/ {print $2}')
    echo "notice: $LAB_KERNEL_PACKAGE $LAB_KERNEL_VERSION cannot be fetched; using $package $version" >&2
    dir="$cache/$package-$version"
    if [ -z "$package" ] || { [ ! -s "$dir/release" ] && ! lab_prepare_kernel_tree "$dir" "$package" "$version"; }; then
      flock -u 9
      echo "error: no guest kernel could be fetched" >&2
      return 1
    fi
  fi
  flock -u 9
  LAB_KERNEL_RELEASE=$(cat "$dir/release")
  LAB_VMLINUX="$dir/vmlinux"
  LAB_MODULES="$dir/root/lib/modules/$LAB_KERNEL_RELEASE"
}
