"""Deals rummy played end to end over its two deals: the opening cards choose
who plays first (the player's ace over the bot's king), each deal's winner
takes the others' points as chips, and after the last deal the largest stack
takes the prize (the two entry fees of 100). The bot plays first in the second
deal and draws the pile's top card, so the pile holds the seven the player's
hand waits for twice. The play scene asks for the last deal and, once the
deals are over, for their end."""

from felt_e2e import check, main
from rummy_tables import BOT, GOLD, REST, VALID, expect_lines, expect_pictures, play


def the_deals(env):
    deck = ",".join(("AD,KS", VALID, BOT, REST, "7D"))
    lines, text, run = play(env, "deals", "1008", deck, 16)
    expect_lines(lines, ["deals rummy: seat 1 has the highest card and plays first",
                         "deals rummy: deal 1 of 2 won by seat 1, chips 160, 0",
                         "deals rummy: deal 2 of 2 won by seat 1, chips 160, 0",
                         "deals rummy: the deals are over, won by seat 1, player wins 200, gold %d" % (GOLD + 100)])
    for request in ("DeskToRummyDealesSrvResultReq", "RummyDealesSrvToDeskGameEndReq"):
        check("request " + request in text, "the scene never sent " + request)
    check("Rummy: match over YOU WIN THE DEALS win 200" in run.console, "the module's result:\n" + run.tail())
    expect_pictures(env, run)


if __name__ == "__main__":
    main([("two deals, the largest stack wins", the_deals)])
