"""The treasure draw end to end: the dev server opens only its room with a
short period; the player buys five tickets, sees his numbers, the buyers and
the past draws, and the period ends in a draw of a sold number; the module
shows it and the player is back in the lobby."""

import re

from felt_e2e import LOBBY_BY, check, main, picture_stats


def draws_a_sold_number(env):
    site = env.site("site")
    args = ["--marquee-every", "0", "--games", "1007", "--draw-seconds", "3"]
    with env.devserver("treasure", args, site) as server:
        run = env.run_felt("treasure", ["--settings", env.settings(server.update_port), "--proxy",
                                        "127.0.0.1:%d" % server.proxy_port, "--login", "guest", "--tour"],
                           LOBBY_BY + 21)
        text = server.text()
    check("treasure: the player buys 5 in room 1, ret 0" in text, "no purchase:\n" + text[-2000:])
    for request in ("QueryLotteryReq", "TickNumberReq", "CurrentParticipationReq", "PlayerParticipationReq",
                    "PastRecordsReq"):
        check("request Desk2TreasureSrv" + request in text, "no %s request" % request)
    drawn = re.search(r"treasure: room 1 period 1 drawn, number (\d+) wins", text)
    check(drawn and 1 <= int(drawn.group(1)) <= 60, "no draw in room 1:\n" + text[-2000:])
    check("Treasure: bought 5 tickets" in run.console, "the module did not buy:\n" + run.tail())
    check("Treasure: period 1 number %s" % drawn.group(1) in run.console, "the module missed the draw:\n" + run.tail())
    run.expect_scenes("CCMainScene", "PlaySceneBase", "CCMainScene")
    result = [path for scene, path in run.shots() if "TreasureResult" in path]
    check(result, "no screenshot of the draw: %s" % run.shots())
    colours, varied, edges = picture_stats(env, result)[result[0]]
    check(colours >= 24 and varied >= 0.05 and edges >= 0.001, "%s looks blank" % result[0])


if __name__ == "__main__":
    main([("a period ends in a draw", draws_a_sold_number)])
