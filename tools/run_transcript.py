#!/usr/bin/env python3
"""Prints the short transcript of a `./felt.sh run`: the scenes in order, the
popups and panels, what crossed the wire, the dev server's session events and
the screenshots. Usage: run_transcript.py RUN_DIR"""

import json
import os
import sys


def main(run_dir):
    rows = []
    trace = os.path.join(run_dir, "trace.jsonl")
    if not os.path.exists(trace):
        print("felt.sh: this run wrote no trace (felt stopped before its first frame; see felt.log)")
        return
    with open(trace, encoding="utf-8") as f:
        for line in f:
            try:
                rows.append(json.loads(line))
            except ValueError:
                pass
    scenes = [r for r in rows if r.get("kind") == "scene"]
    print("felt.sh: scenes:", " -> ".join(f"{r.get('name')} ({r.get('t', 0):.1f}s)" for r in scenes))
    popups = [r for r in rows if r.get("kind") in ("popup", "toast", "update_fail")]
    if popups:
        print("felt.sh: popups and toasts:", "; ".join(str(r.get("text") or r.get("name") or "")[:60] for r in popups))
    sent = [r for r in rows if r.get("kind") == "send"]
    received = [r for r in rows if r.get("kind") == "recv"]
    beats = sum(1 for r in sent if r.get("type") == "Client2SrvHeartBeatReq")
    print(f"felt.sh: frames sent {len(sent)} ({beats} heartbeats), received {len(received)}")
    console = os.path.join(run_dir, "felt.log")
    if os.path.exists(console):
        with open(console, encoding="utf-8", errors="replace") as f:
            errors = [l.rstrip() for l in f if l.startswith("[LUA ERROR] ")]
        if errors:
            print(f"felt.sh: {len(errors)} script error(s) in felt.log; the first: {errors[0][:200]}")
    devserver = os.path.join(run_dir, "devserver.out")
    if os.path.exists(devserver):
        keep = ("login accepted", "table:", "push marquee", "push gold", "refused", "client ")
        with open(devserver, encoding="utf-8") as f:
            events = [l.rstrip() for l in f if l.startswith(keep)]
        for line in events[:24]:
            print("  dev server:", line)
        if len(events) > 24:
            print(f"  dev server: ... {len(events) - 24} more")
    shots = sorted(os.listdir(os.path.join(run_dir, "screenshots"))) if os.path.isdir(
        os.path.join(run_dir, "screenshots")) else []
    print(f"felt.sh: {len(shots)} screenshots:", " ".join(shots))


if __name__ == "__main__":
    main(sys.argv[1])
