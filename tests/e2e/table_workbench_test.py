"""A module author's loop for a new game table, each step as a person takes
it: `felt-pack new table`, a run straight at its table against the dev
server with the console on a loopback port, the scene tree read through the
console, a save reloaded without losing the round or the scene, then site
init, pack and publish, and a publish with another key refused."""

import json
import os
import shutil
import socket
import subprocess
import time

from felt_e2e import LOBBY_BY, Failure, check, main

EXAMPLES = ("common", "login", "util", "main")
VIEW = os.path.join("hall", "gametable", "TableView.lua")


class Console:
    """The console of a running felt over its loopback port: one line out,
    one line back."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.buffer = b""

    def ask(self, line):
        self.sock.sendall(line.encode() + b"\n")
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            check(chunk, "the console closed while answering %r" % line)
            self.buffer += chunk
        answer, self.buffer = self.buffer.split(b"\n", 1)
        return answer.decode("utf-8", "replace")

    def close(self):
        self.sock.close()


def wait_for(what, test, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("waited %s s for %s" % (seconds, what))


def tool(env, *args, expect=0):
    done = subprocess.run([env.pack_bin] + list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = done.stdout.decode("utf-8", "replace")
    check(done.returncode == expect, "felt-pack %s exited %s, expected %s: %s" % (args[0], done.returncode,
                                                                                   expect, text))
    return text


def scenes_in(trace):
    if not os.path.exists(trace):
        return []
    with open(trace, encoding="utf-8") as f:
        rows = [json.loads(line) for line in f if line.strip()]
    return [r["name"] for r in rows if r.get("kind") == "scene"]


def play_and_reload(env, mods):
    trace = env.path("run", "trace.jsonl")
    os.makedirs(env.path("run", "writable"), exist_ok=True)
    with env.devserver("workbench", ["--marquee-every", "0", "--bet-seconds", "2"]) as server:
        felt = subprocess.Popen(
            [env.felt, "--strict", "--settings", os.path.join(env.source, "settings", "dev.json"),
             "--writable-dir", env.path("run", "writable"), "--trace", trace, "--modules-dir", mods, "--watch",
             "--proxy", "127.0.0.1:%d" % server.proxy_port, "--enter-game", "1009", "--console-port", "0",
             "--seconds", "40"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            first = felt.stdout.readline().decode()
            while first and not first.startswith("console listening on"):
                first = felt.stdout.readline().decode()
            check(first, "no console port announced")
            console = Console(int(first.strip().rsplit(":", 1)[1]))
            wait_for("the table", lambda: "PlaySceneBase" in scenes_in(trace))
            check(console.ask("1 + 1") == "= 2", "the console adds")
            tree = json.loads(console.ask(":inspect json"))
            check(tree["class"] == "PlaySceneBase" or tree.get("luaClass") == "PlaySceneBase",
                  "the running scene: %s" % {k: tree.get(k) for k in ("class", "luaClass")})
            check(any(c["class"] == "Button" for c in tree["children"]), "the Leave button: %s" % tree["children"])
            check(console.ask("require('gametable.TableView').state.rounds = 41") == "ok", "set the round")
            tables_seen = scenes_in(trace).count("PlaySceneBase")

            # A save: the status shows hands instead of rounds.
            path = os.path.join(mods, VIEW)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace('"Round %d: %s"', '"Hand %d: %s"'))
            status = "require('gametable.TableView').state.rounds"
            shown = "felt.Director.getInstance():getRunningScene().view.status:getString()"
            check("Round " in console.ask(shown), "the status: %s" % console.ask(shown))
            wait_for("the reload", lambda: "Hand " in console.ask(shown))
            check(int(console.ask(status)[2:]) >= 41, "the round was kept: %s" % console.ask(status))
            check(scenes_in(trace).count("PlaySceneBase") == tables_seen, "the table scene was kept")
            console.close()
        finally:
            felt.kill()
            output = felt.communicate()[0].decode("utf-8", "replace")
    check("[LUA ERROR]" not in output, "script errors: %s" % output[-2000:])
    check("reloaded module gametable.TableView (its state kept, the scene too)" in output,
          "the reload line: %s" % [l for l in output.splitlines() if "reload" in l])


def walk_through(env):
    mods = env.path("mods")
    shutil.rmtree(mods, ignore_errors=True)
    os.makedirs(mods)
    for module in EXAMPLES:
        shutil.copytree(os.path.join(env.source, "modules", module), os.path.join(mods, module))
    tool(env, "new", "table", os.path.join(mods, "hall"), "--game", "1009")
    with open(os.path.join(mods, "hall", "README.md"), "w", encoding="utf-8") as f:
        f.write("notes that stay out of the package\n")
    tool(env, "check", os.path.join(mods, "hall"))
    play_and_reload(env, mods)

    site, out = env.path("site"), env.path("out")
    pub = os.path.join(env.keys, "release.pub")
    tool(env, "site", "init", "--site", site, "--url", "http://127.0.0.1:8080", "--pub", pub,
         "--settings-out", env.path("client.json"))
    with open(env.path("client.json"), encoding="utf-8") as f:
        check(json.load(f)["updatePublicKey"] == env.public_key, "the client settings trust the site's key")
    tool(env, "pack", "--module", "main", "--version", "1.0.1", "--source", os.path.join(mods, "hall"),
         "--key", os.path.join(env.keys, "release.key"), "--out-dir", out, expect=1)
    tool(env, "pack", "--module", "hall", "--version", "1.0.1", "--source", os.path.join(mods, "hall"),
         "--key", os.path.join(env.keys, "release.key"), "--out-dir", out)
    names = subprocess.run(["python3", "-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).namelist())",
                            os.path.join(out, "hall.zip")], stdout=subprocess.PIPE).stdout.decode()
    check("README" not in names and "hall/gametable/TableView.lua" in names, "the package: %s" % names)
    tool(env, "publish", "--site", site, "--channel", "0", "--package", out)

    stranger = env.path("stranger")
    tool(env, "keygen", "--out-dir", stranger)
    tool(env, "pack", "--module", "hall", "--version", "1.0.2", "--source", os.path.join(mods, "hall"),
         "--key", os.path.join(stranger, "release.key"), "--out-dir", env.path("out2"))
    refused = tool(env, "publish", "--site", site, "--channel", "0", "--package", env.path("out2"), "--pub",
                   os.path.join(stranger, "release.pub"), expect=1)
    check("--new-key" in refused, "the refusal names the way out: %s" % refused)
    # A Lua file that does not compile is never packed.
    with open(os.path.join(mods, VIEW), "a", encoding="utf-8") as f:
        f.write("\nfunction broken(\n")
    said = tool(env, "pack", "--module", "hall", "--version", "1.0.3", "--source", os.path.join(mods, "hall"),
                "--key", os.path.join(env.keys, "release.key"), "--out-dir", env.path("out3"), expect=1)
    check("TableView.lua" in said, "the compile error: %s" % said)


if __name__ == "__main__":
    main([("a new table from template to publish", walk_through)])
