#!/usr/bin/env bash
# Checks a Linux pen library's dynamic symbol table: exactly the expected names are exported
# (the FW_ / FS_ interface and the native test hook), and, when a pair of aliases is given,
# both names lead to one entry point.
# so-exports.sh <library> <alias>=<target>|- <expected names...>
set -euo pipefail
library="$1" alias="$2"
shift 2
table="$(nm -D --defined-only "$library" | awk '{ print $3, $1 }' | sort)"
actual="$(awk '{ print $1 }' <<<"$table")"
expected="$(printf '%s\n' "$@" | sort)"
if [ "$actual" != "$expected" ]; then
  echo "$(basename "$library") exports differ from its interface:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
if [ "$alias" != "-" ]; then
  first="$(awk -v n="${alias%%=*}" '$1 == n { print $2 }' <<<"$table")"
  second="$(awk -v n="${alias#*=}" '$1 == n { print $2 }' <<<"$table")"
  if [ -z "$first" ] || [ "$first" != "$second" ]; then
    echo "${alias%%=*} is not the entry point of ${alias#*=}" >&2
    exit 1
  fi
fi
echo "$(basename "$library"): $# exports as expected"
