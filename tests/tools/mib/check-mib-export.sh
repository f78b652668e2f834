#!/bin/sh
# Exports the MIB of a project with telvari-cli and has smilint judge it: any message of
# severity 0 to 3 (errors), a descriptor that differs from another only in letter case or one
# that defines a name of an imported module again (SNMPv2-SMI's `internet`, ...) fails.
# The tools are installed by scripts/setup, so a missing one is a failure, not a skip.
# Usage: check-mib-export.sh TELVARI_CLI PROJECT_DIR OUTPUT_FILE
set -eu
cli=$1 project=$2 out=$3
mibs="$(dirname "$0")/node_modules/net-snmp/lib/mibs"
if ! command -v smilint >/dev/null; then
  echo "smilint is missing: run scripts/setup" >&2
  exit 1
fi
if [ ! -f "$mibs/SNMPv2-SMI.mib" ]; then
  echo "the base MIB modules are missing in $mibs: run scripts/setup" >&2
  exit 1
fi
rm -f "$out"
"$cli" export mib "$project" -o "$out"
# smilint's exit code is 0 whatever it finds, so its report is read instead.
report=$(SMIPATH="$mibs" smilint -l 6 -s "$out" 2>&1)
errors=$(printf '%s\n' "$report" | grep -E ': \[[0-3]\] |only in case|redefinition of identifier' || true)
if [ -n "$errors" ]; then
  printf '%s\n' "$errors" >&2
  exit 1
fi
# Sanity: the report came from a parsed module (its notifications are named in it).
printf '%s\n' "$report" | grep -q "notification \`trapval1'" || { echo "smilint did not read the module" >&2; exit 1; }
echo "smilint: no errors in $out"
