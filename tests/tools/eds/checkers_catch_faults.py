#!/usr/bin/env python3
"""Shows that the two checks of exported EDS files can fail: each fault below, put into a
good exported file, must be reported by the check named with it, while the good file passes
both. Usage: checkers_catch_faults.py GOOD.eds NODE"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def replace(old, new, count=1):
    def apply(text):
        if old not in text:
            raise SystemExit(f"fixture lacks {old!r}")
        return text.replace(old, new, count)
    return apply


# (what, check, change of the file's text); "rules" is check_eds.py, "canopen" the npm reader.
FAULTS = [
    ("a key given twice", "rules", replace("FileVersion=1\r\n", "FileVersion=1\r\nFileVersion=2\r\n")),
    ("a section given twice", "rules", replace("[Comments]\r\nLines=0\r\n", "[Comments]\r\nLines=0\r\n\r\n[Comments]\r\nLines=0\r\n")),
    ("LF line ends", "rules", lambda t: t.replace("\r\n", "\n")),
    ("SubNumber unlike the sub-sections", "rules", replace("SubNumber=3\r\nParameterName=Heartbeat", "SubNumber=4\r\nParameterName=Heartbeat")),
    ("sub 0 of a record not UNSIGNED8", "rules",
     replace("[1018sub0]\r\nParameterName=number of entries\r\nObjectType=0x07\r\nDataType=0x0005",
             "[1018sub0]\r\nParameterName=number of entries\r\nObjectType=0x07\r\nDataType=0x0006")),
    ("an object in no list", "rules", replace("SupportedObjects=3\r\n1=0x1000\r\n2=0x1001\r\n3=0x1018\r\n",
                                               "SupportedObjects=2\r\n1=0x1000\r\n2=0x1018\r\n")),
    ("a listed object without its section", "rules", replace("8=0x1280\r\n", "8=0x1281\r\n")),
    ("a mapping of more than 64 bits", "rules", replace("=0x70000108\r\n", "=0x70000148\r\n")),
    ("a sub-index with a leading zero", "rules", replace("[1001]", "[1001sub01]")),
    ("a mapping to an object that is not there", "canopen", replace("[7000sub1]", "[7000subF]")),
    ("a record with a data type", "canopen", replace("SubNumber=5\r\nParameterName=Identity Object\r\nObjectType=0x09\r\n",
                                                    "SubNumber=5\r\nParameterName=Identity Object\r\nObjectType=0x09\r\nDataType=0x0007\r\n")),
    ("a PDO more than the device info counts", "canopen", replace("NrOfRXPDO=", "NrOfRXPDO=1")),
]


def run(check, path, node):
    command = [sys.executable, os.path.join(here, "check_eds.py"), path] if check == "rules" else \
        [node, os.path.join(here, "canopen_check.js"), path]
    return subprocess.run(command, capture_output=True, text=True)


def main():
    good_path, node = sys.argv[1], sys.argv[2]
    good = open(good_path, "rb").read().decode("ascii")
    failures = 0
    for check in ("rules", "canopen"):
        r = run(check, good_path, node)
        if r.returncode != 0:
            print(f"FAIL: the good file does not pass {check}:\n{r.stdout}{r.stderr}")
            failures += 1
    with tempfile.TemporaryDirectory() as folder:
        for what, check, change in FAULTS:
            path = os.path.join(folder, "fault.eds")
            with open(path, "wb") as f:
                f.write(change(good).encode("ascii"))
            r = run(check, path, node)
            if r.returncode == 0:
                print(f"FAIL: {check} passes {what}")
                failures += 1
            else:
                print(f"ok: {check} reports {what}: {(r.stdout + r.stderr).strip().splitlines()[0]}")
    print(f"{len(FAULTS) + 2 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
