"""A release build ends a login scene's endless loop with its time budget: one
error report (so status 1 under the harness's --strict), and the run goes on
to its --seconds. A run always ends near its
--seconds: with the budget turned off, the frame that never hands back is
stopped by the run's watchdog with status 3 and a line that says why, instead
of holding the pipeline for ever."""

import os
import shutil

from felt_e2e import LOGIN_SCENE_BY, check, main

HANGING_SCENE = """local CCLoginScene = class("CCLoginScene", felt.Scene)
function CCLoginScene:onEnter()
  self:scheduleOnce(function() while true do end end, 0.1)
end
return CCLoginScene
"""


def hanging_site(env, name):
    source = env.path("hanging-login")
    if not os.path.isdir(source):
        shutil.copytree(os.path.join(env.source, "modules", "login"), source)
        with open(os.path.join(source, "llogin", "CCLoginScene.lua"), "w", encoding="utf-8") as f:
            f.write(HANGING_SCENE)
    site = env.site(name)
    env.pack(site, "login", "1.0.1", source=source)
    return site


def budget_ends_the_loop(env):
    with env.devserver("budget", [], hanging_site(env, "budget-site")) as server:
        settings = env.settings(server.update_port, debugMode=False, scriptTimeBudgetMs=500)
        run = env.run_felt("budget", ["--settings", settings],
                           seconds=LOGIN_SCENE_BY, expect_code=1, script_errors=1)
    check(run.console.count("time budget exceeded: the call into Lua ran longer than 500 ms") == 1,
          "one report of the loop: " + run.tail(12))
    check(run.wall < LOGIN_SCENE_BY + 5, "the run went on to its end, after %.1f s" % run.wall)


def frame_never_returns(env):
    with env.devserver("hang", [], hanging_site(env, "hang-site")) as server:
        settings = env.settings(server.update_port, debugMode=False, scriptTimeBudgetMs=0)
        run = env.run_felt("hang", ["--settings", settings], seconds=LOGIN_SCENE_BY,
                           expect_code=3, environment={"FELT_OVERRUN_SECONDS": "1"})
    check("felt: the run did not end within 1 s of its %g seconds" % LOGIN_SCENE_BY in run.console,
          "the reason: " + run.tail(5))
    check(run.wall < LOGIN_SCENE_BY + 1 + 2, "stopped after %.1f s" % run.wall)


if __name__ == "__main__":
    main([("the time budget ends an endless loop", budget_ends_the_loop),
          ("a frame that never returns", frame_never_returns)])
