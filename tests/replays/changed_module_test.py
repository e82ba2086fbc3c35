"""A changed module against a recorded session: refused by default with the
module named in one line, and with --replay-changed-modules replayed to the
first output that differs, named with its tick, what was recorded and what
came.

    python3 changed_module_test.py --felt F --tape T --modules DIR --work DIR"""

import argparse
import os
import shutil
import subprocess
import sys

RECORDED = "LoginSession: schemas registered"
CHANGED = "LoginSession: schemas now registered"


def main():
    parser = argparse.ArgumentParser()
    for name in ("felt", "tape", "modules", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    modules = os.path.join(args.work, "modules")
    shutil.copytree(args.modules, modules)
    session = os.path.join(modules, "login", "llogin", "LoginSession.lua")
    with open(session, encoding="utf-8") as f:
        text = f.read()
    if RECORDED not in text:
        sys.exit("the login module no longer logs '%s': pick another line to change" % RECORDED)
    with open(session, "w", encoding="utf-8") as f:
        f.write(text.replace(RECORDED, CHANGED))

    failures = []

    def replay(*extra):
        return subprocess.run([args.felt, "--replay", args.tape, "--modules-dir", modules, *extra],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)

    refused = replay()
    lines = refused.stderr.strip().splitlines()
    if refused.returncode != 2 or len(lines) != 1 or "module login differs from the recording" not in lines[0]:
        failures.append("refusal: status %d, stderr %r" % (refused.returncode, refused.stderr))

    replayed = replay("--replay-changed-modules")
    err = replayed.stderr
    expected = [line for line in err.splitlines() if line.strip().startswith("expected:")]
    got = [line for line in err.splitlines() if line.strip().startswith("got:")]
    if (replayed.returncode != 1 or "the replay differs at tick" not in err or len(expected) != 1 or
            RECORDED not in expected[0] or len(got) != 1 or CHANGED not in got[0]):
        failures.append("difference: status %d, stderr %r" % (replayed.returncode, err[-2000:]))

    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (2 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
