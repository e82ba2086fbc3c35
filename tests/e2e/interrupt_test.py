"""Ctrl-C (SIGINT) or SIGTERM ends a headless run with screenshots at once,
as its time limit would: status 0, the end screenshot taken, the trace and
the console written out."""

import json
import os
import signal
import subprocess
import time

from felt_e2e import check, main


def interrupted(env, sig):
    name = "interrupt-%d" % sig
    shots, trace, log = env.path(name, "shots"), env.path(name, "trace.jsonl"), env.path(name, "felt.log")
    os.makedirs(env.path(name, "writable"), exist_ok=True)
    with open(log, "w", encoding="utf-8") as out:
        felt = subprocess.Popen([env.felt, "--strict", "--settings", os.path.join(env.source, "settings", "dev.json"),
                                 "--writable-dir", env.path(name, "writable"), "--trace", trace, "--screenshots",
                                 shots, "--seconds", "60"], stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not (os.path.isdir(shots) and any(n.endswith(".png") for n in os.listdir(shots))):
            time.sleep(0.1)
        felt.send_signal(sig)
        started = time.monotonic()
        try:
            code = felt.wait(timeout=10)
        except subprocess.TimeoutExpired:
            felt.kill()
            felt.wait()
            raise
        took = time.monotonic() - started
    check(code == 0, "felt exited %s after the signal" % code)
    check(took < 5, "felt took %.1f s to stop" % took)
    with open(trace, encoding="utf-8") as f:
        rows = [json.loads(line) for line in f if line.strip()]
    check(any(r.get("kind") == "screenshot" and r.get("what") == "end" for r in rows), "the end screenshot")
    with open(log, encoding="utf-8") as f:
        check("display:" in f.read(), "the console was written out")


if __name__ == "__main__":
    main([("SIGINT", lambda env: interrupted(env, signal.SIGINT)),
          ("SIGTERM", lambda env: interrupted(env, signal.SIGTERM))], parallel=True)
