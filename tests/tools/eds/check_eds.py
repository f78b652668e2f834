#!/usr/bin/env python3
"""Checks an exported EDS file.

First Python's configparser in strict mode reads it (a section or a key given twice is an
error). Then the rules that neither it nor the CANopen reader of the tests enforce:
ASCII with CR LF line ends; every object the lists name has its section and every object
section is named by exactly one list, with SupportedObjects counting the entries; a RECORD
or ARRAY has exactly SubNumber sub-sections, sub 0 among them, of type UNSIGNED8; a VAR has
none; sub-indices are written in hexadecimal without leading zeros; each PDO mapping maps
objects that exist and allow mapping, 64 bits at most; the PDO counts of the device info
match the PDO sections. Prints the problems; exit 1 if any.
"""
import configparser
import re
import sys

LISTS = ("MandatoryObjects", "OptionalObjects", "ManufacturerObjects")
OBJECT = re.compile(r"^([0-9A-F]{4})$")
SUB = re.compile(r"^([0-9A-F]{4})SUB([0-9A-F]+)$")
UNSIGNED8 = 0x0005
BITS = {0x0001: 1, 0x0002: 8, 0x0003: 16, 0x0004: 32, 0x0005: 8, 0x0006: 16, 0x0007: 32}


def number(text):
    return int(text, 0)


def check(path):
    problems = []
    raw = open(path, "rb").read()
    try:
        raw.decode("ascii")
    except UnicodeDecodeError as e:
        problems.append(f"not ASCII at byte {e.start}")
    if raw.replace(b"\r\n", b"").count(b"\n") or raw.replace(b"\r\n", b"").count(b"\r"):
        problems.append("a line does not end with CR LF")

    eds = configparser.ConfigParser(strict=True, interpolation=None)
    eds.optionxform = str  # keys as written; duplicates are still found by their exact spelling
    try:
        eds.read_string(raw.decode("ascii", "replace"), source=path)
    except configparser.Error as e:
        return problems + [f"configparser: {e}"]

    # Section names are compared in upper case, as readers match them.
    sections = {s.upper(): eds[s] for s in eds.sections()}
    written = {s.upper(): s for s in eds.sections()}
    if len(sections) != len(eds.sections()):
        problems.append("two sections differ only in letter case")
    objects = {m.group(1) for s in sections if (m := OBJECT.match(s))}

    listed = {}
    for name in LISTS:
        if name.upper() not in sections:
            problems.append(f"[{name}] is missing")
            continue
        entries = sections[name.upper()]
        count = number(entries.get("SupportedObjects", "-1"))
        keys = [k for k in entries if k != "SupportedObjects"]
        if keys != [str(k) for k in range(1, count + 1)]:
            problems.append(f"[{name}] SupportedObjects={count} but its entries are {keys}")
        for k in keys:
            index = f"{number(entries[k]):04X}"
            if index in listed:
                problems.append(f"0x{index} is listed in [{listed[index]}] and [{name}]")
            listed[index] = name
            if index not in objects:
                problems.append(f"[{name}] lists 0x{index}, which has no section")
    for index in sorted(objects - listed.keys()):
        problems.append(f"[{index}] is in no object list")

    subs = {}
    for s in sections:
        if m := SUB.match(s):
            index, sub = m.group(1), m.group(2)
            if written[s][7:] != f"{int(sub, 16):X}":
                problems.append(f"[{written[s]}]: sub-index not in upper-case hexadecimal without leading zeros")
            if index not in objects:
                problems.append(f"[{s}] has no object [{index}]")
            subs.setdefault(index, {})[int(sub, 16)] = sections[s]
        elif not OBJECT.match(s) and s not in ("FILEINFO", "DEVICEINFO", "COMMENTS", "DUMMYUSAGE") + tuple(
                n.upper() for n in LISTS):
            problems.append(f"[{s}] is no section an EDS has")

    def entry(index, sub):
        if sub == 0 and index not in subs:
            return sections.get(index)
        return subs.get(index, {}).get(sub)

    for index in sorted(objects):
        obj = sections[index]
        kind = number(obj.get("ObjectType", "0x7"))
        own = subs.get(index, {})
        if kind in (0x8, 0x9):
            if number(obj.get("SubNumber", "-1")) != len(own):
                problems.append(f"[{index}] SubNumber={obj.get('SubNumber')} but {len(own)} sub-sections")
            if 0 not in own:
                problems.append(f"[{index}] has no sub 0")
            elif number(own[0].get("DataType", "-1")) != UNSIGNED8:
                problems.append(f"[{index}sub0] DataType={own[0].get('DataType')} is not UNSIGNED8")
            for key in ("DataType", "AccessType", "DefaultValue", "PDOMapping"):
                if key in obj:
                    problems.append(f"[{index}] is a record or array yet has {key}")
        elif kind == 0x7:
            if own:
                problems.append(f"[{index}] is a VAR yet has sub-sections")
            for key in ("DataType", "AccessType"):
                if key not in obj:
                    problems.append(f"[{index}] has no {key}")
        else:
            problems.append(f"[{index}] ObjectType={obj.get('ObjectType')} is not VAR, ARRAY or RECORD")

    device = sections.get("DEVICEINFO", {})
    for key, base in (("NrOfRXPDO", 0x1400), ("NrOfTXPDO", 0x1800)):
        present = sum(1 for i in objects if base <= int(i, 16) < base + 0x200)
        if number(device.get(key, "-1")) != present:
            problems.append(f"{key}={device.get(key)} but {present} PDO communication sections")
    for index in sorted(objects):
        value = int(index, 16)
        if not (0x1600 <= value < 0x1800 or 0x1A00 <= value < 0x1C00):
            continue
        own = subs.get(index, {})
        count = number(own[0]["DefaultValue"]) if 0 in own else 0
        bits = 0
        for j in range(1, count + 1):
            if j not in own:
                problems.append(f"[{index}] maps {count} entries but has no sub {j:X}")
                continue
            mapping = number(own[j]["DefaultValue"])
            target, sub, length = mapping >> 16, (mapping >> 8) & 0xFF, mapping & 0xFF
            bits += length
            obj = entry(f"{target:04X}", sub)
            where = f"[{index}sub{j:X}] maps 0x{target:04X} sub {sub}"
            if obj is None:
                problems.append(f"{where}, which does not exist")
            elif obj.get("PDOMapping", "0") != "1":
                problems.append(f"{where}, which does not allow PDO mapping")
            elif BITS.get(number(obj.get("DataType", "0"))) != length:
                problems.append(f"{where} with {length} bits, unlike its data type")
        if bits > 64:
            problems.append(f"[{index}] maps {bits} bits, more than 64")
    return problems


def main():
    if len(sys.argv) != 2:
        print("usage: check_eds.py FILE.eds", file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(f"{sys.argv[1]}: {p}")
    if not problems:
        print(f"{sys.argv[1]}: configparser (strict) and the EDS rules pass")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
