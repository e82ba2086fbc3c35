"""--enter-game: a guest login and straight to the game's table, the lobby
module deciding what the id opens; a game the lobby has no table for stays in
the lobby with its tip."""

from felt_e2e import LOBBY_BY, check, main

# (game id, the scenes in order, what the lobby said)
CASES = [
    ("1009", ("CCLoginScene", "CCMainScene", "PlaySceneBase"), None),
    ("4242", ("CCLoginScene", "CCMainScene"), "toast"),
]


def entered(env, game, scenes, said):
    site = env.site("site-" + game)
    with env.devserver("enter-" + game, ["--marquee-every", "0"], site) as server:
        run = env.run_felt("enter-" + game, ["--settings", env.settings(server.update_port), "--proxy",
                                             "127.0.0.1:%d" % server.proxy_port, "--enter-game", game],
                           LOBBY_BY + 2)
    run.expect_scenes(*scenes)
    check(server.lines("login accepted"), "a guest login: %s" % server.text()[-800:])
    if said:
        check("PlaySceneBase" not in run.scenes(), "no table for %s: %s" % (game, run.scenes()))
        check(run.texts(said), "the lobby's tip: %s" % run.rows[-20:])


if __name__ == "__main__":
    main([("enter game %s" % game, lambda env, g=game, s=scenes, t=said: entered(env, g, s, t))
          for game, scenes, said in CASES], parallel=True)
