"""Every scene of a development run is drawn: the screenshot taken on each
scene (logo, update, login, lobby, the Dragon Tiger table) has enough colours
and enough sharp edges (text, buttons, cards) to be more than a blank or
background-only frame. The measure itself is checked on a blank and a
gradient-only picture and on the real screenshot of a login module whose
scene draws nothing, so the test cannot pass on blank scenes."""

import os
import shutil
import struct
import zlib

from felt_e2e import LOBBY_BY, LOGIN_SCENE_BY, check, main, picture_stats

# Fewest distinct colours (4 bits a channel) each scene's screenshot shows.
MIN_COLOURS = {"FirstScene": 4, "UpdateScene": 16, "CCLoginScene": 24, "CCMainScene": 24, "PlaySceneBase": 24}
# Share of pixels on a sharp edge: the logo's letters are the fewest, about 0.2 %.
MIN_EDGES = 0.001
MIN_VARIED = 0.05


def drawn(stats):
    colours, varied, edges = stats
    return varied >= MIN_VARIED and edges >= MIN_EDGES, colours


def write_png(path, width, height, pixel):
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def blank_pictures_fail(env):
    blank, gradient = env.path("blank.png"), env.path("gradient.png")
    write_png(blank, 200, 120, lambda x, y: (0, 0, 0))
    write_png(gradient, 200, 120, lambda x, y: (10, 20 + y // 2, 40 + y))
    stats = picture_stats(env, [blank, gradient])
    for path in (blank, gradient):
        check(not drawn(stats[path])[0], "%s counts as drawn: %s" % (path, stats[path]))


def empty_scene_caught(env):
    """A login module whose scene draws nothing: its real screenshot fails."""
    source = env.path("empty-login")
    shutil.copytree(os.path.join(env.source, "modules", "login"), source)
    with open(os.path.join(source, "llogin", "CCLoginScene.lua"), "w", encoding="utf-8") as f:
        f.write('return class("CCLoginScene", felt.Scene)\n')
    site = env.site("site-empty")
    env.pack(site, "login", "1.0.1", source=source)
    with env.devserver("empty", [], site) as server:
        run = env.run_felt("empty", ["--settings", env.settings(server.update_port)], LOGIN_SCENE_BY)
    shots = [path for scene, path in run.shots() if scene == "CCLoginScene"]
    check(shots, "no screenshot of the empty login scene: %s" % run.shots())
    stats = picture_stats(env, shots)
    check(not drawn(stats[shots[0]])[0], "the empty scene counts as drawn: %s" % (stats[shots[0]],))


def every_scene_drawn(env):
    site = env.site("site")
    with env.devserver("tour", ["--marquee-every", "2", "--bet-seconds", "4"], site) as server:
        run = env.run_felt("tour", ["--settings", env.settings(server.update_port), "--proxy",
                                    "127.0.0.1:%d" % server.proxy_port, "--login", "guest", "--tour"], LOBBY_BY + 8)
    shots = [(scene, path) for scene, path in run.shots() if path.endswith("-scene.png")]
    scenes = [scene for scene, _ in shots]
    check(set(MIN_COLOURS) <= set(scenes), "screenshots of %s, expected %s" % (scenes, sorted(MIN_COLOURS)))
    stats = picture_stats(env, [path for _, path in shots])
    for scene, path in shots:
        ok, colours = drawn(stats[path])
        check(ok and colours >= MIN_COLOURS.get(scene, 24), "%s looks blank: colours %d, varied %.3f, edges %.4f"
              % (path, stats[path][0], stats[path][1], stats[path][2]))


if __name__ == "__main__":
    main([("blank pictures fail the measure", blank_pictures_fail), ("an empty scene is caught", empty_scene_caught),
          ("every scene is drawn", every_scene_drawn)], parallel=True)
