"""An installed login module and a later update that fails its checks: the
package's bytes altered, the version file's signature altered, an old signed
version replayed. Each is refused; the installed module stays on disk, and
runs (at once for the replay, which counts as current; on the next start for
the two that fail, whose failure panel blocks this one)."""

import json
import os
import shutil
import threading

from felt_e2e import LOGIN_SCENE_BY, check, main

INSTALLED = "1.0.5"
INSTALL_LOCK = threading.Lock()
INSTALL_DONE = []


def install(env, case):
    """A client with every module at INSTALLED and a copy of the site it came
    from for the case to alter; the first case installs, the others start
    from copies of its folders."""
    installed, site = env.path("installed", "writable"), env.path("site-installed")
    with INSTALL_LOCK:
        if not INSTALL_DONE:
            env.site("site-installed", INSTALLED)
            with env.devserver("install", [], site) as server:
                run = env.run_felt("installed", ["--settings", env.settings(server.update_port)],
                                   seconds=LOGIN_SCENE_BY)
            run.expect_scenes("UpdateScene", "CCLoginScene")
            check(recorded(installed) == INSTALLED, "installed: %s" % recorded(installed))
            INSTALL_DONE.append(True)
    shutil.copytree(installed, env.path(case, "writable"))
    shutil.copytree(site, env.path("site-" + case))
    return env.path("site-" + case)


def recorded(writable):
    with open(os.path.join(writable, "login", "version.json"), encoding="utf-8") as f:
        return json.load(f)["version"]


def flip_package_bytes(env, site):
    package = env.pack(site, "login", "1.0.6")
    path = os.path.join(package, "login.zip")
    with open(path, "r+b") as f:
        f.seek(os.path.getsize(path) // 2)
        byte = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte[0] ^ 0xFF]))


def alter_signature(env, site):
    package = env.pack(site, "login", "1.0.6")
    path = os.path.join(package, "login.version")
    with open(path, encoding="utf-8") as f:
        manifest = json.load(f)
    signature = manifest["signature"]
    manifest["signature"] = ("0" if signature[0] != "0" else "1") + signature[1:]
    with open(path, "w", encoding="utf-8") as f:
        json.dump(manifest, f)


def replay_older(env, site):
    env.pack(site, "login", "1.0.4")


def run_with(env, case, tamper, seconds):
    site = install(env, case)
    good = env.path("good-" + case)
    shutil.copytree(os.path.join(site, "0", "login"), good)
    tamper(env, site)
    with env.devserver(case + "-tampered", [], site) as server:
        run = env.run_felt(case, ["--settings", env.settings(server.update_port)], seconds=seconds)
    login = [r for r in run.kind("module_update") if r["module"] == "login"]
    check(len(login) == 1, "one login row: %s" % login)
    check(recorded(run.writable) == INSTALLED, "the record still names %s: %s" % (INSTALLED, recorded(run.writable)))
    check(os.path.isfile(os.path.join(run.writable, "login", "login", "llogin", "CCLoginScene.lua")),
          "the installed module's files are kept")
    return run, login[0], site, good


def refused_then_kept(env, name, tamper, reason):
    run, row, site, good = run_with(env, name, tamper, seconds=LOGIN_SCENE_BY)
    check(row["outcome"] == "failed" and reason in row["reason"], "the login row: %s" % row)
    check(run.texts("update_fail") == ["shown"], "the failure panel: %s" % run.texts("update_fail"))
    check("CCLoginScene" not in run.scenes(), "the login scene did not run on a failed update")
    # The next start, with the server's good copy back: nothing to fetch, the
    # kept module runs.
    shutil.rmtree(os.path.join(site, "0", "login"))
    shutil.copytree(good, os.path.join(site, "0", "login"))
    with env.devserver(name + "-good", [], site) as server:
        again = env.run_felt(name, ["--settings", env.settings(server.update_port)], seconds=LOGIN_SCENE_BY)
    login = [r for r in again.kind("module_update") if r["module"] == "login"]
    check(login and login[0]["what"] == "current" and login[0]["bytes"] == 0, "kept as current: %s" % login)
    again.expect_scenes("UpdateScene", "CCLoginScene")


# (case, how the update is altered, the reason its refusal gives)
FAILING = [
    ("package", flip_package_bytes, "package digest does not match"),
    ("signature", alter_signature, "signature is not valid"),
]


def older_replayed(env):
    run, row, _, _ = run_with(env, "replay", replay_older, seconds=LOGIN_SCENE_BY)
    check(row["outcome"] == "ready" and row["what"] == "refused", "the login row: %s" % row)
    check(row["from"] == INSTALLED and row["to"] == "1.0.4", "versions: %s" % row)
    check(not run.kind("update_fail"), "no failure panel for a refused replay")
    run.expect_scenes("UpdateScene", "CCLoginScene")


if __name__ == "__main__":
    main([("%s altered" % name, lambda env, n=name, t=tamper, r=reason: refused_then_kept(env, n, t, r))
          for name, tamper, reason in FAILING] + [("older version replayed", older_replayed)], parallel=True)
