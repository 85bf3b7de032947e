#!/usr/bin/env bash
# Fails when a C++ file differs from what the repository's .clang-format makes of it; prints the
# places. Fix with: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench fuzz -name '*.h' -o -name '*.cpp' | sort)
if [[ "${1:-}" == "--fix" ]]; then
  exec clang-format-14 -i "${files[@]}"
fi
exec clang-format-14 --dry-run --Werror "${files[@]}"
