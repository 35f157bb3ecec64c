#!/usr/bin/env bash
# Runs scripts/check_layers over small trees: each wrong include must fail the check and name
# the file, and includes that follow the layers must pass.
set -u
script=$1
fail=0
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# case: file | line written into it | expected exit status (0 passes, 1 fails)
cases=(
  'layout/elements/x.cpp|#include "core/model/ceq.h"|0'
  'core/model/x.cpp|#include "layout/elements/elem_box.h"|1'
  'platform/draw/x.cpp|#include "core/base/mystring.h"|1'
  'convert/tree/x.cpp|#include "layout/paint/ceqn_draw.h"|1'
  'convert/tree/x.cpp|#include "platform/system/system.h"|1'
  'convert/tree/x.cpp|#include "core/base/mystring.h"|0'
  'editing/editor/x.cpp|#include "app/program_settings.h"|1'
  'app/x.cpp|#include "editing/editor/ceqn_editor.h"|0'
  'app/x.cpp|#include <QWidget>|1'
  'layout/x.cpp|#include <QtCore/QString>|1'
  'ui/gui/x.cpp|#include <QWidget>|0'
  'core/x.cpp|#include <vector>|0'
  'editing/actions/x.cpp|#include "editing/editor/ceqn_editor.h"|0'
  'editing/commands/x.cpp|#include "editing/palette/palette_handlers.h"|0'
  'editing/insert/x.cpp|#include "editing/insert/inserters.h"|0'
  'editing/editor/x.cpp|#include "editing/actions/caction_move.h"|1'
  'editing/actions/x.cpp|#include "editing/insert/inserters.h"|1'
  'editing/palette/x.cpp|#include "editing/commands/x.h"|1'
  'editing/editor/x.h|#include "editing/palette/palette_handlers.h"|1'
  'editing/newfolder/x.cpp|#include "editing/editor/ceqn_editor.h"|1'
  # inside layout/: glyphs <- geometry, stretchy <- elements <- templates <- layout/'s top <- paint
  'layout/elements/chars/x.cpp|#include "layout/glyphs/glyph_painter.h"|0'
  'layout/stretchy/x.cpp|#include "layout/glyphs/glyph_painter.h"|0'
  'layout/paint/x.cpp|#include "layout/elements/chars/elem_accent.h"|0'
  'layout/paint/x.cpp|#include "layout/stretchy/cvariable_box.h"|0'
  'layout/x.cpp|#include "layout/templates/ctempl_element.h"|0'
  'layout/elements/boxes/x.cpp|#include "layout/elements/chars/char_painting.h"|0'
  'layout/elements/chars/x.cpp|#include "layout/paint/ceqn_draw.h"|1'
  'layout/stretchy/x.cpp|#include "layout/paint/ceqn_draw.h"|1'
  'layout/glyphs/x.cpp|#include "layout/elements/chars/elem_accent.h"|1'
  'layout/stretchy/x.cpp|#include "layout/geometry/placement.h"|1'
  'layout/templates/x.cpp|#include "layout/element_table.h"|1'
  'layout/x.cpp|#include "layout/paint/ceqn_draw.h"|1'
  'layout/shapes/x.cpp|#include "layout/glyphs/glyph_painter.h"|1'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<< "$c"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '// test\n%s\n' "$line" > "$tree/$file"
  out=$(/usr/bin/python3 "$script" "$tree" 2>&1); got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $file with '$line': exit $got, expected $want"; echo "$out"; fail=1
  elif [ "$want" = 1 ] && ! grep -q "^$file:2:" <<< "$out"; then
    echo "FAIL: $file with '$line': the report does not name $file:2"; echo "$out"; fail=1
  fi
done
exit $fail
