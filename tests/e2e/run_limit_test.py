"""A run always ends near its --seconds: a login module whose scene never
hands its frame back (an endless loop in a release build, where no runaway
limit stops scripts) is stopped by the run's watchdog with status 3 and a line
that says why, instead of holding the pipeline for ever."""

import os
import shutil

from felt_e2e import LOGIN_SCENE_BY, check, main

HANGING_SCENE = """local CCLoginScene = class("CCLoginScene", felt.Scene)
function CCLoginScene:onEnter()
  self:scheduleOnce(function() while true do end end, 0.1)
end
return CCLoginScene
"""


def frame_never_returns(env):
    source = env.path("hanging-login")
    shutil.copytree(os.path.join(env.source, "modules", "login"), source)
    with open(os.path.join(source, "llogin", "CCLoginScene.lua"), "w", encoding="utf-8") as f:
        f.write(HANGING_SCENE)
    site = env.site("site")
    env.pack(site, "login", "1.0.1", source=source)
    with env.devserver("hang", [], site) as server:
        run = env.run_felt("hang", ["--settings", env.settings(server.update_port, debugMode=False)], seconds=LOGIN_SCENE_BY,
                           expect_code=3, environment={"FELT_OVERRUN_SECONDS": "1"})
    check("felt: the run did not end within 1 s of its %g seconds" % LOGIN_SCENE_BY in run.console,
          "the reason: " + run.tail(5))
    check(run.wall < LOGIN_SCENE_BY + 1 + 2, "stopped after %.1f s" % run.wall)


if __name__ == "__main__":
    main([("a frame that never returns", frame_never_returns)])
