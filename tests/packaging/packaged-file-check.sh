#!/usr/bin/env bash
# The checks scripts/package-check.sh makes of two packaged files, each tried on the shipped
# file (it must pass) and on broken copies (each must fail):
#   udev-rule  the rule udev would not read, that no longer gives the pen's sg node to the
#              seat's user, or that no longer asks for the user unit when the pen's volume appears
#   user-unit  the unit systemd would read with warnings, or that would start mivo loudly
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/package-check.sh"
kind="${1:?udev-rule or user-unit}"
case "$kind" in
  udev-rule) file="$root/packaging/70-mivo-pen.rules" ;;
  user-unit) file="$root/packaging/mivo-pen.service" ;;
  *) echo "packaged-file-check: udev-rule or user-unit" >&2; exit 2 ;;
esac
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0

"$check" "--$kind" "$file" || { echo "FAIL: the shipped file is rejected"; status=1; }

broken() { # name, sed expression
  local copy="$scratch/$(basename "$file")"
  sed "$2" "$file" >"$copy"
  cmp -s "$file" "$copy" && { echo "FAIL: $1: the edit changed nothing"; status=1; return; }
  if "$check" "--$kind" "$copy" 2>"$scratch/err"; then
    echo "FAIL: $1: accepted"
    status=1
  else
    echo "ok: $1: $(head -n 1 "$scratch/err")"
  fi
}
if [ "$kind" = udev-rule ]; then
  broken "unterminated value" 's/TAG+="uaccess"/TAG+="uaccess/'
  broken "unknown operator" 's/ATTRS{idVendor}==/ATTRS{idVendor}=~/'
  broken "unknown key" 's/SUBSYSTEMS==/SUBSYSTEMZ==/'
  broken "missing comma" 's/"1fff", TAG/"1fff" TAG/'
  broken "no uaccess tag" 's/, TAG+="uaccess"//'
  broken "another product" 's/"1fff"/"1ffe"/'
  broken "no start with the pen" 's/, ENV{SYSTEMD_USER_WANTS}+="mivo-pen.service"//'
  broken "another unit asked for" 's/SYSTEMD_USER_WANTS}+="mivo-pen.service"/SYSTEMD_USER_WANTS}+="mivo.service"/'
else
  broken "unknown key" 's/^Type=exec/Typo=exec/'
  broken "bad value" 's/^Type=exec/Type=exce/'
  broken "unknown section" 's/^\[Service\]/[Servce]/'
  broken "not quiet when running" 's/ --quiet-if-running//'
  broken "running counted as failure" '/^SuccessExitStatus=6/d'
fi
exit $status
