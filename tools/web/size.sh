#!/bin/bash
# The page's download, raw and gzipped (gzip -9, as a server would send it), per build:
# tools/web/size.sh [BUILD_WEB_DIR]. The page itself (lumaveil.html) is left out: 2 KB.
set -euo pipefail
dir="${1:-$(cd "$(dirname "$0")/../.." && pwd)/build-web}"
kb() { echo "$(( ($1 + 512) / 1024 )) KiB"; }
for flavour in "" -mt; do
  [ -f "$dir/lumaveil$flavour.wasm" ] || continue
  total=0 total_gz=0 line=""
  for file in "$dir/lumaveil$flavour".{wasm,js,data} "$dir/lumaveil$flavour".worker.js; do
    [ -f "$file" ] || continue
    raw=$(stat -c %s "$file")
    gz=$(gzip -9 -c "$file" | wc -c)
    total=$((total + raw)) total_gz=$((total_gz + gz))
    line+="  ${file##*/} $(kb "$raw") ($(kb "$gz") gzipped)"
  done
  echo "lumaveil$flavour: $(kb $total) ($(kb $total_gz) gzipped):$line"
done
