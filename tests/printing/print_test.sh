#!/usr/bin/env bash
# Prints the receipt example through PRN: to the real spooler's default
# destination and checks that the spooler received the document byte for
# byte and that the PDF printer made a PDF of it. It needs a running CUPS
# scheduler with a cups-pdf default queue that keeps job files
# (tests/printing/setup_spooler.sh sets that up, as root); without one it
# fails and says why.
set -u
binary=$1
source_dir=$2

fail() { echo "FAIL: $*"; exit 1; }
hint="run tests/printing/setup_spooler.sh as root, or leave this test out with ctest -LE printing"

for tool in lp lpstat; do
  command -v "$tool" > /dev/null || fail "$tool is not installed (package cups-client); $hint"
done
lpstat -r 2> /dev/null | grep -q '^scheduler is running' || fail "the CUPS scheduler cupsd is not running; $hint"
destination=$(lpstat -d 2> /dev/null | sed -n 's/^system default destination: //p')
[ -n "$destination" ] || fail "the spooler has no default destination; $hint"

jobs_of() { lpstat -W "$1" -o "$destination" 2> /dev/null | awk '{print $1}' | sort; }
before=$(jobs_of all)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$source_dir/examples/receipt.txt" "$scratch/"
(cd "$scratch" && "$binary" receipt.txt PRN: < /dev/null > console.txt 2> errors.txt)
status=$?
[ $status -eq 0 ] || { cat "$scratch/errors.txt"; fail "vantorell ended with status $status"; }

mapfile -t new_jobs < <(comm -13 <(echo "$before") <(jobs_of all))
[ ${#new_jobs[@]} -eq 1 ] ||
  fail "expected one new job on $destination, found ${#new_jobs[@]}: ${new_jobs[*]}"
job=${new_jobs[0]}
number=${job##*-}

for ((i = 0; i < 600; i++)); do
  jobs_of completed | grep -qx "$job" && break
  sleep 0.1
done
jobs_of completed | grep -qx "$job" || fail "job $job did not complete within 60 seconds"

# The scheduler keeps the document it was handed as d<job>-001 in its spool.
spool=$(awk '$1 == "RequestRoot" {print $2}' /etc/cups/cups-files.conf 2> /dev/null)
data=${spool:-/var/spool/cups}/$(printf 'd%05d-001' "$number")
[ -e "$data" ] || fail "no data file $data for job $job (does the scheduler keep job files? cupsctl PreserveJobFiles=Yes)"
[ -r "$data" ] || fail "cannot read $data (the spool is readable by root and group lp only)"
cmp "$source_dir/examples/receipt.expected" "$data" || fail "the spooled document differs from examples/receipt.expected"

# cups-pdf writes the PDF to the user's ~/PDF, or for a user it does not
# know to its folder for anonymous jobs, named after the job.
home=$(getent passwd "$(id -un)" | cut -d: -f6)
pdf=
for ((i = 0; i < 100; i++)); do
  pdf=$(find "$home/PDF" /var/spool/cups-pdf/ANONYMOUS -maxdepth 1 \
             \( -name "*-job_$number.pdf" -o -name "job_$number-*.pdf" \) 2> /dev/null | head -n 1)
  [ -n "$pdf" ] && break
  sleep 0.1
done
if [ -z "$pdf" ]; then
  ls -l "$home/PDF" /var/spool/cups-pdf/ANONYMOUS 2>&1
  fail "job $job completed but cups-pdf made no PDF for it in $home/PDF or /var/spool/cups-pdf/ANONYMOUS"
fi
[ "$(head -c 5 "$pdf")" = "%PDF-" ] || fail "$pdf is not a PDF"

echo "job $job on $destination: spooled document matches, PDF $pdf"
rm -f "$pdf"
