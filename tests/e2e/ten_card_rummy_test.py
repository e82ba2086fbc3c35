"""10-card rummy played end to end: ten cards each, declared by the 13-card
rules. With one scripted hand the player's groups are three pure sequences
and the valid declaration wins the bot's 64 points; with another they are no
melds and the wrong declaration costs him 80."""

from felt_e2e import check, main
from rummy_tables import GOLD, expect_lines, expect_pictures, play

BOT = "9S,2H,4C,9D,KS,JH,7C,2D,7S,4H"
# The cut card (tens wild), the open card, the pile's top card.
REST = "TH,QD,KC"
VALID = "AS,2S,3S,4S,5S,7H,8H,9H,JC,QC"
INVALID = "AS,3S,5S,7S,9S,2H,4H,6H,8C,TC"


def valid_declare(env):
    lines, _, run = play(env, "ten-valid", "1010", ",".join((VALID, BOT, REST)), 11)
    expect_lines(lines, ["rummy: the player declares, valid",
                         "rummy: round 1 won by seat 1, player wins 64, gold %d" % (GOLD + 64)])
    check("Rummy: round 1 won by seat 1 valid win 64" in run.console, "the module's result:\n" + run.tail())
    expect_pictures(env, run)


def invalid_declare(env):
    lines, _, run = play(env, "ten-invalid", "1010", ",".join((INVALID, BOT, REST)), 11)
    expect_lines(lines, ["rummy: the player declares, invalid: a group is neither a sequence nor a set",
                         "rummy: round 1 won by seat 2 (a wrong declare), player wins 0, gold %d" % (GOLD - 80)])


if __name__ == "__main__":
    main([("a valid declaration wins", valid_declare), ("a wrong declaration costs 80", invalid_declare)],
         parallel=True)
