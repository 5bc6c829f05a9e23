# Shared by scripts/demo.sh and scripts/try.sh (sourced, not run): the private mount namespace
# the simulated pen is mounted in, the local book server, and a pen's English settings.
# Each function says what went wrong on standard error with the caller's name ($me).

# Sets the array `namespace` to the command that runs a command in a mount namespace of its
# own: plain unshare as root, a user namespace otherwise; fails with advice when neither works.
choose_namespace() {
  if [ "$(id -u)" -eq 0 ]; then
    namespace=(unshare --mount --propagation private)
  elif unshare --user --map-root-user --mount true 2>/dev/null; then
    namespace=(unshare --user --map-root-user --mount --propagation private)
  else
    cat >&2 <<EOT
$me: cannot create a private mount namespace for the simulated pen.
The simulated pen is a small tmpfs, which needs either root or unprivileged user namespaces.
Either run it as root:
    sudo $0
or allow unprivileged user namespaces and run it again:
    sudo sysctl -w kernel.unprivileged_userns_clone=1                 (Debian)
    sudo sysctl -w kernel.apparmor_restrict_unprivileged_userns=0     (Ubuntu 23.10 and later)
EOT
    return 1
  fi
}

# start_bookserver BIN LOG ARGS...: starts the local book server on a free port in the
# background; sets server_pid, and authority to the host:port mivo is pointed at.
start_bookserver() {
  local bin="$1" log="$2"
  shift 2
  "$bin/mivo-bookserver" --port 0 --verbose "$@" >"$log" 2>&1 &
  server_pid=$!
  authority=""
  for _ in $(seq 600); do
    authority="$(sed -n 's/^Point mivo at it with MIVO_SERVER=//p' "$log")"
    [ -n "$authority" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$me: the book server did not start:" >&2
  cat "$log" >&2
  return 1
}

# write_pen_settings FILE: a pen's settings naming English (UTF-16 with its byte order mark, as
# the pen keeps them), so book 0, which follows the pen's language, is fetched in "en".
write_pen_settings() {
  {
    printf '\xfe\xff'
    printf 'language=English\r\nlocale=en_US\r\n\r\n' | iconv -f UTF-8 -t UTF-16BE
  } >"$1"
}
