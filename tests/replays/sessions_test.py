"""The recorded sessions of tests/replays/ tell the story each was recorded
for, keep no personal data in clear, and each replays to its outputs twice in
a row (a replay is as repeatable as the run it came from).

    python3 sessions_test.py --felt F --tapes DIR --modules DIR"""

import argparse
import base64
import json
import os
import subprocess
import sys

# What the sessions of record.py logged in with and were given.
PHONE_DIGITS = b"70314159"
TOKEN_PREFIX = b"tok-"


def trace_rows(rows):
    return [json.loads(r["row"]) for r in rows if r.get("out") == "trace"]


def of_kind(trace, kind, **fields):
    return [r for r in trace if r["kind"] == kind and all(r.get(k) == v for k, v in fields.items())]


def scenes(trace):
    return [r["name"] for r in of_kind(trace, "scene")]


def guest_to_lobby(trace):
    return "CCMainScene" in scenes(trace) or "never reached the lobby: %s" % scenes(trace)


def dragon_tiger_round(trace):
    return scenes(trace)[-1:] == ["PlaySceneBase"] or "not at the table: %s" % scenes(trace)


def reconnect(trace):
    # The proxy went away under the lobby; a refused connect; a new
    # connection with the token login; the lobby again.
    after = [r["t"] for r in of_kind(trace, "reconnect")]
    token_logins = [r for r in of_kind(trace, "send", type="Client2ProxyReqTokenLogin") if after and r["t"] > after[0]]
    refused = [r for r in of_kind(trace, "connect", ok=False)]
    lobby_again = [r for r in of_kind(trace, "scene", name="CCMainScene") if after and r["t"] > after[0]]
    if of_kind(trace, "socket_closed") and after and refused and token_logins and lobby_again:
        return True
    return "no reconnection told: reconnects %s, refused %s, token logins %s, lobby after %s" % (
        after, refused, token_logins, lobby_again)


def kick_out(trace):
    tip = "Your account has logged in on another device."
    shown = scenes(trace)
    if tip in [r["text"] for r in of_kind(trace, "toast")] and shown[-3:] == ["CCMainScene", "CCLoginScene",
                                                                          "CCMainScene"]:
        return True
    return "no kick-out told: scenes %s, toasts %s" % (shown, of_kind(trace, "toast"))


STORIES = {"guest_to_lobby": guest_to_lobby, "dragon_tiger_round": dragon_tiger_round, "reconnect": reconnect,
           "kick_out": kick_out}


def in_clear(path, rows):
    with open(path, "rb") as f:
        text = f.read()
    received = b"".join(base64.b64decode(r["data"]) for r in rows if r.get("op") == "recv")
    return [what for what in (PHONE_DIGITS, TOKEN_PREFIX) if what in text or what in received]


def main():
    parser = argparse.ArgumentParser()
    for name in ("felt", "tapes", "modules"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    failures = []
    tapes = sorted(n for n in os.listdir(args.tapes) if n.endswith(".jsonl"))
    for tape in tapes:
        name = tape[:-len(".jsonl")]
        path = os.path.join(args.tapes, tape)
        with open(path, encoding="utf-8") as f:
            rows = [json.loads(line) for line in f]
        story = STORIES.get(name)
        told = story(trace_rows(rows)) if story else "no story to check: add it to STORIES"
        if told is not True:
            failures.append("%s: %s" % (name, told))
        if not rows[0].get("personal") and in_clear(path, rows):
            failures.append("%s: personal data in clear: %s" % (name, in_clear(path, rows)))
        for attempt in (1, 2):
            run = subprocess.run([args.felt, "--replay", path, "--modules-dir", args.modules],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)
            if run.returncode != 0:
                failures.append("%s: replay %d: status %d, %s" % (name, attempt, run.returncode, run.stderr[-600:]))
    for failure in failures:
        print("FAIL", failure)
    print("%d tapes, %d failures" % (len(tapes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
