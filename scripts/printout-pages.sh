#!/usr/bin/env bash
# Page pictures of the printouts in a folder (as tests/printouts/printouts writes them):
# each workbook and document is turned into a PDF by the office suite, each PDF page into
# a PNG, so that a person can read every page as it would come out of the printer.
#   scripts/printout-pages.sh <folder> [resolution, 60 by default]
# The PDFs go to <folder>/pdf, the pictures to <folder>/pages/<name>-<page>.png.
set -euo pipefail
folder=${1:?usage: printout-pages.sh <folder> [resolution]}
dpi=${2:-60}
office=$(command -v libreoffice || command -v soffice || true)
if [ -z "$office" ]; then
  echo "no office suite (libreoffice) installed: nothing converted" >&2
  exit 0
fi
command -v pdftoppm >/dev/null || { echo "pdftoppm (poppler-utils) is needed" >&2; exit 1; }
mkdir -p "$folder/pdf" "$folder/pages"
# A profile of its own, so that a running office suite of the user is left alone.
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
shopt -s nullglob
for f in "$folder"/*.xlsx "$folder"/*.docx; do
  "$office" -env:UserInstallation="file://$profile" --headless --convert-to pdf --outdir "$folder/pdf" "$f" >/dev/null 2>&1 \
    || echo "cannot convert $f" >&2
done
for p in "$folder"/pdf/*.pdf; do
  name=$(basename "$p" .pdf)
  pdftoppm -png -r "$dpi" "$p" "$folder/pages/$name"
done
echo "$(ls "$folder/pages" | wc -l) page(s) in $folder/pages"
