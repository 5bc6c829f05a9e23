#!/usr/bin/env bash
# The user unit check of scripts/package-check.sh: the shipped unit passes, and units that
# systemd would read with warnings, or that would start mivo loudly, fail.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/package-check.sh"
unit="$root/packaging/mivo-pen.service"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0

"$check" --user-unit "$unit" || { echo "FAIL: the shipped unit is rejected"; status=1; }

broken() { # name, sed expression
  sed "$2" "$unit" >"$scratch/mivo-pen.service"
  cmp -s "$unit" "$scratch/mivo-pen.service" && { echo "FAIL: $1: the edit changed nothing"; status=1; return; }
  if "$check" --user-unit "$scratch/mivo-pen.service" 2>"$scratch/err"; then
    echo "FAIL: $1: accepted"
    status=1
  else
    echo "ok: $1: $(head -n 1 "$scratch/err")"
  fi
}
broken "unknown key" 's/^Type=exec/Typo=exec/'
broken "bad value" 's/^Type=exec/Type=exce/'
broken "unknown section" 's/^\[Service\]/[Servce]/'
broken "not quiet when running" 's/ --quiet-if-running//'
broken "running counted as failure" '/^SuccessExitStatus=6/d'
exit $status
