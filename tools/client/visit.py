#!/usr/bin/env python3
"""The whole visit of a child, driven through the automation protocol, checked as it goes.

Movie end, title, balloon, world chooser, middle world, loading screen, town map 1's
entrance, the singer's place, the shadow game played to its end by finding the strip's
pieces and their shadows in the tree, flash, photo, video and card 2, the album from the
game's card button, back to map 1 where the tap left it, the popcorn game played to its end
by tapping pieces found in the tree, card 5, and a new process on the same data directory
whose album shows both cards bright. A screenshot is taken at every step.

    tools/client/visit.py --program build/bin/pebblox --shots DIR [--contact-sheet]

Exits 0 when every check held; otherwise prints the failed check and exits 1.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pebblox_client import Pebblox, PebbloxError, centre, find_all, find_one  # noqa: E402

# Before the share moment, so that the popcorn place opens the game without the share prompt.
CLOCK = "1500000000"


class VisitFailed(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise VisitFailed(what)


class Visit:
    def __init__(self, program, data_dir, shots, size, log):
        self.program, self.data_dir, self.shots, self.size, self.log = (
            program, data_dir, shots, size, log)
        self.shot_count = 0
        self.game = None
        self.contact_sheet = False
        self.sheets = []

    def start(self, *extra):
        self.game = Pebblox(self.program, "--data-dir", self.data_dir, "--clock", CLOCK,
                            "--seed", "7", "--size", self.size, "--shots", self.shots, *extra,
                            stderr=self.log)
        return self.game

    def shot(self, name):
        self.shot_count += 1
        self.game.shot("%02d-%s" % (self.shot_count, name))

    def expect_scene(self, name, within=3.0):
        g = self.game
        g.wait_for(lambda: g.scene() == name, within, step=0.1, what="scene " + name)

    # --- places on screen, found in the tree --------------------------------------------
    def layer(self, tree):
        return tree["children"][0]

    def map_content(self, tree):
        view = find_one(tree, cls="ScrollView", tag=100)
        check(view is not None, "town map 1 has its scroll view (tag 100)")
        return view["children"][0]

    def tap_content(self, tree, x, y):
        """Taps a point given in the map's content coordinates."""
        content = self.map_content(tree)
        self.game.tap(content["box"][0] + x, content["box"][1] + y)

    def button(self, tree, menu_tag, item_tag):
        menu = find_one(tree, cls="Menu", tag=menu_tag, shown=False)
        check(menu is not None, "a menu with tag %d" % menu_tag)
        item = find_one(menu, cls="MenuItemImage", tag=item_tag, shown=False)
        check(item is not None, "button %d in menu %d" % (item_tag, menu_tag))
        return item

    # --- the steps ------------------------------------------------------------------------
    def title_to_map(self):
        g = self.game
        check(g.scene() == "", "no scene runs while the movie plays")
        self.shot("movie")
        g.movie_end()
        self.expect_scene("MainScene")
        g.step(1.0)
        self.shot("title")
        balloon = find_one(g.tree(), cls="Armature")
        check(balloon is not None, "the title shows the balloon character")
        g.tap_box(balloon)
        g.step(0.3)
        self.shot("balloon")
        self.expect_scene("SecondScene")
        # The icons come in and a character talks (z 20); once it has left, the icons answer.
        g.step(1.5)
        self.shot("chooser-arrival")
        g.wait_for(lambda: not [n for n in self.layer(g.tree())["children"] if n["z"] == 20],
                   15, what="the chooser's character leaving")
        g.step(0.3)
        self.shot("chooser")
        middle = g.find([-1, 2])
        check(middle["frame"].endswith("choose2.png"), "the middle icon is the middle world")
        g.tap_box(middle)
        self.expect_scene("LoadingLayer", within=1.0)
        self.shot("loading")
        self.expect_scene("MapScene1", within=2.0)
        g.step(1.0)
        self.shot("map1-entrance")
        g.step(4.0)

    def singer(self):
        g = self.game
        tree = g.tree()
        content = self.map_content(tree)
        item2 = find_one(content, tag=2)
        check(item2 and any(c["frame"].endswith("guangdian.png") for c in item2["children"]),
              "item 2 carries its not-yet-played badge")
        # Scroll the map a little first, so that coming back shows where the tap left it.
        g.drag(1200, 300, 1000, 300, 0.4)
        g.step(1.5)
        tree = g.tree()
        self.scrolled_x = self.map_content(tree)["box"][0]
        check(self.scrolled_x < -50, "the drag scrolled the map (content at x %g)" %
              self.scrolled_x)
        self.shot("map1-scrolled")
        self.tap_content(tree, 810, 632)  # the singer's place (rectangle 1)
        g.step(1.0)
        self.shot("singer")
        self.expect_scene("ShadowScene", within=4.0)
        g.step(0.5)
        self.shot("shadow-game")

    def shadow_game(self):
        g = self.game
        g.step(4.0)  # the strip scrolls down and up before play
        placed = 0
        while True:
            tree = g.tree()
            strip = find_one(tree, cls="WidgetScrollView")
            game_layer = next((n for n in find_all(tree, cls="Layer") if n["z"] == 2), None)
            check(game_layer is not None, "the shadow game has its game layer (z 2)")
            if strip is None:
                break
            x, y, w, h = strip["box"]
            pieces = []
            for p in strip["children"][0]["children"]:
                px, py = centre(p)
                if p["shown"] and x < px < x + w and y < py < y + h:
                    pieces.append((min(py - y, y + h - py), p))
            if not pieces:
                break
            piece = max(pieces, key=lambda m: m[0])[1]
            shadow = find_one(game_layer, tag=piece["tag"])
            check(shadow is not None, "piece %d has its shadow" % piece["tag"])
            check("kuang" in shadow["frame"], "the shadow of piece %d is still a shadow"
                  % piece["tag"])
            (x1, y1), (x2, y2) = centre(piece), centre(shadow)
            g.drag(x1, y1, x2, y2, 0.5)
            g.step(0.5)
            after = g.find_frame("singer_big_%d.png" % piece["tag"])
            check(after, "piece %d took its place" % piece["tag"])
            placed += 1
            if placed == 1:
                self.shot("shadow-first-piece")
            if placed > 12:
                break
        check(placed >= 2, "the strip's pieces were all placed (%d)" % placed)
        self.shot("shadow-done")
        self.reward(card=2, photo="res/game_shadow/image/singer.png")

    def reward(self, card, photo):
        g = self.game
        g.wait_for(lambda: g.find_frame("res/public/image/picture0001.png")
                   or g.find_frame("res/public/image/picture0002.png"), 6, step=0.1,
                   what="the camera flash")
        self.shot("flash")
        g.wait_for(lambda: g.find_frame(photo), 4, step=0.1, what="the photo " + photo)
        self.shot("photo")
        g.wait_for(lambda: find_one(g.tree(), cls="VideoPlayer"), 6, step=0.25,
                   what="the reward video")
        g.step(0.5)
        self.shot("video")
        g.wait_for(lambda: g.find_frame("kp_bright_%d.png" % card), 60, step=0.25,
                   what="the award of card %d" % card)
        self.shot("card-%d-award" % card)
        g.wait_for(lambda: "card_%d" % card in g.store(), 10, step=0.25,
                   what="card %d in the store" % card)
        g.wait_for(lambda: self.button(g.tree(), 22, 3)["shown"], 5, step=0.25,
                   what="the replay button")
        g.step(0.5)
        self.shot("card-%d-collected" % card)

    def album(self, menu_tag, bright, dark, name):
        g = self.game
        tree = g.tree()
        g.tap_box(self.button(tree, menu_tag, 2))
        g.step(0.8)
        tree = g.tree()
        album = find_one(tree, tag=777)
        check(album is not None and album["class"] == "CardListScene",
              "the card button opened the album (tag 777)")
        for n in bright:
            check(find_all(album, frame="kp_bright_%d.png" % n), "card %d shows bright" % n)
        for n in dark:
            check(find_all(album, frame="kp_dark_%d.png" % n), "card %d shows dark" % n)
        self.shot(name)
        g.tap_box(self.button(album, -1, 1) if find_one(album, cls="Menu", tag=-1)
                  else find_one(album, cls="MenuItemImage", tag=1))
        g.step(0.5)
        check(find_one(g.tree(), tag=777) is None, "the album's back button closed it")

    def back_to_map(self):
        g = self.game
        g.tap_box(self.button(g.tree(), 21, 1))
        self.expect_scene("MapScene1", within=1.0)
        g.step(1.5)
        tree = g.tree()
        content = self.map_content(tree)
        check(abs(content["box"][0] - self.scrolled_x) < 1,
              "the map came back where the tap left it (x %g, was %g)"
              % (content["box"][0], self.scrolled_x))
        item2 = find_one(content, tag=2, shown=False)
        check(item2 is not None and not any(
            (c["frame"] or "").endswith("guangdian.png") for c in item2["children"]),
            "the badge of item 2 is gone")
        self.shot("map1-return")
        self.tap_content(tree, 1795, 415)  # the popcorn cinema (rectangle 4)
        g.step(0.5)
        self.shot("cinema")
        self.expect_scene("PopcornScene", within=4.0)
        check(find_one(g.tree(), tag=999) is None, "no share prompt before the share moment")
        g.step(1.0)
        self.shot("popcorn-game")

    def popcorn(self):
        g = self.game
        taps = 0
        while taps < 400:
            pieces = []
            for frame in ("pop1.png", "pop2.png", "pop3.png"):
                pieces += [n for n in g.find_frame(frame) if n["actions"] > 0 or n["tag"] == 1]
            if not pieces:
                if g.find_frame("res/public/image/picture0001.png") or find_one(
                        g.tree(), cls="VideoPlayer"):
                    break
                g.step(0.2)
                continue
            g.tap_box(pieces[0])
            taps += 1
            g.step(0.05)
            if taps == 20:
                self.shot("popcorn-bursting")
        check(taps >= 50, "the popcorn game took its taps (%d)" % taps)
        self.reward(card=5, photo="res/game_popcorn/image/baomihua.png")

    # --- the whole visit -------------------------------------------------------------------
    def run(self):
        started = time.time()
        g = self.start()
        self.title_to_map()
        self.singer()
        self.shadow_game()
        self.album(21, bright=[2], dark=[1, 5], name="album-card-2")
        self.back_to_map()
        self.popcorn()
        events = g.events(0)
        check(g.quit() == 0, "the first session ended with status 0")
        self.check_events(events)

        # A new process on the same data: the album of map 1 shows both cards.
        g = self.start()
        g.movie_end()
        g.step(0.5)
        check(g.open("MapScene1") == "MapScene1", "map 1 opens in the new process")
        g.step(5.5)
        self.album(-1, bright=[2, 5], dark=[1, 3, 4, 6], name="album-next-launch")
        if self.contact_sheet:
            # Every shot of both sessions, in the order they were taken.
            names = sorted(f[:-4] for f in os.listdir(self.shots)
                           if f.endswith(".png") and f[:2].isdigit())
            self.sheets = g.contact_sheet(names)
        later = g.events(0)
        check(not [e for e in later if e["kind"] == "store"],
              "the new process wrote nothing to the store")
        check([e["name"] for e in later if e["kind"] == "scene"] == ["MainScene", "MapScene1"],
              "the new process ran the title, then map 1")
        check(g.quit() == 0, "the second session ended with status 0")
        return time.time() - started

    def check_events(self, events):
        scenes = [e["name"] for e in events if e["kind"] == "scene"]
        check(scenes == ["MainScene", "SecondScene", "LoadingLayer", "MapScene1", "ShadowScene",
                         "MapScene1", "PopcornScene"], "the scenes came in order: %s" % scenes)
        writes = [(e["key"], e["value"]) for e in events if e["kind"] == "store"]
        check(writes == [("game_2", True), ("card_2", True), ("card_5", True)],
              "the store was written game_2, card_2, card_5: %s" % writes)

        def in_order(wanted, seen, what):
            i = 0
            for s in seen:
                if i < len(wanted) and s == wanted[i]:
                    i += 1
            check(i == len(wanted), "%s: %s missing" % (what, wanted[i] if i < len(wanted)
                                                            else None))

        calls = [(e["method"], tuple(e["args"])) for e in events if e["kind"] == "host"]
        in_order([("sendMSG_PlayVedio", ()), ("umCountEventAndLabel", ("play_click", "歌手")),
                  ("umCountEvent", ("kapianku_click",)),
                  ("umCountEventAndLabel", ("play_click", "爆米花"))], calls, "host calls")
        check(not any(m == "showShare" for m, _ in calls), "no share was asked for")
        sounds = [e.get("path") for e in events
                  if e["kind"] == "audio" and e["op"] in ("playEffect", "playBackgroundMusic")]
        shadow = "res/game_shadow/audio/"
        in_order(["res/mainScene/audio/main_bg.mp3", "res/mainScene/audio/main_qiqiu.mp3",
                  "res/second_scene/audio/scene1/sceneBg1.mp3",
                  "res/second_scene/audio/scene1/huanhu.mp3", shadow + "bgMusic1.mp3",
                  shadow + "right.mp3", shadow + "celebrate.mp3", "res/public/audio/picture.mp3",
                  "res/public/audio/shouji.mp3", "res/public/audio/a7back.mp3",
                  "res/game_popcorn/audio/popBg.mp3", "res/game_popcorn/audio/popOut.mp3",
                  "res/game_popcorn/audio/celebrate.mp3", "res/public/audio/picture.mp3",
                  "res/public/audio/shouji.mp3"], sounds, "sounds")
        check(sounds.count(shadow + "right.mp3") >= 2, "one right.mp3 per placed piece")
        effects = [e for e in events if e["kind"] == "audio" and e["op"] == "playEffect"]
        check(all(e.get("args") == [0.0, 1.0, 0.0, 1.0] for e in effects),
              "every effect is one-shot (no loop, pitch 1, pan 0, gain 1)")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", required=True, help="the pebblox program")
    ap.add_argument("--shots", required=True, help="folder for the screenshots")
    ap.add_argument("--data-dir", help="data directory (default: a fresh temporary one)")
    ap.add_argument("--size", default="960x640", help="frame size of the screenshots")
    ap.add_argument("--contact-sheet", action="store_true", help="also write contact sheets")
    args = ap.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    data = args.data_dir or tempfile.mkdtemp(prefix="pebblox-visit-")
    log = open(os.path.join(args.shots, "visit-stderr.txt"), "w")
    visit = Visit(args.program, data, args.shots, args.size, log)
    visit.contact_sheet = args.contact_sheet
    try:
        seconds = visit.run()
        print("The whole visit passed in %.1f s; %d screenshots in %s"
              % (seconds, visit.shot_count, os.path.abspath(args.shots)))
        for page in visit.sheets:
            print("contact sheet: " + page)
        return 0
    except (VisitFailed, PebbloxError) as e:
        print("visit failed: %s" % e, file=sys.stderr)
        return 1
    finally:
        if visit.game and visit.game.proc.poll() is None:
            visit.game.proc.kill()
        if not args.data_dir:
            shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
