"""Every screen shape a phone comes in, at every pixel density: each table of
the example modules is entered (logo, update, login and lobby on the way) and
the lobby's panels are walked through, each run on a screen of another shape;
the shapes and densities are tiled over the runs so each shape and each
density is met. Every screenshot is the frame's size in pixels, and no
button, edit box or other touchable node of any scene or popup lies even
partly off the screen (felt lists such nodes in the screenshot's trace row)."""

import struct

from felt_e2e import LOBBY_BY, check, main

# (shape, screen in points, pixel density, the table's game id)
RUNS = [
    # The lobby's own panels and popups, walked through by the example
    # modules on their way to the Teen Patti table.
    ("16:9", (640, 360), 2, "tour"),
    ("18:9", (720, 360), 2, "1004"),
    ("19.5:9", (780, 360), 3, "1003"),
    ("20:9", (800, 360), 1, "1009"),
    ("4:3", (512, 384), 2, "1011"),
    ("4:3", (512, 384), 3, "1007"),
]
SCENES = ("CCLoginScene", "CCMainScene", "PlaySceneBase")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def run_name(shape, density, game):
    return "shape-%s-%dx-%s" % (shape.replace(":", "_").replace(".", "_"), density, game)


def on_screen(env, shape, points, density, game):
    name = run_name(shape, density, game)
    site = env.site("site-" + name)
    size = "%dx%d" % points
    walk = ["--login", "guest", "--tour"] if game == "tour" else ["--enter-game", game]
    with env.devserver(name, ["--marquee-every", "2", "--bet-seconds", "4"], site) as server:
        run = env.run_felt(name, ["--settings", env.settings(server.update_port), "--proxy",
                                  "127.0.0.1:%d" % server.proxy_port, "--window-size", size, "--pixel-density",
                                  str(density)] + walk, LOBBY_BY + (8 if game == "tour" else 3))
    run.expect_scenes(*SCENES)
    shots = run.kind("screenshot")
    pictured = {r["scene"] for r in shots}
    check(set(SCENES) <= pictured, "%s: pictures of %s only" % (name, sorted(pictured)))
    want = (points[0] * density, points[1] * density)
    for row in shots:
        check(png_size(row["file"]) == want, "%s: %s is %s, not %s" % (name, row["file"], png_size(row["file"]), want))
        check("offscreen" not in row, "%s: %s has touchables off screen: %s" % (name, row["file"],
                                                                                 row.get("offscreen")))


if __name__ == "__main__":
    main([("%s at %dx, table %s" % (shape, density, game),
           lambda env, s=shape, p=points, d=density, g=game: on_screen(env, s, p, d, g))
          for shape, points, density, game in RUNS], parallel=True)
