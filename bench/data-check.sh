#!/usr/bin/env bash
# Checks fetched benchmark files against bench/data.sha256 (size and
# SHA-256). Usage: data-check.sh FOLDER NAME...
set -euo pipefail
manifest="$(cd "$(dirname "$0")" && pwd)/data.sha256"
cd "$1"
shift
status=0
for name in "$@"; do
  line=$(awk -v n="$name" '$3 == n' "$manifest")
  if [ -z "$line" ]; then echo "$name: not in $manifest" >&2; status=1; continue; fi
  read -r sum size _ <<<"$line"
  if [ ! -f "$name" ] || [ "$(stat -c %s "$name")" != "$size" ] \
    || [ "$(sha256sum "$name" | cut -d' ' -f1)" != "$sum" ]; then
    echo "$name: missing or not the file fetch-large.sh makes (size and SHA-256)" >&2
    status=1
  fi
done
exit $status
