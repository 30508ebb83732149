#!/usr/bin/env bash
# A private CUPS scheduler for the printing tests, never the machine's own:
#   cups_test_server.sh start ENV_FILE   starts cupsd on its own socket with an IPP Everywhere queue
#                                        "test-ipp" (the default) on an IPP printer that keeps every
#                                        job file, and a second cupsd without any queue, and writes
#                                        the variables the tests need to ENV_FILE
#   cups_test_server.sh stop ENV_FILE    stops what start started and removes its folder
set -euo pipefail

action=$1
env_file=$2

stop() {
  [ -f "$env_file" ] || return 0
  # shellcheck disable=SC1090
  . "$env_file"
  if [ -f "$CUPS_TEST_ROOT/pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$CUPS_TEST_ROOT/pids"
    # A scheduler still handing a job to the printer may take a while; then it is ended hard.
    while read -r pid; do
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    done <"$CUPS_TEST_ROOT/pids"
  fi
  rm -rf "$CUPS_TEST_ROOT" || true
  rm -f "$env_file"
}

wait_for() {  # wait_for TRIES COMMAND...: retries every 0.1 s
  local tries=$1
  shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# True when the printer answering at URI is the one named NAME (another run's printer may hold
# the port on one address family while ours listens on the other).
answers_as() {
  ipptool -tv -T 2 "$1" get-printer-attributes.test 2>/dev/null |
    grep -q "printer-name (nameWithoutLanguage) = $2\$"
}

start_ipp_printer() {  # tries loopback ports until one is free; sets URI
  local port pid name
  for port in $(seq 18632 18699); do
    name="Test Photo $port ${ROOT##*.}"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$ROOT/run/dbus.sock" ippeveprinter -n localhost -p "$port" \
      -r off -s 10,10 -f application/pdf,image/jpeg,image/pwg-raster -d "$ROOT/jobs" -k \
      -c /bin/true -l CI "$name" >"$ROOT/log/ippeveprinter.log" 2>&1 &
    pid=$!
    URI="ipp://localhost:$port/ipp/print"
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      grep -q "Unable to create" "$ROOT/log/ippeveprinter.log" && break
      if answers_as "$URI" "$name"; then
        echo "$pid" >>"$ROOT/pids"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "no free loopback port for the test printer" >&2
  return 1
}

start_cupsd() {  # start_cupsd DIR: a scheduler whose every file lives in DIR
  local dir=$1
  mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,run}
  write_config "$dir"
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >>"$ROOT/pids"
  CUPS_SERVER="$dir/run/cups.sock" wait_for 100 lpstat -r
}

write_config() {
  local dir=$1
  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/etc/ssl
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
FileDevice Yes
User lp
Group lp
SystemGroup root
CONF
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/run/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel debug
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
}

start() {
  stop
  ROOT=$(mktemp -d /tmp/velmora-cups.XXXXXX)
  chmod 755 "$ROOT"  # filters run as lp and must traverse it
  mkdir -p "$ROOT"/{log,run,jobs,home}
  cat >"$env_file" <<ENV
CUPS_TEST_ROOT='$ROOT'
CUPS_SERVER='$ROOT/run/cups.sock'
CUPS_TEST_JOBS='$ROOT/jobs'
CUPS_TEST_HOME='$ROOT/home'
CUPS_TEST_BUS='unix:path=$ROOT/run/dbus.sock'
CUPS_TEST_EMPTY_SERVER='$ROOT/empty/run/cups.sock'
ENV
  export CUPS_SERVER="$ROOT/run/cups.sock" HOME="$ROOT/home"
  unset LPDEST PRINTER
  start_cupsd "$ROOT"
  start_cupsd "$ROOT/empty"
  dbus-daemon --nofork --session --address="unix:path=$ROOT/run/dbus.sock" >"$ROOT/log/dbus.out" 2>&1 &
  echo $! >>"$ROOT/pids"
  wait_for 50 test -S "$ROOT/run/dbus.sock"
  start_ipp_printer
  lpadmin -p test-ipp -E -v "$URI" -m everywhere -D "Test photo printer" -L "CI bench"
  wait_for 200 grep -q 'Printer "test-ipp" is now available' "$ROOT/log/error_log"
  lpadmin -d test-ipp
  echo "CUPS_TEST_URI='$URI'" >>"$env_file"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop ENV_FILE" >&2; exit 2 ;;
esac
