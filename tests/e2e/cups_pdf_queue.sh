#!/usr/bin/env bash
# Makes the CUPS queue PDF ready for the end-to-end printing test and prints the directory
# where cups-pdf puts the PDFs of the user running it. Starts cupsd when it is not running
# (nothing else may have started it on a fresh machine) and adds the queue when it is missing.
set -euo pipefail

scheduler_up() { lpstat -r 2>/dev/null | grep -q "is running"; }
if ! scheduler_up; then
  # Another test may be starting it at the same time: the second cupsd gives up, both wait.
  cupsd >/dev/null 2>&1 || true
  for _ in $(seq 300); do scheduler_up && break; sleep 0.1; done
  scheduler_up || { echo "cupsd does not start" >&2; exit 1; }
fi

if ! lpstat -p PDF >/dev/null 2>&1; then
  ppd=$(lpinfo -m | awk '/CUPS-PDF_noopt/ { print $1; exit }')
  [ -n "$ppd" ] || { echo "no cups-pdf PPD (printer-driver-cups-pdf)" >&2; exit 1; }
  lpadmin -p PDF -v cups-pdf:/ -m "$ppd" -E 2>/dev/null
fi
# Text is turned into PostScript by pdftocairo, whose fonts keep their text for pdftotext
# (the default renderer, Ghostscript, makes glyphs that read back as symbols), and every file
# is named after its job, so that jobs with the same title never overwrite each other.
lpadmin -p PDF -o pdftops-renderer-default=pdftocairo -o Label-default=1
cupsenable PDF
cupsaccept PDF

# cups-pdf's "Out" setting, ${HOME} and ${USER} as the user's own.
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
out=${out:-/var/spool/cups-pdf/\$\{USER\}}
out=${out//\$\{HOME\}/$home}
out=${out//\$\{USER\}/$user}
echo "$out"
