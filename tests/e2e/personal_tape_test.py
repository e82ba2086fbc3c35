"""A tape of a phone login holds neither the phone number nor the login token
in clear (in its text or in the bytes of the frames it kept), and it replays
to its outputs; with --record-personal they are kept, so the search is no
empty one."""

import base64
import json
import subprocess

from felt_e2e import LOBBY_BY, check, main

PHONE = "7031415926"
# The dev server's tokens start so.
TOKEN = b"tok-"


def taped_bytes(path):
    with open(path, "rb") as f:
        text = f.read()
    rows = [json.loads(line) for line in text.splitlines()]
    received = b"".join(base64.b64decode(r["data"]) for r in rows if r.get("op") == "recv")
    return text + b"\n" + received


def recorded(env, keep):
    name = "kept" if keep else "masked"
    site = env.site("site-" + name)
    tape = env.path(name + ".jsonl")
    with env.devserver(name, ["--marquee-every", "0"], site) as server:
        run = env.run_felt(name, ["--settings", env.settings(server.update_port), "--proxy",
                                  "127.0.0.1:%d" % server.proxy_port, "--login", "mobile:%s:1234" % PHONE,
                                  "--record", tape] + (["--record-personal"] if keep else []), LOBBY_BY)
    run.expect_scenes("CCLoginScene", "CCMainScene")
    check(server.lines("request Client2ProxyReqTokenLogin"), "the token went back: %s" % server.text()[-600:])
    found = [what for what in (PHONE.encode(), TOKEN) if what in taped_bytes(tape)]
    if keep:
        check(found == [PHONE.encode(), TOKEN], "kept in clear: %s" % found)
    else:
        check(not found, "in clear: %s" % found)
    replay = subprocess.run([env.felt, "--replay", tape], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, timeout=60)
    check(replay.returncode == 0, "the replay: status %d, %s" % (replay.returncode, replay.stderr[-800:]))


if __name__ == "__main__":
    main([("a masked tape", lambda env: recorded(env, False)),
          ("a tape that keeps personal data", lambda env: recorded(env, True))], parallel=True)
