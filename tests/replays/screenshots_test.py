"""A replay with --screenshots shows the recorded session's scenes, with no
network: a picture of each scene it reached, the lobby among them.

    python3 screenshots_test.py --felt F --tape T --modules DIR --work DIR"""

import argparse
import os
import shutil
import subprocess
import sys

SCENES = ("FirstScene", "UpdateScene", "CCLoginScene", "CCMainScene")


def main():
    parser = argparse.ArgumentParser()
    for name in ("felt", "tape", "modules", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    shots = os.path.join(args.work, "shots")
    run = subprocess.run([args.felt, "--replay", args.tape, "--modules-dir", args.modules, "--screenshots", shots],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)
    names = sorted(os.listdir(shots)) if os.path.isdir(shots) else []
    missing = [s for s in SCENES if not any(n.endswith("-%s-scene.png" % s) for n in names)]
    failed = run.returncode != 0 or missing
    if failed:
        print("FAIL status %d, missing %s, pictures %s, stderr %r" % (run.returncode, missing, names, run.stderr))
    print("%d passed, %d failed" % (0 if failed else 1, 1 if failed else 0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
