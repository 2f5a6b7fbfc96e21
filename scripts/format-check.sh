#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from .clang-format; prints the
# files that do. Mend with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r file; do
    if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file" >&2
        bad=1
    fi
done < <(git ls-files '*.cpp' '*.h')
exit "$bad"
