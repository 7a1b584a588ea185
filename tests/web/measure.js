// The page's figures in headless Chromium at 1440 x 960 (no checks; tests/web/measure.sh runs
// it beside the native probe): what a first visit downloads before the title shows, as the
// server sends it (gzip where the browser accepts it); the first drawn frame after a reload
// with the files cached; and the game's own CPU per frame on the title and on town map 1.
//   node measure.js SITE_DIR
"use strict";
const path = require("path");
const { PageVisit, openSite } = require("./visit.js");

const site = path.resolve(process.argv[2]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, expr, ms) {
  await page.waitForFunction(expr, { timeout: ms, polling: 100 });
}
const titleRuns = `window.Module && Module.calledRun && document.getElementById("movie").hidden &&
  Module.ccall("pebblox_scene", "string", [], []) === "MainScene"`;

// Over `ms`: per browser frame, the game's time (steps and drawing), how many 1/60 s steps it
// took, one step's time and the drawing's time.
const frameFigures = (ms) => new Promise((resolve) => {
  const rows = [];
  const end = performance.now() + ms;
  const tick = (now) => {
    const [steps, step, draw] = Module.ccall("pebblox_frame_parts", "string", [], []).split(",").map(Number);
    rows.push({ cpu: Module.ccall("pebblox_cpu_ms", "number", [], []), steps, step, draw });
    if (now < end) requestAnimationFrame(tick);
    else {
      const mean = (f) => rows.reduce((a, r) => a + f(r), 0) / rows.length;
      const withSteps = rows.filter((r) => r.steps > 0);
      const perStep = withSteps.reduce((a, r) => a + r.step, 0) / Math.max(1, withSteps.reduce((a, r) => a + r.steps, 0));
      const sorted = rows.map((r) => r.cpu).sort((a, b) => a - b);
      resolve({ frames: rows.length, cpu: mean((r) => r.cpu), cpu95: sorted[Math.floor(sorted.length * 0.95)],
                steps: mean((r) => r.steps), step: perStep, draw: mean((r) => r.draw) });
    }
  };
  requestAnimationFrame(tick);
});
const report = (where, f) => console.log(`figure: page ${where}: ${f.frames} frames, game CPU ` +
  `${f.cpu.toFixed(2)} ms (95th ${f.cpu95.toFixed(2)}), ${f.steps.toFixed(1)} steps a frame, ` +
  `one step ${f.step.toFixed(2)} ms, one draw ${f.draw.toFixed(2)} ms`);

async function main() {
  const { browser, url, close } = await openSite(site);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1440, height: 960, hasTouch: true });
    await page.goto(url);
    await waitFor(page, titleRuns, 90000);
    const files = await page.evaluate(() => performance.getEntriesByType("resource")
      .concat(performance.getEntriesByType("navigation"))
      .map((e) => ({ name: new URL(e.name).pathname, sent: e.transferSize, body: e.encodedBodySize, size: e.decodedBodySize })));
    const sum = (f) => files.reduce((a, e) => a + f(e), 0);
    for (const f of files.sort((a, b) => b.sent - a.sent).slice(0, 6))
      console.log(`figure: download ${f.name}: ${f.sent} bytes sent (${f.size} unpacked)`);
    console.log(`figure: download before the title shows: ${files.length} requests, ` +
      `${(sum((e) => e.sent) / 1e6).toFixed(2)} MB sent (${(sum((e) => e.size) / 1e6).toFixed(2)} MB unpacked)`);

    await sleep(2000);
    report("title", await page.evaluate(frameFigures, 4000));
    const balloon = await page.evaluate(() => Module.ccall("pebblox_balloon_point", "string", [], []));
    const [bx, by] = balloon.split(",").map(Number);
    await page.touchscreen.tap(bx, by);
    await waitFor(page, `Module.ccall("pebblox_scene", "string", [], []) === "SecondScene"`, 10000);
    const visit = new PageVisit(page, (ok, what) => { if (!ok) console.log("could not measure: " + what); }, null);
    await visit.chooserToMap();
    report("town map 1", await page.evaluate(frameFigures, 4000));

    // Files cached: the reload revalidates each (the server answers 304) and reads it from the
    // browser's cache.
    const firsts = [];
    for (let i = 0; i < 3; ++i) {
      await page.reload();
      await waitFor(page, "window.Module && Module.firstFrameMs > 0", 60000);
      firsts.push(await page.evaluate(() => Module.firstFrameMs));
    }
    console.log(`figure: first frame after a reload, files cached: ${firsts.map((v) => v.toFixed(0)).join(", ")} ms`);
  } finally {
    await close();
  }
}

main().catch((e) => { console.log("measuring failed: " + e.message); process.exit(1); });
