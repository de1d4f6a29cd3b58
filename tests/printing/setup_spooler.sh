#!/usr/bin/env bash
# Makes this machine able to print for the printing test: installs the CUPS
# spooler and its PDF printer, starts the scheduler when it is not running,
# adds the queue vantorell-pdf as the default destination and has the
# scheduler keep each job's data file. Run as root; running it again changes
# nothing that is already set up.
set -euo pipefail

queue=vantorell-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

if [ "$(id -u)" -ne 0 ]; then
  echo "setup_spooler: must run as root (it installs packages and adds a print queue)" >&2
  exit 1
fi

if ! command -v cupsd lp lpstat lpadmin lpoptions cupsctl > /dev/null || [ ! -f "$ppd" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y cups cups-client printer-driver-cups-pdf
fi

# Without systemd nothing starts the scheduler: start it here. It puts
# itself in the background.
scheduler_up() {  # seconds to wait
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    lpstat -r 2> /dev/null | grep -q '^scheduler is running' && return 0
    sleep 0.1
  done
  return 1
}
if ! scheduler_up 1; then
  /usr/sbin/cupsd
  scheduler_up 30 || { echo "setup_spooler: cupsd did not start" >&2; exit 1; }
fi

lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" 2>&1 | grep -v 'drivers are deprecated' || true
lpoptions -d "$queue" > /dev/null
# The scheduler restarts to take the setting, so wait for it again.
cupsctl PreserveJobFiles=Yes
scheduler_up 30 || { echo "setup_spooler: cupsd did not come back after cupsctl" >&2; exit 1; }
lpstat -d -p "$queue"
