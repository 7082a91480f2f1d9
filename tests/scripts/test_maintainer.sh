#!/usr/bin/env bash
# Who scripts/package.sh names as the package's Maintainer, from DEBFULLNAME
# and DEBEMAIL as dch reads them, and what it refuses before any build
# (--maintainer builds nothing).
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/package.sh
project=$(sed -n 's/^Maintainer: //p' "$(dirname "$script")/../debian/control")
fails=0
# DEBFULLNAME | DEBEMAIL | status | the field printed, or words of the refusal
cases=(
  "||0|$project"
  "Ann Example|ann@example.org|0|Ann Example <ann@example.org>"
  "|Ann Example <ann@example.org>|0|Ann Example <ann@example.org>"
  "|Ann Example<ann@example.org>|0|Ann Example <ann@example.org>"
  "Bo Other|Ann Example <ann@example.org>|0|Bo Other <ann@example.org>"
  "|ann@example.org|1|set both DEBFULLNAME and DEBEMAIL"
  "Ann Example||1|set both DEBFULLNAME and DEBEMAIL"
  "|Ann Example <not an address>|1|is not a mail address"
  "Ann, Example|ann@example.org|1|must not hold <, > or a comma"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name email want words <<< "$c"
  out=$(env -u DEBFULLNAME -u DEBEMAIL ${name:+DEBFULLNAME="$name"} ${email:+DEBEMAIL="$email"} \
    bash "$script" --maintainer 2>&1)
  status=$?
  if [ "$status" != "$want" ]; then
    echo "FAIL: [$name] [$email]: status $status, wanted $want ($out)" >&2
    fails=$((fails + 1))
  elif [ "$want" = 0 ] && [ "$out" != "$words" ]; then
    echo "FAIL: [$name] [$email]: Maintainer [$out], wanted [$words]" >&2
    fails=$((fails + 1))
  elif [ "$want" != 0 ] && ! grep -qF -- "$words" <<< "$out"; then
    echo "FAIL: [$name] [$email]: wanted \"$words\" in: $out" >&2
    fails=$((fails + 1))
  fi
done
[ "$fails" -eq 0 ] || exit 1
echo "all checks passed"
