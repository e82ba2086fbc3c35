"""The scenes of the recorded sessions look as their golden pictures
(tests/replays/goldens/) show, within felt-shots' tolerance for
anti-aliasing; a changed picture fails with its difference image named. After a
change meant to alter them (or after re-recording the tapes), update them with

    python3 tests/replays/goldens_test.py --update --build build

    python3 goldens_test.py --felt F --shots S --tapes DIR --modules DIR --work DIR"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
GOLDENS = os.path.join(HERE, "goldens")
# The scenes pictured, by tape: few, and the ones example modules are judged by.
SCENES = {
    "guest_to_lobby": ("CCLoginScene", "CCMainScene"),
    "dragon_tiger_round": ("PlaySceneBase",),
}


def scene_pictures(felt, tapes, modules, out):
    """Replays each tape of SCENES with --screenshots and copies the picture
    of each of its scenes to OUT/TAPE-SCENE.png; the reasons it could not."""
    problems = []
    os.makedirs(out, exist_ok=True)
    for tape, scenes in SCENES.items():
        with tempfile.TemporaryDirectory() as shots:
            run = subprocess.run([felt, "--replay", os.path.join(tapes, tape + ".jsonl"), "--modules-dir", modules,
                                  "--screenshots", shots], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True, timeout=60)
            if run.returncode != 0:
                problems.append("%s: the replay failed (%d): %s" % (tape, run.returncode, run.stderr[-600:]))
            names = sorted(os.listdir(shots))
            for scene in scenes:
                found = [n for n in names if n.endswith("-%s-scene.png" % scene)]
                if not found:
                    problems.append("%s: no picture of %s among %s" % (tape, scene, names))
                    continue
                shutil.copyfile(os.path.join(shots, found[-1]), os.path.join(out, "%s-%s.png" % (tape, scene)))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--update", action="store_true", help="write the goldens anew")
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--felt")
    parser.add_argument("--shots")
    parser.add_argument("--tapes", default=HERE)
    parser.add_argument("--modules", default=os.path.join(SOURCE, "modules"))
    parser.add_argument("--work")
    args = parser.parse_args()
    felt = args.felt or os.path.join(args.build, "bin", "felt")
    if args.update:
        shutil.rmtree(GOLDENS, ignore_errors=True)
        problems = scene_pictures(felt, args.tapes, args.modules, GOLDENS)
        for problem in problems:
            print("FAIL", problem)
        print("goldens written to", GOLDENS)
        return 1 if problems else 0
    shutil.rmtree(args.work, ignore_errors=True)
    now = os.path.join(args.work, "pictures")
    problems = scene_pictures(felt, args.tapes, args.modules, now)
    compared = subprocess.run([args.shots, "compare", GOLDENS, now, "--diff", os.path.join(args.work, "diff")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
    if compared.returncode != 0:
        problems.append("the pictures changed (update with: python3 tests/replays/goldens_test.py --update "
                        "--build BUILD):\n" + compared.stdout)
    for problem in problems:
        print("FAIL", problem)
    print("%d passed, %d failed" % (0 if problems else 1, 1 if problems else 0))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
