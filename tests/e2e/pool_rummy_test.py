"""Pool rummy played end to end: the round scores add up until a player's
total reaches the pool limit of 101, and the last one in takes the pool (the
two entry fees of 100). Two scripted rounds a case: the player's valid
declarations give the bot 80 points each, so the bot is out at 160 and the
player wins the pool; his wrong declarations cost him 80 each, so he is out
and the bot wins it. The play scene asks for the scores once a turn. With
two quick bots left in a round the pile runs out and is refilled."""

from felt_e2e import check, main
from rummy_tables import BOT, GOLD, INVALID, REST, VALID, expect_lines, expect_pictures, play


def bot_out(env):
    lines, text, run = play(env, "pool-valid", "1006", ",".join((VALID, BOT, REST)), 15)
    expect_lines(lines, ["pool rummy: after round 1 the totals are 0, 80 of 101",
                         "pool rummy: after round 2 the totals are 0, 160 of 101",
                         "pool rummy: seat 2 is out at 160",
                         "pool rummy: seat 1 wins the pool of 200, player wins 200, gold %d" % (GOLD + 100)])
    check("request DeskToRummyPoolSrvRoundInfoReq" in text, "the scene never asked for the scores")
    check("Rummy: match over YOU WIN THE POOL win 200" in run.console, "the module's result:\n" + run.tail())
    expect_pictures(env, run)


def player_out(env):
    lines, _, run = play(env, "pool-invalid", "1006", ",".join((INVALID, BOT, REST)), 15)
    expect_lines(lines, ["rummy: the player declares, invalid: a group is neither a sequence nor a set",
                         "pool rummy: after round 2 the totals are 160, 0 of 101",
                         "pool rummy: seat 1 is out at 160",
                         "pool rummy: seat 2 wins the pool of 200, player wins 0, gold %d" % (GOLD - 100)])
    check("Rummy: match over OUT OF THE POOL win 0" in run.console, "the module's result:\n" + run.tail())


def pile_runs_out(env):
    # The player is out of the round at once; two bots play on (the match
    # with them) until the pile is empty and the open cards are shuffled
    # into it.
    lines, _, run = play(env, "pool-reshuffle", "1006", INVALID, 8, ["--bots", "2", "--bot-seconds", "0.05"], back=False)
    expect_lines(lines, ["rummy: the open pile reshuffled into the pile"])
    check(any(r.get("type") == "RummySrvToDeskPushShuffleCards" for r in run.kind("recv")),
          "the module never got the reshuffle")


if __name__ == "__main__":
    main([("the bot out at the limit, the player takes the pool", bot_out),
          ("the player out at the limit after two wrong declarations", player_out),
          ("the pile runs out and the open cards are shuffled into it", pile_runs_out)], parallel=True)
