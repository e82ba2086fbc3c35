"""Texas Hold'em played end to end on the card table messages: the dev
server opens only its room, the player sits down, a scripted deck gives him
aces; he calls the raise, seat 3 folds, everybody checks the board down, and
his three aces win the pot at the showdown. Then he shows his cards, switches
tables (a fresh table seats him), stands up and goes back to the lobby. A
player whose turns run out before he acts misses two and is stood up."""

from felt_e2e import LOBBY_BY, check, main, picture_stats

DECK = "1003=AS,AH,KS,KD,7C,2D,QH,JH,AD,8C,3S,5H,9D"
POT = 140


def plays_to_the_showdown(env):
    site = env.site("site")
    args = ["--marquee-every", "0", "--games", "1003", "--deck", DECK, "--bot-seconds", "0.3", "--turn-seconds", "8",
            "--result-seconds", "3"]
    with env.devserver("holdem", args, site) as server:
        run = env.run_felt("holdem", ["--settings", env.settings(server.update_port), "--proxy",
                                      "127.0.0.1:%d" % server.proxy_port, "--login", "guest", "--tour"],
                           LOBBY_BY + 22)
        log = server.lines("holdem:")
        requests = server.lines("request ")
    for line in ("holdem: the player sits in seat 1, ret 0", "holdem: seat 4 call 20", "holdem: seat 1 call 20",
                 "holdem: seat 2 raise 30", "holdem: seat 3 fold 0", "holdem: flop", "holdem: river",
                 "holdem: showdown", "holdem: round 1 won by seat 1, player wins %d" % POT,
                 "holdem: switched to table 2"):
        check(any(l.startswith(line) for l in log), "no '%s' in:\n%s" % (line, "\n".join(log)))
    for request in ("Client2ProxyReqPlayerSitDown", "DeskToGameSrvPlayerCommandReq", "DeskToGameSrvPlayerShowCardReq",
                    "Client2ProxyReqSwitchTable", "Client2ProxyReqPlayerStandUp", "Client2ProxyReqLeaveGame"):
        check("request " + request in requests, "no %s in %s" % (request, requests))
    run.expect_scenes("CCMainScene", "PlaySceneBase", "CCMainScene")
    check("Hold'em: round 1 won by Guest10001 win %d" % POT in run.console,
          "the module did not show the result:\n" + run.tail())
    shots = [path for scene, path in run.shots() if "HoldemStage" in path or "HoldemResult" in path]
    check(any("HoldemStage" in p for p in shots) and any("HoldemResult" in p for p in shots),
          "screenshots of the table: %s" % run.shots())
    stats = picture_stats(env, shots)
    for path in shots:
        colours, varied, edges = stats[path]
        check(colours >= 24 and varied >= 0.05 and edges >= 0.001, "%s looks blank: %s" % (path, stats[path]))


def slow_player_is_stood_up(env):
    # The tour acts 0.6 s into a turn; the turns here last 0.3 s.
    site = env.site("site-slow")
    args = ["--marquee-every", "0", "--games", "1003", "--bot-seconds", "0.2", "--turn-seconds", "0.3",
            "--result-seconds", "1"]
    with env.devserver("holdem-slow", args, site) as server:
        run = env.run_felt("holdem-slow", ["--settings", env.settings(server.update_port), "--proxy",
                                           "127.0.0.1:%d" % server.proxy_port, "--tour", "--enter-game", "1003"],
                           LOBBY_BY + 14)
        log = server.lines("holdem:")
    check("holdem: seat 1 kicked, reason 1" in log, "the player was not stood up:\n" + "\n".join(log))
    check(run.texts("toast") or "You missed two turns" in run.console, "no word of it:\n" + run.tail())


if __name__ == "__main__":
    main([("a scripted hand plays to the showdown", plays_to_the_showdown),
          ("a player who misses two turns is stood up", slow_player_is_stood_up)], parallel=True)
