"""The flight recorder of a debug run: a script error that reaches the trap
has the last minute of the run written as a replay file into the writable
folder, the error report names it, and the file replays to the error.

    python3 flight_record_test.py --felt F --modules DIR --settings FILE --work DIR"""

import argparse
import os
import re
import shutil
import subprocess
import sys

FAULT = 'error("a fault for the flight recorder")'
AFTER = 'gt.log("LoginSession: schemas registered"'


def main():
    parser = argparse.ArgumentParser()
    for name in ("felt", "modules", "settings", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    modules = os.path.join(args.work, "modules")
    writable = os.path.join(args.work, "writable")
    shutil.copytree(args.modules, modules)
    session = os.path.join(modules, "login", "llogin", "LoginSession.lua")
    with open(session, encoding="utf-8") as f:
        lines = f.read().split("\n")
    at = [i for i, line in enumerate(lines) if AFTER in line]
    if not at:
        sys.exit("the login module no longer logs its schemas: pick another line to fail after")
    lines.insert(at[0] + 1, FAULT)
    with open(session, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))

    failures = []
    run = subprocess.run([args.felt, "--settings", args.settings, "--modules-dir", modules, "--writable-dir", writable,
                          "--seconds", "3"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
    named = re.findall(r"flight record: (\S+)", run.stdout)
    records = sorted(n for n in os.listdir(writable) if n.startswith("flight-")) if os.path.isdir(writable) else []
    if run.returncode != 0 or len(named) != 1 or [os.path.basename(n) for n in named] != records:
        failures.append("the record: status %d, named %s, written %s" % (run.returncode, named, records))
    else:
        replay = subprocess.run([args.felt, "--replay", named[0], "--modules-dir", modules], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=60)
        if replay.returncode != 0 or "a fault for the flight recorder" not in replay.stdout:
            failures.append("the replay: status %d, %s" % (replay.returncode, replay.stdout[-800:]))
    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (1 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
