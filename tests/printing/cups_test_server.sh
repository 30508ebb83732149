#!/usr/bin/env bash
# A private CUPS scheduler for the printing tests, never the machine's own:
#   cups_test_server.sh start ENV_FILE   starts cupsd on its own socket with an IPP Everywhere queue
#                                        "test-ipp" (the default) on an IPP printer that keeps every
#                                        job file, the queues below, and a second cupsd without any
#                                        queue, and writes the variables the tests need to ENV_FILE
#   cups_test_server.sh stop ENV_FILE    stops what start started and removes its folder
#   cups_test_server.sh run ENV_FILE COMMAND...
#                                        starts, runs COMMAND with VELMORA_CUPS_ENV=ENV_FILE,
#                                        stops, and exits with COMMAND's status
#
# Queues (the scheduler keeps every job's document as spool/dNNNNN-001 for a day):
#   test-ipp          600 dpi, Letter by default, margins L/R 6.35 mm, top 1.02 mm, bottom 11.68 mm;
#                     photo and office sizes, no custom size range (no 150 x 200 mm paper)
#   test-600x300      the same printer at 600 x 300 dpi, writing each job to out/test-600x300.pdf
#   test-1200         the same printer at 1200 dpi, writing each job to out/test-1200.pdf
#   test-custom       the same printer taking any size from 1 x 1 to 8.5 x 14 inches as well,
#                     writing each job to out/test-custom.pdf
#   test-poster       the same printer taking any size up to 20 x 30 inches as well, writing each
#                     job to out/test-poster.pdf
#   test-mono         an IPP queue on the same printer whose default the user set to greyscale
#   test-scaling      IPP Everywhere on a second printer that scales documents itself (its
#                     print-scaling default is "fit"), keeping its jobs in jobs-scaling/
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

action=$1
env_file=$2

# end_within TENTHS PID: waits up to TENTHS tenths of a second for PID to end, then ends it hard.
end_within() {
  for _ in $(seq "$1"); do
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$2" 2>/dev/null || true
}

stop() {
  [ -f "$env_file" ] || return 0
  # shellcheck disable=SC1090
  . "$env_file"
  if [ -f "$CUPS_TEST_ROOT/pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$CUPS_TEST_ROOT/pids"
    # A scheduler still handing a job to the printer may take a while; then it is ended hard.
    while read -r pid; do end_within 100 "$pid"; done <"$CUPS_TEST_ROOT/pids"
  fi
  rm -rf "$CUPS_TEST_ROOT" || true
  rm -f "$env_file"
}

# wait_for SECONDS COMMAND...: retries every 0.1 s until COMMAND succeeds. The deadline is
# generous: on a loaded machine the scheduler may take many seconds to describe a new queue.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  while ((SECONDS < until)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "gave up waiting for: $*" >&2
  return 1
}

# True when the printer answering at URI is the one named NAME.
answers_as() {
  # Only the name counts: ipptool's own checks fail on the scaling printer's repeated attribute.
  local attributes
  attributes=$(ipptool -tv -T 10 "$1" get-printer-attributes.test 2>/dev/null || true)
  grep -q "printer-name (nameWithoutLanguage) = $2\$" <<<"$attributes"
}

# keep_printer ARGUMENTS...: runs ippeveprinter and starts it again on the same port whenever a
# signal ends it. The printer crashes now and then on a client that drops its connection
# mid-request; without this its port goes to the next run's printer, and the queues' jobs with it.
# Any other end (a port already taken) ends this too; TERM ends the printer and this.
keep_printer() {
  local child status
  trap 'end_printer "$child"' TERM
  while :; do
    ippeveprinter "$@" &
    child=$!
    status=0
    wait "$child" || status=$?
    ((status > 128)) || exit "$status"
    echo "ippeveprinter ended by signal $((status - 128)); started again"
  done
}

# end_printer PID: asks the printer to end, ends it hard if it sits on the request, and exits.
end_printer() {
  kill "$1" 2>/dev/null && end_within 50 "$1"
  exit 0
}

# start_ipp_printer LABEL JOBS OPTION...: an IPP printer named after LABEL that keeps its jobs in
# JOBS; tries loopback ports until one is free and sets URI. Its own log says when it holds the port
# (the verbose start lists its URIs), so no other run's printer is ever asked.
start_ipp_printer() {
  local label=$1 jobs=$2 port pid name log
  shift 2
  log="$ROOT/log/ippeveprinter-${label// /-}.log"
  mkdir -p "$jobs"
  for port in $(seq 18632 18699); do
    name="$label $port ${ROOT##*.}"
    : >"$log"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$ROOT/run/dbus.sock" keep_printer -v -n localhost \
      -p "$port" -r off "$@" -d "$jobs" -k -c /bin/true -l CI "$name" >>"$log" 2>&1 &
    pid=$!
    URI="ipp://localhost:$port/ipp/print"
    if holds_port "$pid" "$log" && wait_for 60 answers_as "$URI" "$name"; then
      echo "$pid" >>"$ROOT/pids"
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "no free loopback port for the test printer $label" >&2
  return 1
}

# holds_port PID LOG: waits until the printer that PID keeps has both its listeners; fails once it
# has ended (another printer holds the port) or after a minute.
holds_port() {
  local until=$((SECONDS + 60))
  while ((SECONDS < until)); do
    grep -q '^printer-uri-supported=' "$2" && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# add_everywhere_queue NAME URI DESCRIPTION: an IPP Everywhere queue, once its description is made.
add_everywhere_queue() {
  lpadmin -p "$1" -E -v "$2" -m everywhere -D "$3" -L "CI bench"
  wait_for 120 grep -q "Printer \"$1\" is now available" "$ROOT/log/error_log"
}

start_cupsd() {  # start_cupsd DIR: a scheduler whose every file lives in DIR
  local dir=$1
  mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,run}
  write_config "$dir"
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >>"$ROOT/pids"
  CUPS_SERVER="$dir/run/cups.sock" wait_for 60 lpstat -r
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

# A file-writing queue from the IPP queue's description, edited by the sed script EDIT.
add_derived_queue() {  # add_derived_queue NAME EDIT
  local ppd="$ROOT/etc/$1.ppd"
  sed -e "$2" "$ROOT/etc/ppd/test-ipp.ppd" >"$ppd"
  lpadmin -p "$1" -E -v "file://$ROOT/out/$1.pdf" -P "$ppd" 2>/dev/null
}

# Custom sizes from 1 x 1 inch up to WIDTH x HEIGHT points, with the margins of the listed sizes.
custom_sizes() {  # custom_sizes WIDTH HEIGHT
  echo '/^\*OpenUI \*PageSize:/i\
*VariablePaperSize: True\
*MaxMediaWidth: "'"$1"'"\
*MaxMediaHeight: "'"$2"'"\
*HWMargins: 18 33.108661417323 18 2.891338582677\
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"\
*ParamCustomPageSize Width: 1 points 72 '"$1"'\
*ParamCustomPageSize Height: 2 points 72 '"$2"'\
*ParamCustomPageSize WidthOffset: 3 points 0 0\
*ParamCustomPageSize HeightOffset: 4 points 0 0\
*ParamCustomPageSize Orientation: 5 int 0 0'
}

# The IPP queue's description on the same printer, with greyscale chosen as its default the way a
# printer configuration tool sets it.
add_monochrome_queue() {
  lpadmin -p test-mono -E -v "$URI" -P "$ROOT/etc/ppd/test-ipp.ppd" -D "Greyscale by default" 2>/dev/null
  lpadmin -p test-mono -o ColorModel=Gray
}

add_derived_queues() {
  add_derived_queue test-600x300 's/^\*DefaultResolution: 600dpi/*DefaultResolution: 600x300dpi/;s/HWResolution\[600 600\]/HWResolution[600 300]/'
  add_derived_queue test-1200 's/^\*DefaultResolution: 600dpi/*DefaultResolution: 1200dpi/;s/HWResolution\[600 600\]/HWResolution[1200 1200]/'
  add_derived_queue test-custom "$(custom_sizes 612 1008)"
  add_derived_queue test-poster "$(custom_sizes 1440 2160)"
}

start() {
  stop
  ROOT=$(mktemp -d /tmp/velmora-cups.XXXXXX)
  chmod 755 "$ROOT"  # filters run as lp and must traverse it
  mkdir -p "$ROOT"/{log,run,jobs,home,out}
  cat >"$env_file" <<ENV
CUPS_TEST_ROOT='$ROOT'
CUPS_SERVER='$ROOT/run/cups.sock'
CUPS_TEST_JOBS='$ROOT/jobs'
CUPS_TEST_SCALING_JOBS='$ROOT/jobs-scaling'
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
  wait_for 60 test -S "$ROOT/run/dbus.sock"
  start_ipp_printer "Test Photo" "$ROOT/jobs" -s 10,10 -f application/pdf,image/jpeg,image/pwg-raster
  add_everywhere_queue test-ipp "$URI" "Test photo printer"
  add_derived_queues
  add_monochrome_queue
  lpadmin -d test-ipp
  echo "CUPS_TEST_URI='$URI'" >>"$env_file"
  start_ipp_printer "Test Scaling" "$ROOT/jobs-scaling" -a "$here/scaling_printer.conf"
  add_everywhere_queue test-scaling "$URI" "Printer that scales by itself"
  echo "CUPS_TEST_SCALING_URI='$URI'" >>"$env_file"
}

# A scheduler of the command's own, so that commands with their own run in parallel.
run() {
  trap stop EXIT
  trap 'exit 143' TERM INT
  (start)
  local status=0
  VELMORA_CUPS_ENV=$env_file "$@" || status=$?
  return "$status"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  run) shift 2; run "$@" ;;
  *) echo "usage: $0 start|stop ENV_FILE, or run ENV_FILE COMMAND..." >&2; exit 2 ;;
esac
