#!/usr/bin/env bash
# Usage: .ci/enter.sh ROOT COMMAND...   as root
# Runs COMMAND as root inside ROOT, a Debian system tree, with mount and PID
# namespaces of its own: every mount made here, and every process left
# behind, ends with COMMAND, or when this process is killed. The tree becomes the root by pivot_root, not
# chroot, so that the user namespaces of Debian's testbed tools (autopkgtest,
# sbuild, mmdebstrap in unshare mode) work inside. The environment is a
# login's: PATH, HOME, TERM and LANG alone.
set -euo pipefail

if [ "${1:-}" != --namespaced ]; then
  exec unshare --mount --pid --fork --kill-child --propagation private -- "$0" --namespaced "$@"
fi
root=$(realpath "$2")
shift 2
mount --rbind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
# A /dev of the few devices a build and its tests use, with a pty of its own.
mount -t tmpfs -o mode=755 tmpfs "$root/dev"
for node in null zero full random urandom tty console fuse; do
  if [ -e "/dev/$node" ]; then
    touch "$root/dev/$node" && mount --bind "/dev/$node" "$root/dev/$node"
  fi
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cd "$root"
mkdir .host
pivot_root . .host
/.host/bin/umount -l /.host
rmdir /.host
cd /
exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root TERM=dumb LANG=C.UTF-8 "$@"
