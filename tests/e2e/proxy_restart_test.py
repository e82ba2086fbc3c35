"""The game proxy restarts under a logged-in client while it pushes marquee
messages: the client reconnects, logs in again on the new connection and shows
the lobby again. A run whose --seconds end while the reconnection is still
trying ends on time all the same."""

from felt_e2e import LOBBY_BY, check, main

# Marquee pushes every 0.3 s, so some arrive around the restart.
MARQUEE = ["--marquee-every", "0.3"]


def session(env, name, server_args, seconds):
    site = env.site("site-" + name)
    server = env.devserver(name, MARQUEE + server_args, site)
    try:
        run = env.run_felt(name, ["--settings", env.settings(server.update_port), "--proxy",
                                  "127.0.0.1:%d" % server.proxy_port, "--login", "guest"], seconds)
    finally:
        server.stop()
    return run, server


def restarted(env):
    run, server = session(env, "restart", ["--restart-after", "0.8", "--down-seconds", "0.8"], seconds=LOBBY_BY + 4)
    run.expect_scenes("CCLoginScene", "CCMainScene", "CCMainScene")
    check(len(server.lines("login accepted")) == 2, "two logins: %s" % server.lines("login accepted"))
    closed = run.kind("socket_closed")
    attempts = run.kind("reconnect")
    check(closed and attempts and attempts[0]["why"] == "receive_1", "a reconnection: %s" % attempts)
    connects = run.kind("connect")
    check(connects[0]["ok"] and connects[-1]["ok"], "first and last connect succeed: %s" % connects)
    check(any(not c["ok"] and c["error"] == "connection refused" for c in connects),
          "an attempt while the proxy was down: %s" % connects)
    logins = [r for r in run.kind("send") if r["type"] == "Client2ProxyReqLogin"]
    answers = [r for r in run.kind("recv") if r["type"] == "Client2ProxyAckLogin"]
    check(len(logins) == 2 and len(answers) == 2, "login sent again and answered: %d, %d" % (len(logins), len(answers)))
    lobby_again = [r for r in run.kind("scene", name="CCMainScene")][-1]
    check(lobby_again["t"] > attempts[0]["t"], "the lobby again after the reconnection")
    check("Returning to the game..." in run.texts("loading"), "the re-login's loading tip")
    check(not run.kind("popup"), "no popup: %s" % run.texts("popup"))
    check(not [r for r in run.kind("reconnect") if r.get("gaveUp")], "the series did not give up")


def ends_mid_reconnect(env):
    # Down far longer than the run: the --seconds end between attempts.
    run, _ = session(env, "mid", ["--restart-after", "0.5", "--down-seconds", "60"], seconds=LOBBY_BY + 2)
    attempts = [r for r in run.kind("reconnect") if "attempt" in r]
    check(len(attempts) >= 2, "the run ended inside the series: %s" % attempts)
    check(run.kind("connect")[-1]["error"] == "connection refused", "still refused at the end")
    check(run.wall < LOBBY_BY + 2 + 4, "the run took %.1f s for --seconds %s" % (run.wall, LOBBY_BY + 2))


if __name__ == "__main__":
    main([("the proxy restarts mid-session", restarted), ("the run ends mid-reconnect", ends_mid_reconnect)], parallel=True)
