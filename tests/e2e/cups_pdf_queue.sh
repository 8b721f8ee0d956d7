#!/usr/bin/env bash
# A CUPS scheduler of the test's own: its configuration, spool, logs and PDFs all live in DIR,
# it listens only on DIR/cups.sock, and it has one queue, PDF, on cups-pdf. The machine's own
# cupsd, queues and /etc/cups are never read or changed.
#   cups_pdf_queue.sh start DIR   starts it and makes the queue ready; CUPS_SERVER=DIR/cups.sock
#                                 then reaches it, and cups-pdf writes into DIR/pdf
#   cups_pdf_queue.sh stop DIR    stops it
# cups-pdf writes a PDF only when the scheduler runs it as root; run as anyone else, start
# still brings up the scheduler but makes no PDF queue and says so with exit status 3.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
dir=$(realpath "$2")
export CUPS_SERVER="$dir/cups.sock"
# cupsd and lpadmin live in sbin, which an ordinary user's PATH may leave out.
export PATH="$PATH:/usr/sbin:/sbin"

case $1 in
  stop)
    [ -f "$dir/cupsd.pid" ] || exit 0
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || exit 0
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
    exit 0
    ;;
  start) ;;
  *) usage ;;
esac

mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,pdf,cups-pdf-spool}
# As root, the scheduler runs its filters as lp, which must reach the spool and the PPD.
chmod 755 "$dir" "$dir"/*
chmod 1777 "$dir/spool/tmp" "$dir/cups-pdf-spool"
group=$(id -gn)

cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
SystemGroup $group
FatalErrors none
EOF
cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$dir/etc/cups-pdf.conf" <<EOF
Out $dir/pdf
Spool $dir/cups-pdf-spool
Log $dir/log
AnonDirName $dir/pdf
UserPrefix
Grp $group
DecodeHexStrings 1
EOF

cupsd=(cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf")
if [ "$(id -u)" -eq 0 ]; then
  # cups-pdf reads its settings only from /etc/cups: the scheduler gets a mount namespace of
  # its own in which ours stand there, so the machine's file is neither read nor changed.
  unshare --mount --propagation private sh -c \
    'mount --bind "$0" /etc/cups/cups-pdf.conf && exec "$@"' "$dir/etc/cups-pdf.conf" \
    "${cupsd[@]}" </dev/null >"$dir/log/cupsd.out" 2>&1 &
else
  "${cupsd[@]}" </dev/null >"$dir/log/cupsd.out" 2>&1 &
fi
echo $! >"$dir/cupsd.pid"
up() { lpstat -r 2>/dev/null | grep -q "is running"; }
for _ in $(seq 300); do up && break; kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break; sleep 0.05; done
up || { echo "cupsd does not start:" >&2; cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 || true; exit 1; }

[ "$(id -u)" -eq 0 ] || { echo "cups-pdf makes PDFs only for a scheduler run as root" >&2; exit 3; }
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -f "$ppd" ] || { echo "no $ppd (printer-driver-cups-pdf)" >&2; exit 1; }
# Text is turned into PostScript by pdftocairo, whose fonts keep their text for pdftotext
# (the default renderer, Ghostscript, makes glyphs that read back as symbols), and every file
# is named after its job, so that jobs with the same title never overwrite each other.
lpadmin -p PDF -v cups-pdf:/ -P "$ppd" -E \
  -o pdftops-renderer-default=pdftocairo -o Label-default=1
cupsenable PDF
cupsaccept PDF
