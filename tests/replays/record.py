"""Re-records the sessions of tests/replays/ against felt-devserver, with the
example modules of modules/ run from source:

    python3 tests/replays/record.py --build build

Run it after a change that is meant to alter what the modules see or do;
ctest then replays the new tapes. It writes the golden pictures of their
scenes anew too (goldens_test.py --update). Each session is one entry of SESSIONS: the
tape's name, felt-devserver's arguments, felt's and the scene it must reach."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

QUIET = ["--marquee-every", "0"]
SESSIONS = [
    # The guest login from the login scene to the lobby.
    ("guest_to_lobby.jsonl", [], ["--login", "guest", "--seconds", "9"], "CCMainScene"),
    # Straight to the Dragon Tiger table and one round: bets, the deal, the result.
    ("dragon_tiger_round.jsonl", QUIET + ["--bet-seconds", "2"], ["--enter-game", "1009", "--seconds", "14"],
     "PlaySceneBase"),
    # A phone login; the proxy restarts under the lobby, the client reconnects
    # and logs in again with its token.
    ("reconnect.jsonl", QUIET + ["--restart-after", "1", "--down-seconds", "1"],
     ["--login", "mobile:7031415926:1234", "--seconds", "12"], "CCMainScene"),
    # The proxy kicks the player out of the lobby: the toast, the login scene
    # and the lobby again.
    ("kick_out.jsonl", QUIET + ["--kick-once", "Client2ProxyReqGetCumulativeDays=1"],
     ["--login", "guest", "--seconds", "11"], "CCMainScene"),
]


def start_devserver(build, args):
    server = subprocess.Popen([os.path.join(build, "bin", "felt-devserver"), "--proxy-port", "0"] + args,
                              stdout=subprocess.PIPE, text=True)
    for line in server.stdout:
        found = re.search(r"proxy listening on 127\.0\.0\.1:(\d+)", line)
        if found:
            return server, found.group(1)
    server.kill()
    sys.exit("felt-devserver did not say its port")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    build = os.path.abspath(parser.parse_args().build)
    for name, server_args, args, scene in SESSIONS:
        server, port = start_devserver(build, server_args)
        try:
            with tempfile.TemporaryDirectory() as writable:
                subprocess.run([os.path.join(build, "bin", "felt"), "--settings",
                                os.path.join(SOURCE, "settings", "dev.json"), "--modules-dir",
                                os.path.join(SOURCE, "modules"), "--writable-dir", writable, "--proxy",
                                "127.0.0.1:" + port, "--expect-scene", scene, "--record",
                                os.path.join(HERE, name)] + args, check=True, stdout=subprocess.DEVNULL)
        finally:
            server.terminate()
            server.wait()
        print("recorded", name)
    # The scenes of new tapes are pictured anew.
    subprocess.run([sys.executable, os.path.join(HERE, "goldens_test.py"), "--update", "--build", build], check=True)


if __name__ == "__main__":
    main()
