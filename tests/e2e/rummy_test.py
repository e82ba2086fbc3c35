"""Points rummy played end to end: the dev server opens only its room and
seats one bot. The player draws the pile's top card, sorts his hand by suit,
drags a card to a group of its own and declares with it as his finish card.
With one scripted hand the groups are four pure sequences: a valid
declaration wins the bot's 80 points. With another they are not melds: the
wrong declaration costs the player 80 points and the bot wins."""

from felt_e2e import LOBBY_BY, check, main, picture_stats

# The player's gold at the table: 5,000 and the day's sign-in bonus.
GOLD = 5300
BOT = "9S,2H,4C,9D,KS,JH,7C,2D,7S,4H,2C,KD,KH"
# After the player's hand and the bot's: the cut card (tens wild), the open
# card, then the pile's top card, which completes the diamonds.
REST = "TH,QD,7D"
VALID = "AS,2S,3S,4S,5S,7H,8H,9H,JC,QC,KC,5D,6D"
INVALID = "AS,3S,5S,7S,9S,2H,4H,6H,8C,TC,QC,KD,JD"


def play(env, name, hand):
    site = env.site("site-" + name)
    args = ["--marquee-every", "0", "--games", "1004", "--bots", "1", "--bot-seconds", "0.3",
            "--deck", "1004=%s,%s,%s" % (hand, BOT, REST)]
    with env.devserver(name, args, site) as server:
        run = env.run_felt(name, ["--settings", env.settings(server.update_port), "--proxy",
                                  "127.0.0.1:%d" % server.proxy_port, "--login", "guest", "--tour"], LOBBY_BY + 16)
        log = server.lines("rummy:")
    check("rummy: seat 1 draws from the pile, open card QD" in log, "no draw in:\n" + "\n".join(log))
    run.expect_scenes("CCMainScene", "PlaySceneBase", "CCMainScene")
    result = [path for scene, path in run.shots() if "RummyResult" in path]
    check(result, "no screenshot of the result: %s" % run.shots())
    colours, varied, edges = picture_stats(env, result)[result[0]]
    check(colours >= 24 and varied >= 0.05 and edges >= 0.001, "%s looks blank" % result[0])
    return log, run


def valid_declare(env):
    log, run = play(env, "valid", VALID)
    for line in ("rummy: the player declares, valid", "rummy: round 1 won by seat 1, player wins 80, gold %d" % (GOLD + 80)):
        check(line in log, "no '%s' in:\n%s" % (line, "\n".join(log)))
    check("Rummy: round 1 won by seat 1 valid win 80" in run.console, "the module's result:\n" + run.tail())


def invalid_declare(env):
    log, run = play(env, "invalid", INVALID)
    for line in ("rummy: the player declares, invalid: a group is neither a sequence nor a set",
                 "rummy: round 1 won by seat 2 (a wrong declare), player wins 0, gold %d" % (GOLD - 80)):
        check(line in log, "no '%s' in:\n%s" % (line, "\n".join(log)))
    check("Rummy: declare invalid" in run.console, "the module's result:\n" + run.tail())


if __name__ == "__main__":
    main([("a valid declaration wins", valid_declare), ("a wrong declaration costs 80", invalid_declare)],
         parallel=True)
