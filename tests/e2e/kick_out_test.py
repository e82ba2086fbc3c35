"""The proxy kicks the player out from the lobby: the kick's tip as a toast,
the login scene again, and the automatic login brings the lobby back."""

from felt_e2e import LOBBY_BY, check, main

# (reason, the tip the toast shows)
CASES = [
    ("1", "Your account has logged in on another device."),
    ("2", "Your account is not allowed to play."),
]


def kicked(env, reason, tip):
    site = env.site("site-" + reason)
    # The lobby asks for the sign-in days once it is shown.
    args = ["--kick-once", "Client2ProxyReqGetCumulativeDays=" + reason, "--marquee-every", "0"]
    with env.devserver("kick-" + reason, args, site) as server:
        run = env.run_felt("kick-" + reason, ["--settings", env.settings(server.update_port), "--proxy",
                                              "127.0.0.1:%d" % server.proxy_port, "--login", "guest"], LOBBY_BY + 3.5)
    run.expect_scenes("CCLoginScene", "CCMainScene", "CCLoginScene", "CCMainScene")
    check(server.lines("kick out, reason " + reason), "the kick: %s" % server.lines("kick"))
    check(len(server.lines("login accepted")) == 2, "logged in again: %s" % server.lines("login accepted"))
    check(tip in run.texts("toast"), "the toast: %s" % run.texts("toast"))
    connects = run.kind("connect")
    check(len(connects) == 2 and all(c["ok"] for c in connects), "a new connection: %s" % connects)
    check(not run.kind("reconnect"), "a kick-out is no reconnection: %s" % run.kind("reconnect"))


if __name__ == "__main__":
    main([("kick-out, reason %s" % reason, lambda env, r=reason, t=tip: kicked(env, r, t)) for reason, tip in CASES], parallel=True)
