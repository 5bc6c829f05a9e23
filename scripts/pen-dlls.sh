#!/usr/bin/env bash
# Cross-builds the 32-bit Windows pen libraries pen_firmware.dll and pen_storage.dll and the
# MivoHWA.exe helper into build-pen-dlls/ and checks them: every FW_ / FS_ function exported
# under its undecorated name and nothing else, FW_IsReady the same entry point as
# FW_Initialize, no runtime DLL (libgcc, libstdc++, winpthread) needed beside them, MivoHWA.exe
# a 32-bit program that needs nothing but Windows' own DLLs and the two pen DLLs, and a
# 64-bit Windows configuration of the pen libraries refused.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-pen-dlls"
triplet=i686-w64-mingw32
objdump="$triplet-objdump"

for tool in "$triplet-g++-posix" "$objdump"; do
  if ! command -v "$tool" >/dev/null; then
    echo "pen-dlls: $tool not found; install g++-mingw-w64-i686-posix (scripts/setup.sh does)" >&2
    exit 1
  fi
done

cmake -S "$root/pen" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build"

firmware_exports=(FW_Initialize FW_IsReady FW_Release FW_FindDevice FW_CloseDevice FW_ActiveSecondFW
  FW_IsSecondFWActived FW_WriteFirstFW FW_WriteSecondFW FW_GoIntoISP FW_FindISPDevice FW_Restart
  FW_GetOIDCode FW_GetFWVersion FW_IsOID4Exist)
storage_exports=(FS_IsReady FS_WriteCDFSImage FS_ActiveCDFSImage FS_GetActiveCDFS FS_ReadSerialNumber
  FS_WriteSerialNumber)

failed=0
fail() {
  echo "pen-dlls: $*" >&2
  failed=1
}

# Prints "name rva" for every named export of a DLL.
exports_of() {
  "$objdump" -p "$1" | awk '
    /^Export Address Table -- Ordinal Base/ { section = "rva"; next }
    /^\[Ordinal\/Name Pointer\] Table/ { section = "names"; next }
    /^[^\t ]/ { section = "" }
    section == "rva" && /Export RVA/ {
      match($0, /\[ *[0-9]+\]/); index_ = substr($0, RSTART + 1, RLENGTH - 2) + 0
      rva[index_] = $(NF - 2)
    }
    section == "names" && /^\t\[/ {
      match($0, /\[ *[0-9]+\]/); index_ = substr($0, RSTART + 1, RLENGTH - 2) + 0
      names[index_] = $NF
    }
    END { for (i in names) print names[i], rva[i] }'
}

# check_dll <dll> <its export table> <expected names...>
check_dll() {
  local dll="$1" table="$2"
  shift 2
  local expected=("$@") name
  if ! "$objdump" -f "$dll" | grep -q 'file format pei-i386'; then
    fail "$(basename "$dll") is not a 32-bit Windows DLL"
  fi
  for name in "${expected[@]}"; do
    if ! grep -qx "$name [0-9a-f]*" <<<"$table"; then
      fail "$(basename "$dll") does not export $name under its undecorated name"
    fi
  done
  while read -r name _; do
    [ -z "$name" ] && continue
    if ! printf '%s\n' "${expected[@]}" | grep -qx "$name"; then
      fail "$(basename "$dll") exports $name, which is not part of its interface"
    fi
  done <<<"$table"
  local runtime
  runtime="$("$objdump" -p "$dll" | grep -iE 'DLL Name: *(libgcc|libstdc|libwinpthread)' || true)"
  if [ -n "$runtime" ]; then
    fail "$(basename "$dll") needs a runtime DLL beside it: $runtime"
  fi
}

for dll in pen_firmware pen_storage; do
  if [ ! -f "$build/$dll.dll" ]; then
    echo "pen-dlls: $build/$dll.dll was not built" >&2
    exit 1
  fi
done
firmware_table="$(exports_of "$build/pen_firmware.dll")"
storage_table="$(exports_of "$build/pen_storage.dll")"
check_dll "$build/pen_firmware.dll" "$firmware_table" "${firmware_exports[@]}"
check_dll "$build/pen_storage.dll" "$storage_table" "${storage_exports[@]}"

initialize_rva="$(awk '$1 == "FW_Initialize" { print $2 }' <<<"$firmware_table")"
is_ready_rva="$(awk '$1 == "FW_IsReady" { print $2 }' <<<"$firmware_table")"
if [ -z "$initialize_rva" ] || [ "$initialize_rva" != "$is_ready_rva" ]; then
  fail "FW_IsReady (${is_ready_rva:-missing}) is not the entry point of FW_Initialize (${initialize_rva:-missing})"
fi

if [ ! -f "$build/MivoHWA.exe" ]; then
  fail "$build/MivoHWA.exe was not built"
else
  if ! "$objdump" -f "$build/MivoHWA.exe" | grep -q 'file format pei-i386'; then
    fail "MivoHWA.exe is not a 32-bit Windows program"
  fi
  helper_dlls="$("$objdump" -p "$build/MivoHWA.exe" | awk '/DLL Name:/ { print $3 }')"
  for dll in pen_firmware.dll pen_storage.dll; do
    grep -qx "$dll" <<<"$helper_dlls" || fail "MivoHWA.exe does not use $dll"
  done
  while read -r dll; do
    case "${dll,,}" in
    "" | pen_firmware.dll | pen_storage.dll | kernel32.dll | msvcrt.dll) ;;
    *) fail "MivoHWA.exe needs $dll beside it" ;;
    esac
  done <<<"$helper_dlls"
fi

# The host compiler posing as a 64-bit Windows one is enough to see the configuration refused;
# nothing is compiled.
refused="$(mktemp -d)"
if cmake -S "$root/pen" -B "$refused" -G Ninja -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY >"$refused/configure.log" 2>&1; then
  fail "a 64-bit Windows configuration of the pen libraries was accepted"
elif ! grep -q "The pen libraries are 32-bit Windows libraries" "$refused/configure.log"; then
  fail "a 64-bit Windows configuration failed for another reason: $(tail -5 "$refused/configure.log")"
fi
rm -rf "$refused"

if [ "$failed" -ne 0 ]; then
  echo "pen-dlls: export check FAILED" >&2
  exit 1
fi
echo "pen-dlls: pen_firmware.dll (${#firmware_exports[@]} exports), pen_storage.dll (${#storage_exports[@]} exports) and MivoHWA.exe OK in $build; 64-bit Windows refused"
