// What the browser test and the browser benchmark share: the site served on loopback, headless
// chromium driven over the DevTools protocol, and helpers that read the game through the
// page's castleSiege hook.
import { existsSync } from "node:fs";
import { delimiter, join } from "node:path";
import { createRequire } from "node:module";

import { serve } from "./serve.mjs";

// The client comes from the build folder (scripts/test.sh installs it there with npm).
const toolsDir = process.env.CS_WEB_TOOLS || join(import.meta.dirname ?? new URL(".", import.meta.url).pathname,
                                                   "../../build/web/node");
const require = createRequire(join(toolsDir, "package.json"));
const puppeteer = require("puppeteer-core");

// The browser: CHROMIUM if set, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter))
    for (const name of ["chromium", "chromium-browser"])
      if (dir && existsSync(join(dir, name))) return join(dir, name);
  throw new Error("no chromium on PATH (set CHROMIUM to the browser)");
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts the browser, trying again a few times: a loaded machine can miss the first start.
export async function launch(extraArgs = []) {
  const args = [
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-quic", "--disable-default-apps", "--mute-audio", "--autoplay-policy=user-gesture-required",
    // WebGL 2 drawn by the software rasteriser the browser ships.
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    // Animation frames keep coming in a page nobody looks at.
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
  ];
  // The browser's sandbox refuses to start as root (a CI container); users are not root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  args.push(...extraArgs);
  let last;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    try {
      return await puppeteer.launch({ executablePath: findChromium(), headless: true, args, protocolTimeout: 240000,
                                      timeout: 90000 });
    } catch (e) {
      last = e;
      console.error(`browser: start ${attempt} failed: ${e.message}`);
      await sleep(2000);
    }
  }
  throw last;
}

export async function serveSite(folder) {
  const server = await serve(folder, 0);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// A snapshot of the running game (the JSON of a --dump line).
export async function dump(page) {
  return page.evaluate(() => window.castleSiege.dump());
}

export function findObject(snapshot, name) {
  return snapshot.objects.find((o) => o.name === name && o.shown);
}

export function behaviour(object, type) {
  return object && object.behaviours.find((b) => b.type === type);
}

// Waits until `test(snapshot)` holds; gives up after `seconds` with what was last seen.
export async function waitFor(page, what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  for (;;) {
    last = await dump(page).catch(() => null);
    if (last && test(last)) return last;
    if (Date.now() > until)
      throw new Error(`gave up waiting for ${what} after ${seconds} s (scene ${last ? last.scene : "none"})`);
    await sleep(250);
  }
}

// The page point (CSS pixels) at the centre of an interface object's screen rectangle; the
// game's rectangles are in drawing-buffer pixels with the origin at the bottom left.
export async function centreOf(page, snapshot, name) {
  const o = findObject(snapshot, name);
  const layout = behaviour(o, "UiLayout");
  if (!layout) throw new Error(`no shown interface object "${name}" in the ${snapshot.scene} scene`);
  const [x, y, w, h] = layout.rect;
  const canvas = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
  });
  const sx = canvas.width / canvas.cssWidth, sy = canvas.height / canvas.cssHeight;
  return { x: (x + w / 2) / sx, y: (canvas.height - (y + h / 2)) / sy };
}

// Presses at a page point as the configuration's player would: a tap on a touch screen, a
// click with the mouse.
export async function press(page, touch, point) {
  if (touch) await page.touchscreen.tap(point.x, point.y);
  else await page.mouse.click(point.x, point.y, { delay: 40 });
}

export async function pressObject(page, touch, name) {
  const snapshot = await dump(page);
  await press(page, touch, await centreOf(page, snapshot, name));
  await sleep(300);
}
