"""Teen Patti played end to end: the lobby's tour sits down at the dev
server's table with a scripted deck and three bots. The player sees, chaals,
wins a side show against the pair of eights, seat 3 packs on its look, and a
show against the pair of nines makes the player the known winner of the pot;
the table's pushes reach the module, its commands reach the server, and the
player is back in the lobby with the winnings. A bot that asks the player for
a side show is answered; a player short of the boot is told how much the next
round needs."""

from felt_e2e import LOBBY_BY, check, main, picture_stats

# The player (seat 1) a pure A-K-Q, seat 2 a pair of nines, seat 3 nothing,
# seat 4 a pair of eights.
DECK = "1005=QH,KH,AH,9S,9C,4D,2C,7D,9H,8S,8D,3C"
POT = 170


def plays_to_a_known_winner(env):
    site = env.site("site")
    args = ["--marquee-every", "0", "--deck", DECK, "--bot-seconds", "0.3", "--turn-seconds", "8",
            "--result-seconds", "2"]
    with env.devserver("teen-patti", args, site) as server:
        run = env.run_felt("teen-patti", ["--settings", env.settings(server.update_port), "--proxy",
                                          "127.0.0.1:%d" % server.proxy_port, "--login", "guest", "--tour"],
                           LOBBY_BY + 19)
        log = server.lines("teen patti:")
        requests = server.lines("request ")
    check("table: the player sits down at Teen Patti" in server.text(), "never sat down:\n" + "\n".join(log))
    for line in ("teen patti: seat 1 see 0, pot 60", "teen patti: seat 1 chaal 20, pot 80",
                 "teen patti: seat 3 pack 0, pot 90",
                 "teen patti: side show seat 1 with seat 4, won by seat 1",
                 "teen patti: show seat 1 with seat 2, won by seat 1",
                 "teen patti: round 1 won by seat 1, player wins %d" % POT):
        check(any(l.startswith(line) for l in log), "no '%s' in:\n%s" % (line, "\n".join(log)))
    check("request DeskToGamSrvReqEmoji" in requests, "no emoji sent")
    check("Teen Patti: emoji 1 to Aarav" in run.console, "the emoji did not fly:\n" + run.tail())
    check(requests.count("request DeskToTeenPattiSrvPlayerCommandReq") == 4,
          "the player's commands: %s" % [r for r in requests if "TeenPatti" in r])
    run.expect_scenes("CCMainScene", "PlaySceneBase", "CCMainScene")
    check("Teen Patti: round 1 won by Guest10001 win %d" % POT in run.console,
          "the module did not show the result:\n" + run.tail())
    shots = dict((path.rsplit("/", 1)[-1], path) for scene, path in run.shots() if scene == "PlaySceneBase")
    compare = [p for name, p in shots.items() if "TeenPattiCompare" in name]
    result = [p for name, p in shots.items() if "TeenPattiResult" in name]
    check(compare and result, "screenshots of the table: %s" % sorted(shots))
    stats = picture_stats(env, compare + result)
    for path in compare + result:
        colours, varied, edges = stats[path]
        check(colours >= 24 and varied >= 0.05 and edges >= 0.001, "%s looks blank: %s" % (path, stats[path]))


def answers_a_side_show(env):
    # The player a trail of aces; the bots pairs of kings, queens and jacks.
    # The deal moves a seat each round; in the third the player opens, his
    # side show packs the jacks, and the kings, on their second look with
    # three still in, ask him for one, which he accepts and wins.
    site = env.site("site-asked")
    deck = "1005=AS,AH,AD,KS,KH,2C,QS,QH,3C,JS,JH,4C"
    args = ["--marquee-every", "0", "--games", "1005", "--deck", deck, "--bot-seconds", "0.15", "--turn-seconds", "8",
            "--result-seconds", "1"]
    with env.devserver("teen-patti-asked", args, site) as server:
        run = env.run_felt("teen-patti-asked", ["--settings", env.settings(server.update_port), "--proxy",
                                                "127.0.0.1:%d" % server.proxy_port, "--tour", "--enter-game", "1005"],
                           LOBBY_BY + 19)
        log = server.lines("teen patti:")
        requests = server.lines("request ")
    check("request DeskToTeenPattiSrvPlayerCompareReq" in requests, "the player never answered:\n" + "\n".join(log))
    check(any(l.startswith("teen patti: side show seat 2 with seat 1, won by seat 1") for l in log),
          "no side show asked of the player:\n" + "\n".join(log))


def short_of_the_boot(env):
    site = env.site("site-short")
    with env.devserver("teen-patti-short", ["--marquee-every", "0", "--games", "1005", "--gold", "5"], site) as server:
        run = env.run_felt("teen-patti-short", ["--settings", env.settings(server.update_port), "--proxy",
                                                "127.0.0.1:%d" % server.proxy_port, "--enter-game", "1005"],
                           LOBBY_BY + 2)
    check("teen patti: the player cannot pay the boot" in server.text(), "no top-up asked:\n" + server.text()[-800:])
    check(any(r.get("type") == "Desk2TeenPattiSrvWaitForCharge" for r in run.kind("recv")),
          "the module never got the top-up push")


if __name__ == "__main__":
    main([("a scripted round plays to a known winner", plays_to_a_known_winner),
          ("a bot asks the player for a side show", answers_a_side_show),
          ("a player short of the boot is told to top up", short_of_the_boot)], parallel=True)
