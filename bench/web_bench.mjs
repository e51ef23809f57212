// The browser version's figures, in one run beside the desktop window's:
// - frames per second of the battle at 0, 100 and 300 units in headless chromium (WebGL 2 on its
//   software rasteriser, frames not held to the display's rate) and in the desktop program's
//   window on the same machine (bench/render_bench under a virtual display, also drawn in
//   software), both 1280x720;
// - the time from opening the page to its first frame, to the main menu's first frame and to
//   the first frame of a battle;
// - the site's size, plain and gzipped.
//
//   bash scripts/web.sh && bash scripts/web_tools.sh && cmake --build --preset release --target render_bench
//   node bench/web_bench.mjs [SITE_FOLDER] [RENDER_BENCH]
// Goals: at least half the desktop window's frame rate at 100 units; the main menu within 3 s;
// under 6 MB gzipped.
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { launch, serveSite, sleep, waitFor } from "../tests/web/browser.mjs";

const site = process.argv[2] || "build/web/site";
const renderBench = process.argv[3] || "build/release/bench/render_bench";
const unitCounts = [0, 100, 300];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function siteSize() {
  let plain = 0, gzipped = 0;
  for (const name of readdirSync(site)) {
    const body = readFileSync(join(site, name));
    plain += body.length;
    gzipped += gzipSync(body, { level: 9 }).length;
  }
  return { plain, gzipped };
}

// Opens a fresh page (storage of its own) at 1280x720.
async function open(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  const opened = Date.now();
  await page.goto(url, { waitUntil: "load", timeout: 120000 });
  await page.waitForFunction(() => window.castleSiege && window.castleSiege.firstFrameAt > 0, { timeout: 120000 });
  return { context, page, opened };
}

// Milliseconds from the navigation's start to the page's first frame, median of three.
async function timeToFirstFrame(browser, url) {
  const times = [];
  for (let i = 0; i < 3; ++i) {
    const { context, page } = await open(browser, url);
    times.push(await page.evaluate(() => window.castleSiege.firstFrameAt));
    await context.close();
  }
  return median(times);
}

// Frames per second of the battle with `units` units, over `seconds` after a settling second.
async function browserFps(browser, base, units, seconds = 6) {
  const { context, page } = await open(browser, base + "?scene=GamePlay");
  await waitFor(page, "the battle", (s) => s.scene === "GamePlay", 60);
  if (!(await page.evaluate((n) => window.castleSiege.spawnRanks(n), units))) throw new Error("no battle to spawn into");
  await sleep(1500);
  const frames = await page.evaluate((ms) => new Promise((done) => {
    let n = 0;
    const start = performance.now();
    const tick = (now) => { ++n; if (now - start < ms) requestAnimationFrame(tick); else done(n / ((now - start) / 1000)); };
    requestAnimationFrame(tick);
  }), seconds * 1000);
  await context.close();
  return frames;
}

function nativeFps() {
  if (!existsSync(renderBench)) return null;
  const out = execFileSync("xvfb-run", ["-a", "-s", "-screen 0 1280x720x24", renderBench,
    "--benchmark_filter=^battle_frame/(0|100|300)/", "--benchmark_format=json", "--benchmark_min_time=3"],
    { encoding: "utf8", maxBuffer: 1 << 24 });
  const fps = {};
  for (const b of JSON.parse(out).benchmarks) fps[Number(b.name.split("/")[1])] = b.fps;
  return fps;
}

const size = siteSize();
const { server, url } = await serveSite(site);
// Frames as fast as the page can draw them, as the desktop bench runs without vsync.
const browser = await launch(["--disable-frame-rate-limit", "--disable-gpu-vsync"]);
let results;
try {
  const firstFrame = await timeToFirstFrame(browser, url);
  const menu = await timeToFirstFrame(browser, url + "?scene=MainMenu");
  const battle = await timeToFirstFrame(browser, url + "?scene=GamePlay");
  const web = {};
  for (const n of unitCounts) web[n] = await browserFps(browser, url, n);
  results = { firstFrame, menu, battle, web };
} finally {
  await browser.close().catch(() => {});
  server.close();
}
const native = nativeFps();

const mb = (b) => (b / 1e6).toFixed(2);
console.log(`site: ${mb(size.plain)} MB, ${mb(size.gzipped)} MB gzipped (goal: under 6 MB gzipped)`);
console.log(`first frame ${(results.firstFrame / 1000).toFixed(2)} s, main menu ${(results.menu / 1000).toFixed(2)} s ` +
            `(goal: within 3 s), first battle frame ${(results.battle / 1000).toFixed(2)} s after opening the page`);
console.log("units  browser fps  desktop window fps  ratio");
for (const n of unitCounts) {
  const w = results.web[n], d = native ? native[n] : null;
  console.log(`${String(n).padStart(5)}  ${w.toFixed(1).padStart(11)}  ${d ? d.toFixed(1).padStart(18) : "(no render_bench)".padStart(18)}  ` +
              `${d ? (w / d).toFixed(2) : "-"}`);
}
if (native) console.log(`goal: at least half the desktop window's rate at 100 units: ${results.web[100] >= native[100] / 2 ? "met" : "not met"}`);
