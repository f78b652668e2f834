#!/bin/sh
# Exports the GSDML file of a project with telvari-cli and checks it with xmllint: well-formed,
# every TextId resolves to one text, identifiers unique, every data item at least one byte,
# every listed subslot holding a submodule of the access point,
# the expected input data (none for "-") and station name; then, byte by byte, that the file
# is the ASCII its ISO-8859-1 declaration promises (xmllint would accept a byte-order mark).
# xmllint is installed by scripts/setup, so a missing one is a failure, not a skip.
# Usage: check-gsdml-export.sh TELVARI_CLI PROJECT_DIR OUTPUT_FILE INPUT_LENGTH DNS_NAME
set -eu
cli=$1 project=$2 out=$3 input=$4 dns=$5
fail() {
  echo "$out: $*" >&2
  exit 1
}
command -v xmllint >/dev/null || fail "xmllint is missing: run scripts/setup"
rm -f "$out"
"$cli" export gsdml "$project" -o "$out"
xmllint --noout "$out" || fail "not well-formed"

x() { xmllint --xpath "$1" "$out"; }
el() { echo "//*[local-name()='$1']"; }
[ "$(x "count(//@TextId[not(parent::*[local-name()='Text'])][not(. = $(el Text)/@TextId)])")" = 0 ] ||
  fail "a TextId has no text"
[ "$(x "count($(el Text)[@TextId = preceding-sibling::*/@TextId])")" = 0 ] || fail "a text is defined twice"
[ "$(x "count(//*[@ID][@ID = preceding::*/@ID or @ID = ancestor::*/@ID])")" = 0 ] || fail "an ID is used twice"
[ "$(x "count($(el ModuleItem)[@ModuleIdentNumber = $(el DeviceAccessPointItem)/@ModuleIdentNumber])")" = 0 ] ||
  fail "the module repeats the access point's ident number"
[ "$(x "count($(el DataItem)[not(number(@Length) >= 1)])")" = 0 ] || fail "a data item is shorter than 1 byte"
# Each subslot the access point lists holds one of its submodules; a virtual submodule that
# names no subslot sits in subslot 1.
dap="ancestor::*[local-name()='DeviceAccessPointItem']"
sub="*[local-name()='VirtualSubmoduleItem' or local-name()='InterfaceSubmoduleItem' or local-name()='PortSubmoduleItem']"
[ "$(x "count($(el SubslotItem)[not(@SubslotNumber = $dap//$sub/@SubslotNumber or
    (@SubslotNumber = 1 and $dap//*[local-name()='VirtualSubmoduleItem'][not(@SubslotNumber)]))])")" = 0 ] ||
  fail "a SubslotItem names a subslot that holds no submodule of the access point"
if [ "$input" = - ]; then
  [ "$(x "count($(el Input))")" = 0 ] || fail "input data without inputs"
else
  [ "$(x "string($(el Input)/*[local-name()='DataItem']/@Length)")" = "$input" ] || fail "input length is not $input"
fi
[ "$(x "string($(el Output)/*[local-name()='DataItem']/@Length)")" = 132 ] || fail "output length is not 132"
name=$(x "string($(el DeviceAccessPointItem)/@DNS_CompatibleName)")
[ "$name" = "$dns" ] || fail "DNS_CompatibleName is \"$name\", not \"$dns\""
printf '%s\n' "$name" | grep -Eq '^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$' ||
  fail "DNS_CompatibleName \"$name\" is not a valid station name"

# The first line, byte for byte: a byte-order mark before it would make it differ.
[ "$(head -n 1 "$out")" = "$(printf '<?xml version="1.0" encoding="iso-8859-1"?>\r')" ] ||
  fail "does not begin with its declaration"
[ "$(LC_ALL=C tr -d '\000-\177' < "$out" | wc -c)" = 0 ] || fail "holds bytes beyond ASCII"
echo "xmllint: $out passes"
