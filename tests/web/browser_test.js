// The web build in headless Chromium: the loading bar, the intro movie, the title drawn, the
// canvas following the window; a touch on the balloon opens the world chooser, and a child's
// visit is played from there with touches (tests/web/visit.js: town map 1, a shadow game to
// its reward video and card, the album, the share prompt and the page's share panel), with
// effects, the second audio engine and analytics checked on the way; a card survives a
// reload; the more-apps page, the host's sounds and the exit dialog's goodbye screen; and
// nothing reaches the console as an error (nor a warning about a sound or a clip). Usage:
//   node browser_test.js SITE_DIR [--shots DIR] [--measure]
// Exit code 0 when every check passes; each failed check prints one line.
"use strict";
const path = require("path");
const fs = require("fs");
const { PageVisit, VisitFailed, findOne, openSite } = require("./visit.js");

const args = process.argv.slice(2);
const site = path.resolve(args[0]);
const shots = args.includes("--shots") ? args[args.indexOf("--shots") + 1] : null;
const measure = args.includes("--measure");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls a page expression until it is true.
async function waitFor(page, what, expr, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await page.evaluate(expr).catch(() => undefined);
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(100);
  }
}

const started = "window.Module && Module.calledRun";
// Whether the running scene's layer is `name`, as a page expression.
const sceneIs = (name) =>
  `(${started} && Module.ccall("pebblox_scene", "string", [], []) === ${JSON.stringify(name)})`;

// Share of canvas pixels that are not near-black, and how many distinct colours a coarse
// sample holds: a drawn title has both high; a black or one-colour canvas has neither.
const canvasStats = () => {
  const c = document.getElementById("canvas");
  const t = document.createElement("canvas");
  t.width = 96; t.height = 64;
  const g = t.getContext("2d");
  g.drawImage(c, 0, 0, t.width, t.height);
  const d = g.getImageData(0, 0, t.width, t.height).data;
  let lit = 0; const colours = new Set();
  for (let i = 0; i < d.length; i += 4) {
    if (d[i] + d[i + 1] + d[i + 2] > 60) lit++;
    colours.add((d[i] >> 4) + "," + (d[i + 1] >> 4) + "," + (d[i + 2] >> 4));
  }
  return { lit: lit / (d.length / 4), colours: colours.size };
};

// How dark the canvas's left and top edges are and how lit its middle is (share of
// near-black pixels in a strip 3% wide, share of lit pixels in the middle fifth), with the
// canvas's pixel size and its size on the page: a picture with bars on two sides shows dark
// edges on those sides only.
const edgeStats = () => {
  const c = document.getElementById("canvas");
  const t = document.createElement("canvas");
  t.width = 100; t.height = 100;
  const g = t.getContext("2d");
  g.drawImage(c, 0, 0, t.width, t.height);
  const d = g.getImageData(0, 0, 100, 100).data;
  const dark = (x0, y0, x1, y1) => {
    let n = 0, k = 0;
    for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x, ++n) {
      const i = 4 * (y * 100 + x);
      if (d[i] + d[i + 1] + d[i + 2] <= 30) k++;
    }
    return k / n;
  };
  return { left: dark(0, 20, 3, 80), top: dark(20, 0, 80, 3), middle: 1 - dark(40, 40, 60, 60),
           width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
};

// Over `ms`, the game's own CPU time per frame (steps and drawing, as the program times it)
// and the time between the browser's frames, both in milliseconds.
const frameFigures = (ms) => new Promise((resolve) => {
  const cpu = [], gaps = [];
  let last = performance.now();
  const end = last + ms;
  const tick = (now) => {
    gaps.push(now - last); last = now;
    cpu.push(Module.ccall("pebblox_cpu_ms", "number", [], []));
    if (now < end) requestAnimationFrame(tick);
    else {
      const mean = (a) => a.reduce((x, y) => x + y, 0) / a.length;
      const sorted = cpu.slice().sort((a, b) => a - b);
      resolve({ frames: cpu.length, cpu: mean(cpu), cpu95: sorted[Math.floor(sorted.length * 0.95)], gap: mean(gaps) });
    }
  };
  requestAnimationFrame(tick);
});
const report = (where, f) => console.log(`figure: ${where}: ${f.frames} frames, game CPU ${f.cpu.toFixed(2)} ms ` +
  `(95th ${f.cpu95.toFixed(2)}), ${f.gap.toFixed(1)} ms between frames`);

async function main() {
  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); console.log((ok ? "ok   " : "FAIL ") + what); };
  const { browser, url, close } = await openSite(site);
  const errors = [], mediaWarnings = [];
  try {
    const page = await browser.newPage();
    // A touch screen: the balloon is touched; the measuring run's map tap uses the mouse.
    await page.setViewport({ width: 1440, height: 960, hasTouch: true });
    page.on("console", (m) => {
      // Chrome's note on a synthetic touch it made uncancelable is about the driver's
      // touches, not about the page.
      if (m.type() === "error" && !/^Ignored attempt to cancel a touch\w+ event with cancelable=false/.test(m.text()))
        errors.push(m.text());
      if (/^(audio|video): /.test(m.text())) mediaWarnings.push(m.text());
    });
    page.on("pageerror", (e) => errors.push(String(e)));
    const t0 = Date.now();
    await page.goto(url);
    await waitFor(page, "the program to start", started, 60000);
    const startMs = Date.now() - t0;
    // The movie plays over the canvas first; the title runs once it has ended.
    const title = await waitFor(page, "the title after the movie",
      `document.getElementById("movie").hidden && ${sceneIs("MainScene")}`, 30000)
      .then(() => "MainScene", (e) => e.message);
    check(title === "MainScene", "the intro movie ends and the title runs (" + title + ")");
    await sleep(1500);  // the title's pictures decoded and drawn
    const stats = await page.evaluate(canvasStats);
    check(stats.lit > 0.5 && stats.colours > 40,
      `the title is drawn (lit ${stats.lit.toFixed(2)}, colours ${stats.colours})`);
    if (shots) { fs.mkdirSync(shots, { recursive: true }); await page.screenshot({ path: path.join(shots, "title.png") }); }
    if (measure) console.log(`figure: program started ${startMs} ms after the page was asked for`);

    // The loading bar showed the pack's download up to its end and then went away.
    const bar = await page.evaluate(() => ({ shown: Module.loading.slice(),
      gone: document.getElementById("progress").hidden }));
    check(bar.shown.length > 0 && bar.shown[bar.shown.length - 1] === 1 && bar.gone,
      `the loading bar went to its end and was taken away (${bar.shown.map((f) => f.toFixed(2)).join(" ")})`);
    // Sounds and clips are not in the first download: the title's music was fetched from
    // media/ when it was played, and no clip has been fetched.
    const media = await page.evaluate(() => ({
      names: performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname),
      clipRemote: Module.pxFiles.remote("/assets/res/game_shadow/video/singer.mp4"),
      clipHere: FS.analyzePath("/assets/res/game_shadow/video/singer.mp4").exists,
      musicHere: FS.analyzePath("/assets/res/mainScene/audio/main_bg.mp3").exists }));
    check(media.names.includes("/media/res/mainScene/audio/main_bg.mp3") && media.musicHere &&
      !media.names.some((n) => n.endsWith(".mp4") && n.startsWith("/media/")) &&
      media.clipRemote && !media.clipHere,
      "the title's music was fetched when it played and kept; no clip was fetched");

    // The canvas follows the window in device pixels; the picture keeps the launch aspect
    // with bars on the sides that are too long.
    const shapes = [
      { width: 1440, height: 600, scale: 1, bars: "left" },
      { width: 700, height: 960, scale: 2, bars: "top" },
      { width: 1440, height: 960, scale: 1, bars: "none" },
    ];
    for (const s of shapes) {
      await page.setViewport({ width: s.width, height: s.height, deviceScaleFactor: s.scale, hasTouch: true });
      await sleep(1500);
      const e = await page.evaluate(edgeStats);
      const sized = e.width === s.width * s.scale && e.height === s.height * s.scale &&
        e.cssWidth === s.width && e.cssHeight === s.height;
      const bars = e.middle > 0.9 && (e.left > 0.9) === (s.bars === "left") &&
        (e.top > 0.9) === (s.bars === "top") && (s.bars !== "none" || (e.left < 0.1 && e.top < 0.1));
      check(sized && bars, `at ${s.width} x ${s.height} (x${s.scale}) the canvas is ` +
        `${e.width} x ${e.height} and the bars are ${s.bars} (dark left ${e.left.toFixed(2)}, ` +
        `top ${e.top.toFixed(2)}, lit middle ${e.middle.toFixed(2)})`);
      if (shots) await page.screenshot({ path: path.join(shots, `title-${s.width}x${s.height}.png`) });
    }

    const point = await page.evaluate(() => Module.ccall("pebblox_balloon_point", "string", [], []));
    const [bx, by] = point.split(",").map(Number);
    check(point !== "" && bx > 0 && by > 0, "the balloon is on the title (" + point + ")");
    if (measure) report("title", await page.evaluate(frameFigures, 3000));
    await page.touchscreen.tap(bx, by);
    const chooser = await waitFor(page, "the chooser", sceneIs("SecondScene"), 10000)
      .then(() => "SecondScene", (e) => e.message);
    // The chooser's music (sound id 0 is the music), decoded by the browser, on a context the
    // touch has started.
    const music = await waitFor(page, "the chooser's music",
      "Module.pxAudio.running() && Module.pxAudio.sounding(0)", 10000).then(() => true, () => false);
    check(music, "after the first touch the audio context runs and the music sounds");
    check(chooser === "SecondScene", "a touch on the balloon reaches the chooser (" + chooser + ")");
    const full = await waitFor(page, "full screen", "document.fullscreenElement === document.documentElement", 3000)
      .then(() => true, () => false);
    check(full, "the first touch asked for full screen and the page has it");
    if (shots) { await sleep(1500); await page.screenshot({ path: path.join(shots, "chooser.png") }); }

    // Every sound the game asks the page for, with its group (0 music, 1 effects, 2 the
    // second engine).
    await page.evaluate(() => {
      window.pxSounds = [];
      const play = Module.pxAudio.play;
      Module.pxAudio.play = function (id, file, loop, pitch, pan, gain, group) {
        window.pxSounds.push({ file: file, group: group });
        return play.apply(this, arguments);
      };
    });
    const visit = new PageVisit(page, check, shots);
    try {
      await visit.chooserToMap();
      if (measure) report("town map 1", await page.evaluate(frameFigures, 3000));
      await visit.singer();
      await visit.shadowGame();
      await visit.reward(2, "res/game_shadow/image/singer.png");
      await visit.album(21, [2], [1, 5]);
      await visit.backToMap();
      await visit.share();
    } catch (e) {
      if (!(e instanceof VisitFailed)) throw e;
    }
    const sounds = await page.evaluate(() => window.pxSounds);
    const played = (file, group) => sounds.some((x) => x.file.endsWith(file) && x.group === group);
    check(played("game_shadow/audio/right.mp3", 1) && played("public/audio/shouji.mp3", 1),
      "the effects were played (a placed piece's right.mp3, the card's shouji.mp3)");
    check(played("pub_au_click1.mp3", 2) && played("same2_au_right.mp3", 2),
      "the gate's key and right-answer sounds went to the second engine");
    const analytics = await page.evaluate(() => JSON.parse(localStorage.getItem("pebblox:analytics") || "[]"));
    const counted = (event, label) => analytics.some((a) => a.event === event && a.label === label &&
      Number.isInteger(a.time));
    check(counted("play_click", "歌手") && counted("kapianku_click", undefined),
      `analytics are kept in the page's storage (${analytics.length} entries)`);

    // A card collected in this page is there after a reload.
    const card = 7;
    const before = await page.evaluate((n) => Module.ccall("pebblox_card_collected", "number", ["number"], [n]), card);
    const stored = await page.evaluate((n) => Module.ccall("pebblox_collect_card", "number", ["number"], [n]), card);
    check(before === 0 && stored === 1, `card ${card} is new and its write is acknowledged (${before}, ${stored})`);
    await page.reload();
    await waitFor(page, "the program after the reload", started, 60000);
    const after = await page.evaluate((n) => Module.ccall("pebblox_card_collected", "number", ["number"], [n]), card);
    const other = await page.evaluate(() => Module.ccall("pebblox_card_collected", "number", ["number"], [8]));
    check(after === 1 && other === 0, `card ${card} survives the reload, card 8 stays uncollected (${after}, ${other})`);
    const won = await page.evaluate(() => Module.ccall("pebblox_card_collected", "number", ["number"], [2]));
    check(won === 1, "card 2, won in the visit, survives the reload");

    // The title's host duties: the more-apps page, the host's sounds, the exit dialog.
    await waitFor(page, "the title after the reload",
      `document.getElementById("movie").hidden && ${sceneIs("MainScene")}`, 30000);
    await sleep(1500);
    const visit2 = new PageVisit(page, check, null);
    const more = findOne(await visit2.tree(), { tag: 101 });
    if (more) await visit2.tapNode(more);
    const dialogText = () => page.waitForFunction(() => !document.getElementById("dialog").hidden &&
      document.getElementById("dialog-text").innerText, { timeout: 4000 }).then((h) => h.jsonValue(), () => "");
    const moreText = await dialogText();
    check(more && moreText.startsWith("More apps"), "the title's more button opens the more-apps page");
    if (shots) await page.screenshot({ path: path.join(shots, "more-apps.png") });
    const closeMore = await page.$("#dialog-buttons button");
    if (closeMore) await closeMore.click();
    // The host's sounds, asked for as the game asks (the chooser's talk plays one of them).
    const hostSound = await page.evaluate(async () => {
      const asked = Module.pebbloxHost.call("AppActivity", "tessaPlaySound", "(Ljava/lang/String;)V", ["chinese"]);
      await new Promise((r) => setTimeout(r, 1500));
      const playing = Module.pebbloxHost.sound();
      Module.pebbloxHost.call("AppActivity", "stopPlaySound", "()V", []);
      await new Promise((r) => setTimeout(r, 100));
      return { asked, playing, after: Module.pebbloxHost.sound() };
    });
    check(hostSound.asked && hostSound.playing && hostSound.playing.src.endsWith("/host/chinese.mp3") &&
      hostSound.playing.time > 0 && hostSound.after === null,
      `a host sound plays from host/ and stops (${JSON.stringify(hostSound)})`);
    // The back key on the title asks whether to leave; Yes ends the game with a goodbye.
    await page.keyboard.press("Escape");
    const leave = await dialogText();
    check(leave.startsWith("Do you want to leave"), "the back key on the title shows the exit dialog");
    const yes = await page.$("#dialog-buttons button");
    if (yes) await yes.click();
    const bye = await dialogText();
    const ended = await page.evaluate(() => Module.ccall("pebblox_scene", "string", [], []));
    check(bye.startsWith("Goodbye") && ended === "", `Yes shows the goodbye screen and the game has ended ("${ended}")`);
    if (shots) await page.screenshot({ path: path.join(shots, "goodbye.png") });
    check(mediaWarnings.length === 0, "every sound and clip was read and decoded" +
      (mediaWarnings.length ? ": " + mediaWarnings.join(" | ") : ""));
    check(errors.length === 0, "no error reaches the console" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await close();
  }
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => { console.log("FAIL " + e.message); process.exit(1); });
