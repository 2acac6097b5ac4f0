#!/usr/bin/env bash
# Checks that the C++ sources keep to .clang-format. With no arguments every
# tracked source is checked; with a git revision, only the files changed since.
# Prints the files that differ and exits with 1 when there are any; reformat
# them with: clang-format -i <file>...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [[ $# -gt 0 ]]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[[ ${#files[@]} -eq 0 ]] && exit 0

# clang-format names each file that differs in its warnings ("file:line:col").
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 >/dev/null |
  grep -oE '^[^:]+\.(cpp|h):' | sort -u | tr -d ':' || true)
if [[ -n "$report" ]]; then
  echo "These files do not keep to .clang-format (run clang-format -i on them):" >&2
  sed 's/^/  /' <<<"$report" >&2
  exit 1
fi
echo "Formatting: ${#files[@]} files keep to .clang-format."
