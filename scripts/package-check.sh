#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: its file list, its dependencies,
# the desktop entry (desktop-file-validate), the AppStream data (appstreamcli validate --no-net),
# the udev rule (udevadm verify where systemd has it, otherwise a parse check of our own) and
# lintian (no errors).
#   scripts/package-check.sh [--install] [package.deb]
#   scripts/package-check.sh --files-only package.deb   only unpacks it and checks the file list
#   scripts/package-check.sh --udev-rule FILE           only checks a udev rules file
#   scripts/package-check.sh --user-unit FILE           only checks the systemd user unit
# With --install (as root, on a machine where mivo is not installed) it also installs the package
# with dpkg -i, starts /usr/bin/mivo without a pen and checks that it loads its translation
# catalogue, and removes the package again with dpkg -r, checking that nothing stays behind.
# Exits 77 (skipped) when there is no package to check.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIVO_BUILD_DIR:-$root/build}"

# A udev rules file: every rule made of KEY op "value" pairs that udev knows, at least one
# match and one assignment each, and the rule that gives the pen's sg node to the seat's user.
check_udev_rule() {
  local file="$1" line number=0 rest pair op matches assigns unreadable errors=0 found=0 wants=0
  if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify --resolve-names=never "$file" >&2 || errors=1
  fi
  local keys='ACTION|DEVPATH|KERNEL|KERNELS|NAME|SYMLINK|SUBSYSTEM|SUBSYSTEMS|DRIVER|DRIVERS|ATTR|ATTRS|SYSCTL|ENV|CONST|TAG|TAGS|TEST|PROGRAM|RESULT|IMPORT|OPTIONS|OWNER|GROUP|MODE|SECLABEL|RUN|LABEL|GOTO|DEVTYPE'
  local pair_re="^[[:space:]]*($keys)(\{[^}\"]+\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*\"[^\"]*\"[[:space:]]*(,|\$)"
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
    if [[ "$line" == *\\ ]]; then
      echo "udev rule, line $number: line continuations are not used here" >&2
      errors=1
      continue
    fi
    rest="$line" matches=0 assigns=0 unreadable=0
    while [ -n "${rest//[[:space:]]/}" ]; do
      if [[ ! "$rest" =~ $pair_re ]]; then
        echo "udev rule, line $number: cannot read \"$rest\"" >&2
        errors=1 unreadable=1
        break
      fi
      pair="${BASH_REMATCH[0]}" op="${BASH_REMATCH[3]}"
      case "$op" in ==|!=) matches=$((matches + 1)) ;; *) assigns=$((assigns + 1)) ;; esac
      rest="${rest:${#pair}}"
    done
    if [ "$unreadable" -eq 0 ] && { [ "$matches" -eq 0 ] || [ "$assigns" -eq 0 ]; }; then
      echo "udev rule, line $number: a rule needs a match and an assignment" >&2
      errors=1
    fi
    if [[ "$line" == *'SUBSYSTEM=="scsi_generic"'* && "$line" == *'ATTRS{idVendor}=="1b3f"'* &&
      "$line" == *'ATTRS{idProduct}=="1fff"'* && "$line" == *'TAG+="uaccess"'* ]]; then
      found=1
    fi
    if [[ "$line" == *'ACTION=="add"'* && "$line" == *'SUBSYSTEM=="block"'* && "$line" == *'ATTRS{idVendor}=="1b3f"'* &&
      "$line" == *'ATTRS{idProduct}=="1fff"'* && "$line" == *'ENV{SYSTEMD_USER_WANTS}+="mivo-pen.service"'* &&
      "$line" == *'TAG+="systemd"'* ]]; then
      wants=1
    fi
  done <"$file"
  [ "$found" -eq 1 ] || { echo "udev rule: no rule tags the pen's sg node (1b3f:1fff) uaccess" >&2; errors=1; }
  [ "$wants" -eq 1 ] || { echo "udev rule: no rule asks for mivo-pen.service when the pen's volume is added" >&2; errors=1; }
  return "$errors"
}

# The systemd user unit that the udev rule asks for: systemd-analyze verify has nothing to say
# about it (it warns on unknown keys and bad values, and exits 0 all the same), and it starts
# mivo quietly, counting "already running" (6) as success. ROOT is where /usr/bin/mivo is.
check_user_unit() {
  local file="$1" root="${2:-}" copy out errors=0
  copy="$(mktemp -d)"
  # Verified where the program really is: the unpacked package's link, or a stand-in.
  if [ -n "$root" ]; then
    sed "s#^ExecStart=/usr/bin/mivo#ExecStart=$root/usr/bin/mivo#" "$file" >"$copy/mivo-pen.service"
  else
    printf '#!/bin/sh\n' >"$copy/mivo" && chmod +x "$copy/mivo"
    sed "s#^ExecStart=/usr/bin/mivo#ExecStart=$copy/mivo#" "$file" >"$copy/mivo-pen.service"
  fi
  if command -v systemd-analyze >/dev/null; then
    out="$(systemd-analyze --man=no verify "$copy/mivo-pen.service" 2>&1)" || errors=1
    [ -z "$out" ] || { echo "$out" >&2; errors=1; }
  else
    echo "user unit: systemd-analyze not found (scripts/setup.sh installs systemd)" >&2
    errors=1
  fi
  rm -rf "$copy"
  grep -qx 'ExecStart=/usr/bin/mivo --quiet-if-running' "$file" ||
    { echo "user unit: ExecStart is not \"/usr/bin/mivo --quiet-if-running\"" >&2; errors=1; }
  grep -qx 'SuccessExitStatus=6' "$file" ||
    { echo "user unit: a start while mivo runs (exit 6) would count as a failure" >&2; errors=1; }
  return "$errors"
}

install=0
files_only=0
case "${1:-}" in
  --install) install=1; shift ;;
  --files-only) files_only=1; shift ;;
  --udev-rule)
    [ -f "${2:-}" ] || { echo "package-check: --udev-rule needs a file" >&2; exit 2; }
    check_udev_rule "$2" && echo "package-check: udev rule $2 OK" && exit 0
    echo "package-check: udev rule $2 FAILED" >&2
    exit 1 ;;
  --user-unit)
    [ -f "${2:-}" ] || { echo "package-check: --user-unit needs a file" >&2; exit 2; }
    check_user_unit "$2" && echo "package-check: user unit $2 OK" && exit 0
    echo "package-check: user unit $2 FAILED" >&2
    exit 1 ;;
esac
package="${1:-$(ls "$build"/mivo_*_amd64.deb 2>/dev/null | head -n 1)}"
if [ -z "$package" ] || [ ! -f "$package" ]; then
  echo "package-check: no package; scripts/package.sh builds it" >&2
  exit 77
fi
for tool in dpkg-deb desktop-file-validate appstreamcli lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "package-check: $tool not found (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

failed=0
fail() {
  echo "package-check: $*" >&2
  failed=1
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$package" "$scratch/root"

# The file list: exactly these files and links.
expected="$scratch/expected"
{
  echo "/usr/bin/mivo -> ../lib/mivo/mivo"
  echo "/usr/lib/mivo/mivo"
  echo "/usr/lib/mivo/MivoHWA"
  echo "/usr/lib/mivo/libpen_firmware.so"
  echo "/usr/lib/mivo/libpen_storage.so"
  echo "/usr/lib/systemd/user/mivo-pen.service"
  echo "/usr/lib/udev/rules.d/70-mivo-pen.rules"
  for locale in en_US ar_EG bg_BG ca_ES zh_CN de_DE fr_FR it_IT pl_PL pt_BR ru_RU es_ES tr_TR uk_UA; do
    echo "/usr/lib/mivo/translations/mivo_$locale.qm"
  done
  echo "/usr/share/applications/com.mivo_pen.mivo.desktop"
  echo "/usr/share/doc/mivo/changelog.gz"
  echo "/usr/share/doc/mivo/copyright"
  for size in 48 128 256; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/mivo.png"; done
  echo "/usr/share/man/man1/mivo.1.gz"
  echo "/usr/share/metainfo/com.mivo_pen.mivo.metainfo.xml"
} | sort >"$expected"
dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); line = $6; for (i = 7; i <= NF; i++) line = line " " $i; print line }' |
  sort >"$scratch/actual"
if ! diff -u "$expected" "$scratch/actual" >"$scratch/list.diff"; then
  fail "unexpected file list (- missing, + extra):"
  sed -n '3,$p' "$scratch/list.diff" | grep '^[-+]' >&2
fi
for program in mivo MivoHWA; do
  [ -x "$scratch/root/usr/lib/mivo/$program" ] || fail "/usr/lib/mivo/$program is not executable"
done
if [ "$files_only" = 1 ]; then
  [ "$failed" -eq 0 ] || exit 1
  echo "package-check: $(basename "$package") has its $(wc -l <"$expected") files"
  exit 0
fi
if [ ! -x "$scratch/root/usr/lib/mivo/mivo" ] || ! file -b "$scratch/root/usr/lib/mivo/mivo" | grep -q 'ELF 64-bit.*stripped' ||
  file -b "$scratch/root/usr/lib/mivo/mivo" | grep -q 'not stripped'; then
  fail "/usr/lib/mivo/mivo is not a stripped 64-bit executable"
fi
for size in 48 128 256; do
  icon="$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/mivo.png"
  if ! file -b "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size,"; then
    fail "icon ${size}x${size} is not a $size-pixel PNG"
  fi
done

# Dependencies: the Qt libraries the program links come from dpkg-shlibdeps, with versions.
depends="$(dpkg-deb -f "$package" Depends)"
names="$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libc6 libstdc++6 qt6-qpa-plugins; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done
grep -Eq 'libqt6core6 \(>= 6\.' <<<"$depends" || fail "Depends names no Qt version (dpkg-shlibdeps not run?): $depends"
[ "$(dpkg-deb -f "$package" Package)" = mivo ] || fail "package name is not mivo"
[ "$(dpkg-deb -f "$package" Architecture)" = amd64 ] || fail "architecture is not amd64"

check_udev_rule "$scratch/root/usr/lib/udev/rules.d/70-mivo-pen.rules" || fail "the udev rule is broken"
check_user_unit "$scratch/root/usr/lib/systemd/user/mivo-pen.service" "$scratch/root" || fail "the user unit is broken"

desktop-file-validate "$scratch/root/usr/share/applications/com.mivo_pen.mivo.desktop" || fail "desktop-file-validate failed"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/com.mivo_pen.mivo.metainfo.xml" ||
  fail "appstreamcli validate failed"
grep -q '<screenshot type="default">' "$scratch/root/usr/share/metainfo/com.mivo_pen.mivo.metainfo.xml" ||
  fail "the metainfo references no screenshot"

if ! lintian --fail-on error --tag-display-limit 0 "$package" >"$scratch/lintian" 2>&1; then
  fail "lintian reports errors:"
  cat "$scratch/lintian" >&2
else
  sed 's/^/lintian: /' "$scratch/lintian"
fi

if [ "$install" = 1 ]; then
  if dpkg-query -W mivo >/dev/null 2>&1; then
    fail "--install: mivo is already installed; remove it first"
  elif ! dpkg -i "$package" >"$scratch/dpkg.log" 2>&1; then
    fail "dpkg -i failed:"
    cat "$scratch/dpkg.log" >&2
  else
    [ "$(readlink -f /usr/bin/mivo)" = /usr/lib/mivo/mivo ] || fail "/usr/bin/mivo does not lead to /usr/lib/mivo/mivo"
    # English is the catalogue a pen-less start loads; without it the log says so.
    mkdir -p "$scratch/run" && chmod 700 "$scratch/run"
    (cd "$scratch/run" && HOME="$scratch/run" XDG_DATA_HOME="$scratch/run/data" TMPDIR="$scratch/run" \
      XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen MIVO_SERVER=127.0.0.1:9 \
      timeout 8 /usr/bin/mivo >/dev/null 2>&1) || true
    grep -q 'Starting main on' "$scratch/run/data/mivo/log.txt" 2>/dev/null || fail "the installed mivo did not start"
    if grep -q 'Translator loading failed' "$scratch/run/data/mivo/log.txt" 2>/dev/null; then
      fail "the installed mivo did not find its translation catalogues"
    fi
    dpkg -r mivo >"$scratch/dpkg.log" 2>&1 || { fail "dpkg -r failed:"; cat "$scratch/dpkg.log" >&2; }
    for left in /usr/lib/mivo /usr/bin/mivo /usr/share/applications/com.mivo_pen.mivo.desktop; do
      if [ -e "$left" ] || [ -L "$left" ]; then fail "$left is left after dpkg -r"; fi
    done
    echo "package-check: dpkg -i, start and dpkg -r OK"
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "package-check: $(basename "$package") FAILED" >&2
  exit 1
fi
echo "package-check: $(basename "$package") OK ($(wc -l <"$expected") files; Depends: $depends)"
