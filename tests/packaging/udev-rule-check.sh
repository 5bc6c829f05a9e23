#!/usr/bin/env bash
# The udev rule check of scripts/package-check.sh: the shipped rule passes, and rules that
# udev would not read, that no longer give the pen's sg node to the seat's user, or that no
# longer ask for the user unit when the pen's volume appears, fail.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/package-check.sh"
rule="$root/packaging/70-mivo-pen.rules"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0

"$check" --udev-rule "$rule" || { echo "FAIL: the shipped rule is rejected"; status=1; }

broken() { # name, sed expression
  sed "$2" "$rule" >"$scratch/rule"
  cmp -s "$rule" "$scratch/rule" && { echo "FAIL: $1: the edit changed nothing"; status=1; return; }
  if "$check" --udev-rule "$scratch/rule" 2>"$scratch/err"; then
    echo "FAIL: $1: accepted"
    status=1
  else
    echo "ok: $1: $(head -n 1 "$scratch/err")"
  fi
}
broken "unterminated value" 's/TAG+="uaccess"/TAG+="uaccess/'
broken "unknown operator" 's/ATTRS{idVendor}==/ATTRS{idVendor}=~/'
broken "unknown key" 's/SUBSYSTEMS==/SUBSYSTEMZ==/'
broken "missing comma" 's/"1fff", TAG/"1fff" TAG/'
broken "no uaccess tag" 's/, TAG+="uaccess"//'
broken "another product" 's/"1fff"/"1ffe"/'
broken "no start with the pen" 's/, ENV{SYSTEMD_USER_WANTS}+="mivo-pen.service"//'
broken "another unit asked for" 's/SYSTEMD_USER_WANTS}+="mivo-pen.service"/SYSTEMD_USER_WANTS}+="mivo.service"/'
exit $status
