#!/usr/bin/env bash
# Lets this machine start 32-bit x86 Linux programs through qemu-i386-static
# (user-mode emulation), for a kernel that runs none natively.
#
#   setup-binfmt.sh on          prints what it changed ("mount", "entry"; maybe
#                               nothing when all was in place), or one line
#                               saying why it cannot, on stderr, and exits 1
#   setup-binfmt.sh off WORDS   undoes what "on" printed
#
# The entry matches i386 ELF executables of both types (ET_EXEC and ET_DYN:
# the mask leaves out the low bit of e_type) and carries the F flag: the kernel
# opens the emulator once, at registration, so every later exec of a 32-bit
# program goes through it, including those Wine makes of itself.
set -euo pipefail

MISC=/proc/sys/fs/binfmt_misc
EMULATOR=/usr/bin/qemu-i386-static
NAME=qemu-i386
MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

cannot() {
  echo "$*" >&2
  exit 1
}

# An entry of any name whose magic is that of i386 ELF programs.
i386_entry() {
  local entry
  for entry in "$MISC"/*; do
    [ -f "$entry" ] && [ "$(basename "$entry")" != register ] && [ "$(basename "$entry")" != status ] || continue
    grep -Eq '^magic 7f454c4601[0-9a-f]{22}0[23]000300' "$entry" 2>/dev/null && { echo "$entry"; return 0; }
  done
  return 1
}

on() {
  [ -x "$EMULATOR" ] || cannot "no $EMULATOR (Debian package qemu-user-static)"
  local changed=()
  if [ ! -e "$MISC/register" ]; then
    [ "$(id -u)" -eq 0 ] || cannot "binfmt_misc is not mounted, and mounting it needs root"
    grep -qw binfmt_misc /proc/filesystems || cannot "this kernel has no binfmt_misc"
    mount -t binfmt_misc binfmt_misc "$MISC" 2>/dev/null || cannot "cannot mount binfmt_misc on $MISC"
    changed+=(mount)
  fi
  if [ "$(cat "$MISC/status")" != enabled ]; then
    cannot "binfmt_misc is disabled on this machine ($MISC/status)"
  fi
  local existing
  if existing=$(i386_entry); then
    # Someone else's entry: used as it is, and left in place.
    grep -qx enabled "$existing" || cannot "the i386 entry $existing is disabled"
  else
    [ -w "$MISC/register" ] || cannot "registering with binfmt_misc needs root"
    printf ':%s:M::%s:%s:%s:F' "$NAME" "$MAGIC" "$MASK" "$EMULATOR" >"$MISC/register" 2>/dev/null ||
      cannot "binfmt_misc refused the $NAME entry"
    changed+=(entry)
  fi
  echo "${changed[*]}"
}

off() {
  local word
  for word in "$@"; do
    [ "$word" = entry ] && [ -e "$MISC/$NAME" ] && echo -1 >"$MISC/$NAME"
  done
  for word in "$@"; do
    # Unmounted only when nothing else was registered meanwhile.
    if [ "$word" = mount ] && [ -z "$(ls "$MISC" | grep -vx -e register -e status)" ]; then
      umount "$MISC"
    fi
  done
  return 0
}

case "${1-}" in
  on) on ;;
  off) shift; off "$@" ;;
  *) echo "usage: setup-binfmt.sh on | off WORDS" >&2; exit 2 ;;
esac
