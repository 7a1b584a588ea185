// A child's visit in the page, played with touches at the places the scene tree shows (the
// tree is the automation protocol's, read through the page's `pebblox_tree` hook; the touches
// go through the browser's touch events like a finger's). The same path as
// tools/client/visit.py, in real time: from the chooser to town map 1, the singer's shadow
// game played to its reward (the video in its frame) and card 2, the album and back to the
// map, then the popcorn cinema's share prompt, its grown-ups' gate answered and the page's
// share panel. Each step checks what it reached; `check` records the result.
"use strict";
const net = require("net");
const path = require("path");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function* walk(node) {
  if (!node) return;
  yield node;
  for (const c of node.children || []) yield* walk(c);
}
function findAll(root, { cls, tag, frame, shown = true } = {}) {
  const out = [];
  for (const n of walk(root)) {
    if (cls !== undefined && n.class !== cls) continue;
    if (tag !== undefined && n.tag !== tag) continue;
    if (frame !== undefined && n.frame !== frame) continue;
    if (shown && !n.shown) continue;
    out.push(n);
  }
  return out;
}
const findOne = (root, criteria) => findAll(root, criteria)[0] || null;
const centre = (n) => [n.box[0] + n.box[2] / 2, n.box[1] + n.box[3] / 2];

class VisitFailed extends Error {}

class PageVisit {
  constructor(page, check, shots) {
    this.page = page;
    this.check = check;
    this.shots = shots;
    this.count = 0;
  }
  // A step that the rest of the visit needs: a failure is recorded and ends the visit.
  need(ok, what) {
    if (ok) return;
    this.check(false, what);
    throw new VisitFailed(what);
  }
  async tree() {
    return JSON.parse(await this.page.evaluate(() => Module.ccall("pebblox_tree", "string", [], [])));
  }
  async scene() {
    return this.page.evaluate(() => Module.ccall("pebblox_scene", "string", [], []));
  }
  async css(x, y) {
    const p = await this.page.evaluate((a, b) =>
      Module.ccall("pebblox_design_to_css", "string", ["number", "number"], [a, b]), x, y);
    return p.split(",").map(Number);
  }
  // A finger's tap: down, held for a few frames, up.
  async tap(x, y) {
    const [cx, cy] = await this.css(x, y);
    await this.page.touchscreen.touchStart(cx, cy);
    await sleep(100);
    await this.page.touchscreen.touchEnd();
  }
  async tapNode(n) {
    const [x, y] = centre(n);
    await this.tap(x, y);
  }
  // A finger moved from one design point to another over about `ms`.
  async drag(x1, y1, x2, y2, ms) {
    const [a, b] = await this.css(x1, y1), [c, d] = await this.css(x2, y2);
    const t = this.page.touchscreen;
    await t.touchStart(a, b);
    const steps = 12;
    for (let i = 1; i <= steps; ++i) {
      await t.touchMove(a + (c - a) * i / steps, b + (d - b) * i / steps);
      await sleep(ms / steps);
    }
    await t.touchEnd();
  }
  // Polls `probe` (given the tree) until it gives something true.
  // The page's game time can fall behind the wall clock on a loaded machine (a frame takes at
  // most eight steps), so every wait is given twice its game time.
  async waitFor(probe, ms, what) {
    const end = Date.now() + 2 * ms;
    for (;;) {
      const v = await probe(await this.tree());
      if (v) return v;
      if (Date.now() > end) {
        await this.shot("not-seen");
        this.need(false, `${what} (not seen within ${2 * ms / 1000} s; scene ${await this.scene()})`);
      }
      await sleep(150);
    }
  }
  // Taps the design point `at()` gives until `probe` holds, a few times: on a loaded machine
  // the page's game time lags and a scene may not answer touches yet (a child taps again).
  async tapUntil(at, probe, what, tries = 5) {
    for (let i = 0; i < tries; ++i) {
      const [x, y] = await at();
      await this.tap(x, y);
      const end = Date.now() + 5000;
      while (Date.now() < end) {
        const v = await probe(await this.tree());
        if (v) return v;
        await sleep(150);
      }
    }
    this.need(false, `${what} (not after ${tries} taps; scene ${await this.scene()})`);
  }
  async waitScene(name, ms) {
    await this.waitFor(async () => (await this.scene()) === name, ms, "scene " + name);
  }
  async shot(name) {
    if (!this.shots) return;
    this.count += 1;
    const file = String(this.count).padStart(2, "0") + "-" + name + ".png";
    await this.page.screenshot({ path: path.join(this.shots, file) });
  }
  button(root, menuTag, itemTag) {
    const menu = findOne(root, { cls: "Menu", tag: menuTag, shown: false });
    const item = menu && findOne(menu, { cls: "MenuItemImage", tag: itemTag, shown: false });
    this.need(item, `button ${itemTag} in menu ${menuTag}`);
    return item;
  }
  mapContent(tree) {
    const view = findOne(tree, { cls: "ScrollView", tag: 100 });
    this.need(view, "town map 1 has its scroll view (tag 100)");
    return view.children[0];
  }

  async chooserToMap() {
    // The icons come in and a character talks (z 20); once it has left, the icons answer.
    const talking = (t) => t.children[0].children.some((n) => n.z === 20);
    const end = Date.now() + 6000;
    while (Date.now() < end && !talking(await this.tree())) await sleep(150);
    await this.waitFor((t) => !t.children[0].children.some((n) => n.z === 20), 15000,
      "the chooser's character leaving");
    await sleep(300);
    const layer = (await this.tree()).children[0];
    const middle = layer.children.find((n) => n.tag === 2);
    this.need(middle && (middle.frame || "").endsWith("choose2.png"), "the chooser shows the middle world");
    // The icons answer once the character has finished talking (up to about 9 s of game time
    // on a later visit); a tap before that is tapped again, as a child would.
    for (let i = 0; i < 15 && (await this.scene()) === "SecondScene"; ++i) {
      await this.tapNode(middle);
      await sleep(2000);
    }
    await this.waitScene("MapScene1", 6000);
    this.check(true, "the middle world opens town map 1");
    await sleep(4500);  // its places pop in
    await this.shot("map1");
  }

  async singer() {
    // The singer's place: its animation, then the shadow game.
    const singerAt = async () => {
      const content = this.mapContent(await this.tree());
      return [content.box[0] + 810, content.box[1] + 632];
    };
    await this.tapUntil(singerAt, async () => (await this.scene()) === "ShadowScene", "the shadow game");
    this.check(true, "the singer's place opens the shadow game");
    await sleep(4500);  // the strip scrolls down and up before play
    await this.shot("shadow-game");
  }

  async shadowGame() {
    let placed = 0;
    for (;;) {
      const tree = await this.tree();
      const strip = findOne(tree, { cls: "WidgetScrollView" });
      const gameLayer = findAll(tree, { cls: "Layer" }).find((n) => n.z === 2);
      this.need(gameLayer, "the shadow game has its game layer (z 2)");
      if (!strip) break;
      const [x, y, w, h] = strip.box;
      const pieces = strip.children[0].children.filter((p) => {
        const [px, py] = centre(p);
        return p.shown && x < px && px < x + w && y < py && py < y + h;
      });
      if (!pieces.length) break;
      const depth = (p) => Math.min(centre(p)[1] - y, y + h - centre(p)[1]);
      const piece = pieces.reduce((a, b) => (depth(b) > depth(a) ? b : a));
      const shadow = findOne(gameLayer, { tag: piece.tag });
      this.need(shadow && (shadow.frame || "").includes("kuang"), `piece ${piece.tag} has its shadow`);
      const [x1, y1] = centre(piece), [x2, y2] = centre(shadow);
      await this.drag(x1, y1, x2, y2, 500);
      await this.waitFor((t) => findAll(t, { frame: `singer_big_${piece.tag}.png` }).length, 3000,
        `piece ${piece.tag} taking its place`);
      placed += 1;
      if (placed === 1) await this.shot("shadow-first-piece");
      if (placed > 12) break;
    }
    this.check(placed >= 2, `the strip's pieces were dragged onto their shadows (${placed})`);
    await this.shot("shadow-done");
  }

  async reward(card, photo) {
    const flash = (t) => findAll(t, { frame: "res/public/image/picture0001.png" }).length ||
      findAll(t, { frame: "res/public/image/picture0002.png" }).length;
    await this.waitFor(flash, 8000, "the camera flash");
    await this.waitFor((t) => findAll(t, { frame: photo }).length, 6000, "the photo " + photo);
    await this.shot("photo");
    const player = await this.waitFor((t) => findOne(t, { cls: "VideoPlayer" }), 8000, "the reward video");
    // The clip is fetched when it plays; its pictures reach the node's frame while it plays.
    const seen = await this.page.waitForFunction(() =>
      performance.getEntriesByType("resource").some((e) => /\/media\/.*\.mp4$/.test(e.name)) &&
        Module.pxVideo.copied() >= 3, { timeout: 10000, polling: 100 }).then(() => true, () => false);
    const frames = await this.page.evaluate(() => Module.pxVideo.copied());
    this.check(seen, `the reward video was fetched and plays into its frame (${frames} pictures, node ` +
      `${player.box.map((v) => Math.round(v)).join(" ")})`);
    await this.shot("video");
    await this.waitFor((t) => findAll(t, { frame: `kp_bright_${card}.png` }).length, 60000,
      `the award of card ${card}`);
    await this.shot(`card-${card}-award`);
    await this.waitFor(() => this.page.evaluate((n) =>
      Module.ccall("pebblox_card_collected", "number", ["number"], [n]), card), 10000,
      `card ${card} in the store`);
    this.check(true, `card ${card}, won by playing, is in the store`);
    await this.waitFor((t) => this.button(t, 22, 3).shown, 10000, "the replay button");
    await sleep(500);
    await this.shot(`card-${card}-collected`);
  }

  async album(menuTag, bright, dark) {
    await this.tapNode(this.button(await this.tree(), menuTag, 2));
    const album = await this.waitFor((t) => findOne(t, { tag: 777 }), 3000, "the album (tag 777)");
    await sleep(800);
    this.need(album.class === "CardListScene", "the card button opened the album");
    const shown = await this.tree();
    const ok = bright.every((n) => findAll(shown, { frame: `kp_bright_${n}.png` }).length) &&
      dark.every((n) => findAll(shown, { frame: `kp_dark_${n}.png` }).length);
    this.check(ok, `the album shows card ${bright.join(", ")} bright and ${dark.join(", ")} dark`);
    await this.shot("album");
    const back = findOne(album, { cls: "Menu", tag: -1 }) ? this.button(album, -1, 1)
      : findOne(album, { cls: "MenuItemImage", tag: 1 });
    await this.tapNode(back);
    await this.waitFor((t) => !findOne(t, { tag: 777 }), 3000, "the album closing");
  }

  async backToMap() {
    await this.tapNode(this.button(await this.tree(), 21, 1));
    await this.waitScene("MapScene1", 4000);
    await sleep(2000);
    const content = this.mapContent(await this.tree());
    const item2 = findOne(content, { tag: 2, shown: false });
    this.check(item2 && !item2.children.some((c) => (c.frame || "").endsWith("guangdian.png")),
      "back on town map 1, the singer's not-yet-played badge is gone");
    await this.shot("map1-return");
  }

  // The cinema past the share moment: the share prompt, its gate answered, the page's share.
  async share() {
    const cinemaAt = async () => {
      const content = this.mapContent(await this.tree());
      return [content.box[0] + 1795, content.box[1] + 415];
    };
    const prompt = await this.tapUntil(cinemaAt, (t) => findOne(t, { tag: 999 }), "the share prompt (tag 999)");
    await sleep(600);
    await this.shot("share-prompt");
    const shareButton = findOne(prompt, { cls: "MenuItemImage", tag: 4 });
    this.need(shareButton, "the share prompt has its share button");
    await this.tapNode(shareButton);
    const gate = await this.waitFor((t) => findOne(t, { cls: "CheckLayer" }), 3000, "the grown-ups' gate");
    await sleep(500);
    await this.shot("gate");
    const digit = (n) => /h54_num_(\d+)\.png$/.exec(n.frame || "");
    const at = (x) => gate.children.find((n) => Math.abs(n.x - x) < 1 && Math.abs(n.y - 542) < 1 && digit(n));
    const a = at(370), b = at(496);
    this.need(a && b, "the gate shows its two factors");
    const product = Number(digit(a)[1]) * Number(digit(b)[1]);
    const keys = product < 10 ? [product] : [Math.floor(product / 10), product % 10 || 10];
    for (const k of keys) {
      const key = gate.children.find((n) => n.tag === k);
      this.need(key, `the gate's key ${k}`);
      await this.tapNode(key);
      await sleep(300);
    }
    // No share sheet in this browser: the page shows the address with its Copy button.
    const panel = await this.page.waitForFunction(() => !document.getElementById("dialog").hidden &&
      document.getElementById("dialog-text").innerText, { timeout: 4000 }).then((h) => h.jsonValue(), () => "");
    this.check(panel.includes(await this.page.evaluate(() => location.href.split("#")[0])),
      "the right answer asks the page to share and it shows the address to copy");
    await this.shot("share-panel");
    const copy = await this.page.$$("#dialog-buttons button");
    this.need(copy.length === 2, "the share panel has Copy and Cancel");
    await copy[0].click();
    await this.waitFor((t) => !findOne(t, { tag: 999 }), 3000, "the prompt going once the address was copied");
    this.check(true, "the copied address reaches the game as a share and the prompt goes");
    await this.tapUntil(cinemaAt, async () => (await this.scene()) === "PopcornScene", "the popcorn game");
    this.check(true, "after the share the cinema opens the popcorn game");
    await sleep(1000);
    await this.shot("popcorn");
  }
}

// A port nobody listens on, for the page's server.
function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}
// Resolves once the server answers on the port (python3 may take a while to start).
async function serverUp(port) {
  for (let i = 0; i < 300; ++i) {
    const ok = await new Promise((resolve) => {
      const c = net.connect(port, "127.0.0.1", () => { c.end(); resolve(true); });
      c.on("error", () => resolve(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("the page's server did not start on port " + port);
}
// Serves a site directory with hosts/web/serve.py and starts headless Chromium (software GL,
// sound allowed without a gesture) on a 1440 x 960 window. close() ends both.
async function openSite(site) {
  const puppeteer = require("puppeteer-core");
  const { spawn } = require("child_process");
  const serveScript = path.join(__dirname, "..", "..", "hosts", "web", "serve.py");
  const port = await freePort();
  const server = spawn("python3", [serveScript, site, String(port)], { stdio: "ignore" });
  await serverUp(port);
  const browser = await puppeteer.launch({
    executablePath: process.env.PEBBLOX_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--autoplay-policy=no-user-gesture-required", "--window-size=1440,960"],
  });
  const close = async () => {
    await browser.close();
    server.kill();
  };
  return { port, url: `http://127.0.0.1:${port}/`, browser, close };
}

module.exports = { PageVisit, VisitFailed, findAll, findOne, freePort, serverUp, openSite };
