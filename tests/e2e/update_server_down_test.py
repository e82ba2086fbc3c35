"""The update server is down at start: the update scene shows its failure panel
with the system's own text, no module is installed, and the run ends as asked
(no crash, no login scene)."""

import os

from felt_e2e import LOGIN_SCENE_BY, RefusingPort, check, main


def server_down(env):
    with RefusingPort() as dead:
        run = env.run_felt("down", ["--settings", env.settings(dead.port)], seconds=LOGIN_SCENE_BY)
    run.expect_scenes("FirstScene", "UpdateScene")
    check("CCLoginScene" not in run.scenes(), "the login scene ran without its module: %s" % run.scenes())
    updates = {r["module"]: r for r in run.kind("module_update")}
    check(set(updates) == {"common", "login", "util"}, "module rows: %s" % sorted(updates))
    for module, row in updates.items():
        check(row["outcome"] == "failed" and "unreachable" in row["reason"], "%s: %s" % (module, row))
    check(run.texts("update_fail") == ["shown"], "one failure panel: %s" % run.texts("update_fail"))
    links = run.texts("update_fail_link")
    check(links and links[-1] == "Please check network work fine!", "the panel's link line: %s" % links)
    check(not os.path.exists(os.path.join(run.writable, "login", "login")), "nothing of login installed")
    check(run.shots() and run.shots()[-1][0] == "UpdateScene", "the last screenshot: %s" % run.shots())


def server_back(env):
    """The same client once the server is back gets its modules and the login
    scene: a failed start leaves nothing behind that blocks the next one."""
    site = env.site("site")
    with env.devserver("back", [], site) as server:
        run = env.run_felt("down", ["--settings", env.settings(server.update_port)], seconds=LOGIN_SCENE_BY)
    run.expect_scenes("FirstScene", "UpdateScene", "CCLoginScene")
    check(not run.kind("update_fail"), "no failure panel: %s" % run.texts("update_fail"))
    check({r["module"]: r["what"] for r in run.kind("module_update")}.get("login") == "downloaded",
          "login downloaded: %s" % run.kind("module_update"))


if __name__ == "__main__":
    main([("the update server down", server_down), ("the update server back", server_back)])
