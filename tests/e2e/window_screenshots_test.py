"""--window with --screenshots shows a real window and still saves the
screenshots (the screenshots' renderer once started SDL on its off-screen
driver first, so the window never showed). Needs Debian's xvfb and
x11-utils; without them the test is skipped (status 77)."""

import os
import shutil
import subprocess
import sys

from felt_e2e import check, main

if not (shutil.which("xvfb-run") and shutil.which("xwininfo")):
    print("skipped: no xvfb-run or xwininfo here")
    sys.exit(77)


def window_shows(env):
    shots = env.path("shots")
    os.makedirs(env.path("writable"), exist_ok=True)
    # The window is looked for while the run goes on, from inside the same display.
    script = ('"$0" --window --screenshots "$1" --seconds 5 --writable-dir "$2" > "$3" 2>&1 & felt=$!; '
              'sleep 3; xwininfo -root -tree; wait $felt')
    done = subprocess.run(["xvfb-run", "-a", "sh", "-c", script, env.felt, shots, env.path("writable"),
                           env.path("felt.log")], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    windows = done.stdout.decode("utf-8", "replace")
    check(done.returncode == 0, "felt in a window exited %s: %s" % (done.returncode, windows[-500:]))
    check('"Felt"' in windows, "no Felt window on the display: %s" % windows)
    check(any(name.endswith("-end.png") for name in os.listdir(shots)), "the screenshots: %s" % os.listdir(shots))


if __name__ == "__main__":
    main([("a window with screenshots", window_shows)])
