"""Each module template of `felt-pack new` runs as it is, in its slot beside
the example modules, against the dev server: the login scene; a lobby that
enters the --enter-game table; a hall without tables that keeps the player in
the lobby; a hall with a new game table the lobby enters."""

import os
import shutil
import subprocess

from felt_e2e import LOBBY_BY, check, main

EXAMPLES = ("common", "login", "util", "main", "hall")
# (kind, its slot, the scenes in order, a toast expected)
CASES = [
    ("login", "login", ("CCLoginScene",), False),
    ("main", "main", ("CCLoginScene", "CCMainScene", "PlaySceneBase"), False),
    ("hall", "hall", ("CCLoginScene", "CCMainScene"), True),
    ("table", "hall", ("CCLoginScene", "CCMainScene", "PlaySceneBase"), False),
]


def modules_with(env, kind, slot):
    """The example modules with `slot` made anew from the `kind` template."""
    mods = env.path("mods-" + kind)
    shutil.rmtree(mods, ignore_errors=True)
    os.makedirs(mods)
    for module in EXAMPLES:
        if module != slot and kind != "login":
            shutil.copytree(os.path.join(env.source, "modules", module), os.path.join(mods, module))
    made = subprocess.run([env.pack_bin, "new", kind, os.path.join(mods, slot), "--game", "1009"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(made.returncode == 0, "felt-pack new %s: %s" % (kind, made.stdout.decode()))
    checked = subprocess.run([env.pack_bin, "check", os.path.join(mods, slot)], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    check(checked.returncode == 0, "felt-pack check %s: %s" % (kind, checked.stdout.decode()))
    return mods


def runs(env, kind, slot, scenes, toast):
    mods = modules_with(env, kind, slot)
    with env.devserver("template-" + kind, ["--marquee-every", "0"]) as server:
        settings = os.path.join(env.source, "settings", "dev.json")
        run = env.run_felt("template-" + kind, ["--settings", settings, "--modules-dir", mods, "--proxy",
                                                "127.0.0.1:%d" % server.proxy_port, "--enter-game", "1009"],
                           LOBBY_BY + 2)
    run.expect_scenes(*scenes)
    if toast:
        check("PlaySceneBase" not in run.scenes(), "%s: no table: %s" % (kind, run.scenes()))
        check("Game 1009 has no table yet" in run.texts("toast"), "the hall's tip: %s" % run.texts("toast"))


if __name__ == "__main__":
    main([("template %s" % kind, lambda env, k=kind, s=slot, sc=scenes, t=toast: runs(env, k, s, sc, t))
          for kind, slot, scenes, toast in CASES], parallel=True)
