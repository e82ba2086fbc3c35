"""The game proxy refuses connections (down for maintenance): the login's
connect shows the server-maintenance tip, and a session that loses a proxy
that stays down gives up its reconnection with the same tip and a retry. A
maintenance notice pushed to a player in the lobby shows as a popup."""

from felt_e2e import LOBBY_BY, check, main

MAINTENANCE = "The server is under maintenance, please try again later."
NOTICE = "The servers go down for maintenance in 10 minutes."


def felt_against(env, name, server_args, seconds):
    site = env.site("site-" + name)
    with env.devserver(name, server_args, site) as server:
        run = env.run_felt(name, ["--settings", env.settings(server.update_port), "--proxy",
                                  "127.0.0.1:%d" % server.proxy_port, "--login", "guest"], seconds)
    return run, server


def refused_at_login(env):
    run, server = felt_against(env, "login", ["--refuse-connects"], seconds=LOBBY_BY + 0.5)
    run.expect_scenes("CCLoginScene")
    check("CCMainScene" not in run.scenes(), "no lobby: %s" % run.scenes())
    connects = run.kind("connect")
    check(connects and all(c["error"] == "connection refused" for c in connects), "refused: %s" % connects)
    check(run.texts("popup") == [MAINTENANCE], "the popup: %s" % run.texts("popup"))
    loading = run.kind("loading")
    check(loading and loading[-1]["state"] == "remove", "the loading tip is gone: %s" % loading)
    check(not server.lines("login accepted"), "no login reached the proxy")


def down_mid_session(env):
    # The series tries every half second and gives up once three attempts and
    # five seconds have passed.
    run, _ = felt_against(env, "session", ["--restart-after", "0.5", "--down-seconds", "60"], seconds=LOBBY_BY + 8)
    run.expect_scenes("CCLoginScene", "CCMainScene")
    gave_up = [r for r in run.kind("reconnect") if r.get("gaveUp")]
    check(len(gave_up) == 1 and gave_up[0]["attempts"] >= 3, "the series gave up once: %s" % gave_up)
    check(run.texts("popup") == [MAINTENANCE], "one retry popup with the tip: %s" % run.texts("popup"))
    check(run.scenes()[-1] == "CCMainScene", "the lobby stays under the popup: %s" % run.scenes())


def notice_in_lobby(env):
    run, server = felt_against(env, "notice", ["--maintenance-after", "0.5"], seconds=LOBBY_BY + 2)
    run.expect_scenes("CCLoginScene", "CCMainScene")
    check(server.lines("push maintenance notice"), "the notice was pushed")
    check(run.texts("popup") == [NOTICE], "the lobby shows the notice: %s" % run.texts("popup"))
    check(run.scenes()[-1] == "CCMainScene", "the session goes on: %s" % run.scenes())


if __name__ == "__main__":
    main([("refused at login", refused_at_login), ("down mid-session", down_mid_session),
          ("notice in the lobby", notice_in_lobby)], parallel=True)
