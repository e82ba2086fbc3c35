"""What the end-to-end tests share: the example modules packed and signed into
an update site, felt-devserver as a process, a headless `felt` run with a time
limit of its own, and readers of its trace, console and screenshots.

Each test file is a program: `python3 NAME_test.py --felt F --devserver D
--pack P --picture felt-e2e-picture --source DIR --work DIR`; it exits 0
when every case passed and 1 with the reasons otherwise."""

import argparse
import concurrent.futures
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

MODULES = ("common", "login", "util", "main", "hall")
# Loop seconds by which a run has surely reached its login scene (the logo's
# two seconds, then the module update, which takes over a second on a loaded
# machine) and, with an automatic guest login (two and a half seconds after
# the login scene), its lobby.
LOGIN_SCENE_BY = 5.0
LOBBY_BY = 7.5
# Beyond its --seconds, a run may take this long to start and to end.
EXIT_SLACK = 8.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def parse_args():
    parser = argparse.ArgumentParser()
    for name in ("felt", "devserver", "pack", "picture", "source", "work"):
        parser.add_argument("--" + name, required=True)
    return parser.parse_args()


class Env:
    """The tools, the source tree and a fresh work folder of one test file."""

    def __init__(self, args):
        self.felt = args.felt
        self.devserver_bin = args.devserver
        self.pack_bin = args.pack
        self.picture_bin = args.picture
        self.source = args.source
        self.work = args.work
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.keys = os.path.join(self.work, "keys")
        subprocess.run([self.pack_bin, "keygen", "--out-dir", self.keys], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(self.keys, "release.pub"), encoding="utf-8") as f:
            self.public_key = f.read().strip()

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def pack(self, site, module, version, source=None):
        """Signs `module` (its folder under modules/ unless `source`) into
        site/0/module/ as `version`."""
        out = os.path.join(site, "0", module)
        shutil.rmtree(out, ignore_errors=True)
        subprocess.run([self.pack_bin, "pack", "--module", module, "--version", version, "--source",
                        source or os.path.join(self.source, "modules", module), "--key",
                        os.path.join(self.keys, "release.key"), "--out-dir", out],
                       check=True, stdout=subprocess.DEVNULL)
        return out

    def site(self, name, version="1.0.1"):
        """An update site with every example module at `version`."""
        site = self.path(name)
        shutil.rmtree(site, ignore_errors=True)
        os.makedirs(os.path.join(site, "0"))
        for module in MODULES:
            self.pack(site, module, version)
        with open(os.path.join(site, "0", "config"), "w", encoding="utf-8") as f:
            f.write('{"defaultApk": "", "apkVersion": "1.1.2"}\n')
        shutil.copytree(os.path.join(self.source, "tools", "devserver", "site"), site, dirs_exist_ok=True)
        return site

    def settings(self, update_port, **overrides):
        """The development settings with every host on the loopback port, and
        `overrides`."""
        with open(os.path.join(self.source, "settings", "dev.json"), encoding="utf-8") as f:
            settings = json.load(f)
        base = "http://127.0.0.1:%d" % update_port
        settings.update({"OSS_URL": base, "OSS_AWS_URL": base, "geolocationServiceBase": base,
                         "externalPayHost": base, "sharePageUrl": base + "/share.php",
                         "razorpayLogoUrl": base + "/logo.png", "updatePublicKey": self.public_key})
        settings.update(overrides)
        path = self.path("settings-%d%s.json" % (update_port, "".join("-" + k for k in sorted(overrides))))
        with open(path, "w", encoding="utf-8") as f:
            json.dump(settings, f, indent=2)
        return path

    def devserver(self, name, args, update_dir=None):
        return DevServer(self, name, args, update_dir)

    def run_felt(self, name, args, seconds, expect_code=0, environment=None, script_errors=0):
        return FeltRun(self, name, args, seconds, expect_code, environment, script_errors)


class DevServer:
    """felt-devserver in the background; stopped by SIGTERM at exit."""

    def __init__(self, env, name, args, update_dir):
        self.log_path = env.path(name + ".devserver.log")
        cmd = [env.devserver_bin, "--proxy-port", "0"] + list(args)
        if update_dir:
            cmd += ["--update-dir", update_dir]
        self.log = open(self.log_path, "w", encoding="utf-8")
        self.process = subprocess.Popen(cmd, stdout=self.log, stderr=subprocess.STDOUT)
        self.proxy_port = self.update_port = None
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            text = self.text()
            for line in text.splitlines():
                if line.startswith("proxy listening on 127.0.0.1:"):
                    self.proxy_port = int(line.rsplit(":", 1)[1])
                if line.startswith("update server listening on 127.0.0.1:"):
                    self.update_port = int(line.rsplit(":", 1)[1])
            if self.proxy_port and (self.update_port or not update_dir):
                return
            check(self.process.poll() is None, "the dev server ended at start:\n" + text)
            time.sleep(0.05)
        raise Failure("the dev server did not start:\n" + self.text())

    def text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def lines(self, prefix):
        return [l for l in self.text().splitlines() if l.startswith(prefix)]

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class RefusingPort:
    """A loopback port bound but not listening: every connect is refused."""

    def __enter__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        return self

    def __exit__(self, *exc):
        self.sock.close()


class FeltRun:
    """One headless felt run in a writable folder of its own (kept between runs
    of the same name), bounded by a wall-clock limit of its own: a run that
    outlives its --seconds by more than EXIT_SLACK is killed and fails."""

    def __init__(self, env, name, args, seconds, expect_code, environment, script_errors):
        self.name = name
        self.writable = env.path(name, "writable")
        self.trace_path = env.path(name, "trace.jsonl")
        self.screenshots = env.path(name, "screenshots")
        shutil.rmtree(self.screenshots, ignore_errors=True)
        if os.path.exists(self.trace_path):
            os.remove(self.trace_path)
        os.makedirs(self.writable, exist_ok=True)
        # --strict: a Lua error that reached the error trap fails the run.
        cmd = [env.felt, "--strict", "--writable-dir", self.writable, "--trace", self.trace_path, "--screenshots",
               self.screenshots, "--seconds", str(seconds)] + list(args)
        started = time.monotonic()
        try:
            done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=seconds + EXIT_SLACK, env=dict(os.environ, **(environment or {})))
        except subprocess.TimeoutExpired as e:
            tail = (e.stdout or b"").decode("utf-8", "replace").splitlines()[-15:]
            raise Failure("%s: felt did not end within %.1f s of its --seconds %s; its console ended with:\n%s"
                          % (name, EXIT_SLACK, seconds, "\n".join(tail)))
        self.wall = time.monotonic() - started
        self.code = done.returncode
        self.console = done.stdout.decode("utf-8", "replace")
        with open(env.path(name, "felt.log"), "w", encoding="utf-8") as f:
            f.write(self.console)
        self.rows = []
        if os.path.exists(self.trace_path):
            with open(self.trace_path, encoding="utf-8") as f:
                self.rows = [json.loads(line) for line in f if line.strip()]
        check(self.code == expect_code,
              "%s: felt exited with %s, expected %s; console:\n%s" % (name, self.code, expect_code, self.tail()))
        errors = [l for l in self.console.splitlines() if "[LUA ERROR]" in l]
        check(len(errors) == script_errors, "%s: script errors: %s" % (name, errors[:3]))

    def tail(self, n=25):
        return "\n".join(self.console.splitlines()[-n:])

    def kind(self, kind, **match):
        return [r for r in self.rows if r.get("kind") == kind and all(r.get(k) == v for k, v in match.items())]

    def scenes(self):
        return [r["name"] for r in self.kind("scene")]

    def texts(self, kind):
        return [r.get("text") for r in self.kind(kind)]

    def expect_scenes(self, *names):
        """The scenes `names` follow each other in this order (others may come between)."""
        seen = self.scenes()
        at = 0
        for name in names:
            while at < len(seen) and seen[at] != name:
                at += 1
            check(at < len(seen), "%s: scenes %s do not hold %s in order" % (self.name, seen, list(names)))
            at += 1

    def shots(self):
        return [(r["scene"], r["file"]) for r in self.kind("screenshot")]


def picture_stats(env, paths):
    """{path: (distinct colours, share of pixels unlike the most common colour,
    share of pixels on a sharp edge)} as felt-e2e-picture measures them."""
    done = subprocess.run([env.picture_bin] + list(paths), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = done.stdout.decode("utf-8", "replace")
    check(done.returncode == 0, "felt-e2e-picture failed: " + text)
    stats = {}
    for line in text.splitlines():
        path, colours, varied, edges = line.rsplit(" ", 3)
        stats[path] = (int(colours), float(varied), float(edges))
    return stats


def main(cases, parallel=False):
    """Runs `cases` (a list of (name, function(env))) and reports each. A felt
    run mostly waits for its frames, so independent cases (work folders of
    their own) may run side by side."""
    env = Env(parse_args())

    def run(case):
        name, function = case
        started = time.monotonic()
        try:
            function(env)
            return "PASS %s (%.1f s)" % (name, time.monotonic() - started), True
        except Failure as e:
            return "FAIL %s: %s" % (name, e), False

    if parallel:
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            results = list(pool.map(run, cases))
    else:
        results = [run(case) for case in cases]
    for line, _ in results:
        print(line)
    sys.exit(0 if all(ok for _, ok in results) else 1)
