#!/usr/bin/env bash
# scripts/check-includes on a tree of one file holding one include, case by
# case: the file, what it includes, and whether the check takes it.
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
while read -r file inc verdict; do
  rm -rf "$tmp/t"
  mkdir -p "$tmp/t/$(dirname "$file")"
  printf '// one include\n#include "%s"\n' "$inc" >"$tmp/t/$file"
  if out=$(bash "$check" "$tmp/t"); then got=taken; else got=refused; fi
  if [ "$got" != "$verdict" ]; then
    echo "FAIL: $file including $inc was $got, not $verdict:"; echo "$out"; fail=1
  elif [ "$got" = refused ] && ! grep -q "^$file:" <<<"$out"; then
    echo "FAIL: the refusal of $file does not name it:"; echo "$out"; fail=1
  fi
done <<'CASES'
applet/base/globals.cpp          applet/model/atm_devices.h   refused
applet/model/atm_devices.h       applet/config/reg_edit.h     refused
applet/driver/enabler.h          platform/kit/app.h           refused
applet/setup/les_pg.h            applet/stats/lec_page.h      refused
applet/stats/timer_page.cpp      applet/setup/config_page.h   refused
applet/widgets/my_table.cpp      applet/driver/req_param.h    refused
applet/stats/global/global_dlg.h applet/stats/timer_page.h    taken
applet/shell/main_dlg.cpp        applet/base/applet_log.h     taken
applet/config/reg_edit.cpp       sectfile/sect_frame.h        taken
agents/lec/lecvars.cpp           agents/atm/atmvars.h         refused
agents/common/sect/x.cpp         agents/lec/lecvars.h         refused
tools/update/update.cpp          applet/base/addr_text.h      refused
bench/lec_tick.cpp               applet/stats/lec_page.h      taken
bench/device_bench.cpp           applet/stats/lec_page.h      refused
applet/setup/setup_test.cpp      applet/shell/main_dlg.h      taken
elsewhere/x.cpp                  dai/dai_api.h                refused
CASES
exit $fail
