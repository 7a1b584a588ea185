"""A small client of the Pebblox automation protocol (standard library only).

    from pebblox_client import Pebblox
    with Pebblox("build/bin/pebblox", "--data-dir", "/tmp/px") as game:
        game.movie_end(); game.step(1.0)
        print(game.scene())                       # MainScene
        game.tap(960, 420); game.step(1.5)        # the balloon: on to the world chooser

Every method sends one request and returns its answer's payload; an answer with "ok" false
raises PebbloxError with the game's sentence. `request` sends any request as it stands.
"""

import json
import subprocess


class PebbloxError(RuntimeError):
    """The game refused a request; `answer` is the whole answer."""

    def __init__(self, answer):
        super().__init__(answer.get("error", "no error sentence"))
        self.answer = answer


class Pebblox:
    """One running game: `pebblox --headless --serve` with the options given."""

    def __init__(self, program, *options, stderr=None):
        self.proc = subprocess.Popen(
            [program, "--headless", "--serve", *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
            text=True, encoding="utf-8", bufsize=1)
        self.t = 0.0  # game time after the last answer

    # --- the protocol ---------------------------------------------------------------------
    def request(self, cmd, **fields):
        """Sends one request; returns the whole answer (raises PebbloxError when not ok)."""
        self.proc.stdin.write(json.dumps({"cmd": cmd, **fields}, ensure_ascii=False) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise PebbloxError({"error": "the game ended without answering " + cmd})
        answer = json.loads(line)
        self.t = answer.get("t", self.t)
        if not answer.get("ok"):
            raise PebbloxError(answer)
        return answer

    def step(self, seconds):
        self.request("step", seconds=seconds)

    def tap(self, x, y):
        self.request("tap", x=x, y=y)

    def drag(self, x1, y1, x2, y2, seconds=0.5):
        self.request("drag", x1=x1, y1=y1, x2=x2, y2=y2, seconds=seconds)

    def key_back(self):
        self.request("key", key="back")

    def movie_end(self):
        self.request("movie-end")

    def scene(self):
        return self.request("scene")["scene"]

    def tree(self):
        return self.request("tree")["tree"]

    def counts(self):
        """What the caches hold: {"textures": n, "frames": n, "armatures": n}."""
        a = self.request("counts")
        return {k: a[k] for k in ("textures", "frames", "armatures")}

    def find(self, tags):
        return self.request("find", tags=list(tags))["node"]

    def find_frame(self, frame):
        return self.request("find-frame", frame=frame)["nodes"]

    def tap_node(self, tags):
        return self.request("tap-node", tags=list(tags))["node"]

    def shot(self, name):
        return self.request("shot", name=name)["path"]

    def contact_sheet(self, names=None):
        """Contact-sheet pages of this session's shots, or of the named shots in the folder."""
        fields = {} if names is None else {"names": list(names)}
        return self.request("contact-sheet", **fields)["paths"]

    def store(self):
        return self.request("store")["store"]

    def events(self, since=0.0):
        return self.request("events", since=since)["events"]

    def open(self, scene, arg=None):
        fields = {"scene": scene} if arg is None else {"scene": scene, "arg": arg}
        return self.request("open", **fields)["scene"]

    def quit(self):
        """Ends the session; returns the program's exit status."""
        if self.proc.poll() is None:
            try:
                self.request("quit")
            except (PebbloxError, BrokenPipeError):
                pass
            self.proc.stdin.close()
        return self.proc.wait(timeout=30)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.quit()

    # --- reading the tree -----------------------------------------------------------------
    def tap_box(self, node):
        """Taps the centre of a node's box (a node as "tree" or "find" gives it)."""
        x, y, w, h = node["box"]
        self.tap(x + w / 2, y + h / 2)

    def wait_for(self, predicate, timeout, step=0.25, what="the condition"):
        """Steps the game until predicate() is true; raises after `timeout` game seconds."""
        waited = 0.0
        while True:
            value = predicate()
            if value:
                return value
            if waited >= timeout:
                raise PebbloxError({"error": "%s not seen within %g s" % (what, timeout)})
            self.step(step)
            waited += step


def walk(node, ancestors=()):
    """Yields (node, ancestors) for a tree and everything under it, in draw order."""
    yield node, ancestors
    for child in node.get("children", []):
        yield from walk(child, ancestors + (node,))


def find_all(tree, cls=None, tag=None, frame=None, shown=True, under=None):
    """Every node of `tree` matching the class, tag and frame given (shown ones by default)."""
    root = under if under is not None else tree
    out = []
    for node, _ in walk(root):
        if cls is not None and node["class"] != cls:
            continue
        if tag is not None and node["tag"] != tag:
            continue
        if frame is not None and node["frame"] != frame:
            continue
        if shown and not node["shown"]:
            continue
        out.append(node)
    return out


def find_one(tree, **criteria):
    """The first node matching, or None."""
    found = find_all(tree, **criteria)
    return found[0] if found else None


def centre(node):
    x, y, w, h = node["box"]
    return x + w / 2, y + h / 2
