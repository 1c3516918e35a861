#!/usr/bin/env bash
# Runs a command in which every 32-bit x86 Linux program starts through
# qemu-i386-static, and ends every process that the command left behind.
#
#   run-emulated.sh COMMAND [ARGS...]
#
# Exits with the command's code, or with 125 after one line on stderr that
# says why the emulator cannot be set up here.
#
# Where the kernel gives each user namespace a binfmt_misc of its own (Linux
# 6.7 on), the command runs in new user, mount and PID namespaces with the
# i386 entry registered there alone: nothing outside sees the emulator, a
# 64-bit Wine running beside it keeps starting no 32-bit programs, and the
# kernel ends whatever is left in the namespace when the command returns.
# Elsewhere the entry is registered for the whole machine (root only), the
# command runs in a process group of its own, and the entry is removed
# afterwards unless it was there before.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || { echo "usage: run-emulated.sh COMMAND [ARGS...]" >&2; exit 2; }

# --kill-child: if this script is stopped, the namespace goes with it.
namespaces=(unshare --user --map-root-user --mount --pid --fork --kill-child --mount-proc)
if "${namespaces[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
  # shellcheck disable=SC2016
  exec "${namespaces[@]}" bash -c '
    reason=$(bash "$0/setup-binfmt.sh" on 2>&1) || { echo "no 32-bit emulation here ($reason): the 32-bit programs were not run" >&2; exit 125; }
    "$@"' "$here" "$@"
fi

# "on" prints what it changed on success, only its reason on failure.
if ! changed=$(bash "$here/setup-binfmt.sh" on 2>&1); then
  echo "no 32-bit emulation here ($changed): the 32-bit programs were not run" >&2
  exit 125
fi
leader=
finish() {
  [ -n "$leader" ] && kill -KILL -- "-$leader" 2>/dev/null
  # shellcheck disable=SC2086
  bash "$here/setup-binfmt.sh" off $changed
}
trap finish EXIT
trap 'exit 143' TERM INT
setsid "$@" &
leader=$!
wait "$leader"
