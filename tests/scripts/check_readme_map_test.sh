#!/usr/bin/env bash
# Runs scripts/check_readme_map over small trees: a folder the README's map does not name (a top
# folder without its row, a subfolder missing from its top folder's row, or named only in another
# row) must fail the check and be named; build trees, hidden and empty folders need no row.
set -u
script=$1
fail=0
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

map='# X

## Layout

| folder | what it holds |
|---|---|
| `core/` | `base/` (strings), `model/` (nodes) |
| `app/` | `shell/` (the command line) |

## What it does today

| `ui/` | `view/` is not in the map: this table is another section |'

# case: folders (space-separated) | expected exit status | a folder the report must name
cases=(
  'core/base core/model app/shell|0|'
  'core/base core/model app/shell build/release/x .git/objects core/empty_dir|0|'
  'core/base core/model app/shell app/commands|1|app/commands/'
  'core/base core/model app/shell ui/view|1|ui/'
  'core/base core/model core/shell app/shell|1|core/shell/'
)
for c in "${cases[@]}"; do
  IFS='|' read -r dirs want named <<< "$c"
  rm -rf "${tree:?}"/* "$tree"/.git
  printf '%s\n' "$map" > "$tree/README.md"
  for d in $dirs; do
    mkdir -p "$tree/$d"
    [ "$d" = core/empty_dir ] || touch "$tree/$d/x.cpp"
  done
  out=$(/usr/bin/python3 "$script" "$tree" 2>&1); got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: folders '$dirs': exit $got, expected $want"; echo "$out"; fail=1
  elif [ -n "$named" ] && ! grep -qF "$named" <<< "$out"; then
    echo "FAIL: folders '$dirs': the report does not name $named"; echo "$out"; fail=1
  fi
done
exit $fail
