"""What the rummy variants' end-to-end tests share: a dev server that opens
only the variant's room with one bot and a scripted deck, and a `felt` run
that goes straight to that table (--enter-game) and plays it as the tour does:
on each turn it draws the pile's top card, sorts the hand by suit, drags the
last card of the longest group to a group of its own and declares with it as
the finish card."""

from felt_e2e import LOBBY_BY, check, picture_stats

# The player's gold at the table (no sign-in bonus: the run goes straight there).
GOLD = 5000
# The bot's thirteen cards: sets and pairs, never a sequence.
BOT = "9S,2H,4C,9D,KS,JH,7C,2D,7S,4H,2C,KD,KH"
# Four pure sequences once the pile's top card (7D) is drawn.
VALID = "AS,2S,3S,4S,5S,7H,8H,9H,JC,QC,KC,5D,6D"
# No melds whatever is drawn.
INVALID = "AS,3S,5S,7S,9S,2H,4H,6H,8C,TC,QC,KD,JD"
# After the hands: the cut card (tens wild), the open card, the pile's top.
REST = "TH,QD,7D"


def play(env, name, game, deck, seconds, table_args=("--bots", "1", "--bot-seconds", "0.3"), back=True):
    """Plays `deck` at game `game` with one bot (or as `table_args` say),
    back in the lobby at the end unless not `back`; returns the dev server's
    rummy lines, its whole log and the run."""
    site = env.site("site-" + name)
    args = ["--marquee-every", "0", "--games", game, "--result-seconds", "1",
            "--deck", "%s=%s" % (game, deck)] + list(table_args)
    with env.devserver(name, args, site) as server:
        run = env.run_felt(name, ["--settings", env.settings(server.update_port), "--proxy",
                                  "127.0.0.1:%d" % server.proxy_port, "--tour", "--enter-game", game],
                           LOBBY_BY + seconds)
        text = server.text()
    run.expect_scenes(*(("CCMainScene", "PlaySceneBase", "CCMainScene") if back else ("CCMainScene", "PlaySceneBase")))
    lines = [l for l in text.splitlines() if "rummy" in l]
    return lines, text, run


def expect_lines(lines, expected):
    for line in expected:
        check(line in lines, "no '%s' in:\n%s" % (line, "\n".join(lines)))


def expect_pictures(env, run):
    """The table mid-round (its scene picture) and at its result banner, each
    a picture with something on it."""
    shots = run.shots()
    table = [path for scene, path in shots if scene == "PlaySceneBase" and "RummyResult" not in path]
    result = [path for scene, path in shots if "RummyResult" in path]
    check(table and result, "no pictures of the table and its result: %s" % shots)
    for path, (colours, varied, edges) in picture_stats(env, [table[0], result[-1]]).items():
        check(colours >= 24 and varied >= 0.05 and edges >= 0.001, "%s looks blank" % path)
