"""Poker War played end to end: the dev server opens only its room, so the
lobby's tour moves past the refused rooms and sits down there. A scripted
deal gives red a pair against black's high card: the player's bets on red
and on lucky are accepted, and the result pays red 1:1 and lucky 1:1 for
the pair; the player is back in the lobby with the winnings."""

from felt_e2e import LOBBY_BY, check, main, picture_stats

DECK = "1011=9S,9C,4D,AS,KD,7C"
# 100 on red and 10 on lucky: red pays 200, lucky (a pair, 1:1) 20.
WIN = 220


def pays_a_scripted_deal(env):
    site = env.site("site")
    args = ["--marquee-every", "0", "--games", "1011", "--deck", DECK, "--bet-seconds", "3"]
    with env.devserver("poker-war", args, site) as server:
        run = env.run_felt("poker-war", ["--settings", env.settings(server.update_port), "--proxy",
                                         "127.0.0.1:%d" % server.proxy_port, "--login", "guest", "--tour"],
                           LOBBY_BY + 18)
        text = server.text()
    check("room of game 1005 refused: not dealt here" in text, "Teen Patti's room was not refused:\n" + text[-2000:])
    check("table: the player sits down at Poker War" in text, "never sat down:\n" + text[-2000:])
    for line in ("poker war: bet 100 on area 1, ret 0", "poker war: bet 10 on area 3, ret 0",
                 "poker war: dealt red kind 2, black kind 1", "poker war: round 1 won by red, player wins %d" % WIN):
        check(line in text, "no '%s' in:\n%s" % (line, "\n".join(server.lines("poker war"))))
    run.expect_scenes("CCMainScene", "PlaySceneBase", "CCMainScene")
    check("Poker War: round 1 won by 1 win %d" % WIN in run.console, "the module did not show the result:\n" + run.tail())
    result = [path for scene, path in run.shots() if "PokerWarResult" in path]
    check(result, "no screenshot of the result: %s" % run.shots())
    colours, varied, edges = picture_stats(env, result)[result[0]]
    check(colours >= 24 and varied >= 0.05 and edges >= 0.001, "%s looks blank" % result[0])


if __name__ == "__main__":
    main([("a scripted deal is paid", pays_a_scripted_deal)])
