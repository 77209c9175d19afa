#!/usr/bin/env bash
# Starts the system's print scheduler (CUPS) with one queue whose device is a
# file, and makes that queue the default, so that the print test can read
# what a print sends. Installs nothing: the packages cups-daemon, cups-client
# and cups-bsd must be there. Run as root; safe to run again.
#
#   .ci/start-cups.sh [OUTPUT_FILE]    default /var/spool/veradozi/printed
set -euo pipefail

queue=veradozi-file
output=${1:-/var/spool/veradozi/printed}
files_conf=/etc/cups/cups-files.conf

for tool in cupsd lpadmin lpstat lp; do
  command -v "$tool" >/dev/null || { echo "start-cups: $tool is not installed" >&2; exit 1; }
done

running() { lpstat -r 2>/dev/null | grep -q 'is running'; }

# A queue may only print to a file when the scheduler allows file devices.
changed=no
if ! grep -qx 'FileDevice Yes' "$files_conf"; then
  echo 'FileDevice Yes' >>"$files_conf"
  changed=yes
fi

if running && [ "$changed" = yes ]; then
  # A scheduler started before the change (by the package's service) must
  # read its configuration again from the start.
  if command -v systemctl >/dev/null && systemctl is-active --quiet cups 2>/dev/null; then
    systemctl restart cups
  elif command -v service >/dev/null; then
    service cups restart
  else
    echo "start-cups: a scheduler runs without file devices and cannot be restarted here" >&2
    exit 1
  fi
elif ! running; then
  cupsd  # goes into the background by itself
fi

for _ in $(seq 150); do
  running && break
  sleep 0.2
done
running || { echo "start-cups: the scheduler did not start" >&2; exit 1; }

# The scheduler writes to a file device only through a filter (a raw queue
# sends nothing), so the queue gets a driver whose one filter passes text
# through unchanged: the file then holds exactly the bytes that were printed.
filter_dir=/usr/lib/cups/filter  # the scheduler's own filter directory on Debian
mkdir -p "$filter_dir"
cat >"$filter_dir/veradozi-passthrough" <<'FILTER'
#!/bin/sh
# job user title copies options [file]: the document, unchanged, once.
exec cat "${6:--}"
FILTER
chown root:root "$filter_dir/veradozi-passthrough"
chmod 0755 "$filter_dir/veradozi-passthrough"

ppd=$(mktemp /tmp/veradozi-file.XXXXXX.ppd)
trap 'rm -f "$ppd"' EXIT
cat >"$ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VZFILE.PPD"
*Manufacturer: "Veradozi"
*Product: "(Text to file)"
*ModelName: "Veradozi text to file"
*ShortNickName: "Veradozi text to file"
*NickName: "Veradozi text to file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter: "text/plain 0 veradozi-passthrough"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
PPD

# The scheduler opens the file device for writing but does not create it.
mkdir -p "$(dirname "$output")"
: >"$output"
chmod 0666 "$output"
lpadmin -p "$queue" -E -v "file://$output" -P "$ppd"
lpadmin -d "$queue"
lpstat -d -v "$queue"
