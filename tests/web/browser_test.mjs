// The browser test: the built site (build/web/site) in headless chromium, once as a phone
// (844x390 points, touch, three pixels a point) and once as a desktop window with a mouse
// (1280x720). Each plays as a player would: the main menu, Play, the first level, Play, the
// battle; deploys a knight and finds it in the game's state; zooms the camera (a pinch, or the
// mouse wheel); checks both castles are on the screen; wins the first level; reloads the page
// and finds the second level unlocked.
//
//   node tests/web/browser_test.mjs [SITE_FOLDER] [phone|desktop]...
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { centreOf, dump, findObject, launch, press, pressObject, serveSite, sleep, waitFor } from "./browser.mjs";

const site = process.argv[2] || "build/web/site";
const outDir = join(site, "..", "test");
mkdirSync(outDir, { recursive: true });

const configurations = {
  phone: { viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, touch: true },
  desktop: { viewport: { width: 1280, height: 720, deviceScaleFactor: 1 }, touch: false },
};
const chosen = process.argv.slice(3).length ? process.argv.slice(3) : Object.keys(configurations);

function check(ok, what) {
  if (!ok) throw new Error(`failed: ${what}`);
  console.log(`  ok: ${what}`);
}

const knights = (s) => s.objects.filter((o) => o.tag === "Knight" && o.name.startsWith("Knight") && o.shown);
const unlocked = (s) => s.statics["Preferences.LevelUnlock"];
const cameraPose = (s) => ["Camera rig", "Main Camera"].map((n) => {
  const o = findObject(s, n);
  return o ? [o.position, o.rotation] : null;
});

// Two fingers moving apart over a few frames, through the DevTools protocol's touch events.
async function pinch(page, centre, from, to) {
  const client = await page.createCDPSession();
  const points = (d) => [{ x: centre.x - d, y: centre.y, id: 0 }, { x: centre.x + d, y: centre.y, id: 1 }];
  await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(from) });
  const steps = 12;
  for (let i = 1; i <= steps; ++i) {
    await sleep(50);
    await client.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(from + ((to - from) * i) / steps) });
  }
  await sleep(100);
  await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await client.detach();
}

// The screenshot's share of pixels in each side's colours, in the left and right halves: the
// player's castle (red) stands on one side of the field, the enemy's (blue) on the other.
async function castleColours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    const out = { left: { red: 0, blue: 0 }, right: { red: 0, blue: 0 }, pixels: img.width * img.height / 2 };
    for (let y = 0; y < img.height; y += 2)

      for (let x = 0; x < img.width; x += 2) {
        const i = (y * img.width + x) * 4, r = px[i], gr = px[i + 1], b = px[i + 2];
        // Below the strength bars at the top, which are in the side colours too; the sky's
        // light blue is not the castles' deep one.
        if (y < img.height * 0.15) continue;
        const half = x < img.width / 2 ? out.left : out.right;
        if (r > 140 && r > gr * 1.8 && r > b * 1.8) half.red += 4;
        else if (b > 140 && r < 100 && b > gr * 1.6) half.blue += 4;
      }
    return out;
  }, png.toString("base64"));
}

async function play(browser, url, name) {
  const { viewport, touch } = configurations[name];
  console.log(`${name}: ${viewport.width}x${viewport.height}, ${touch ? "touch" : "mouse"}, ${viewport.deviceScaleFactor || 1} pixels a point`);
  const context = await browser.createBrowserContext();  // storage of its own
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (m.type() === "error") console.log(`  page: ${m.text()}`); });
  await page.setViewport(viewport);
  page.setDefaultTimeout(120000);

  await page.goto(url, { waitUntil: "load", timeout: 120000 });
  await page.waitForFunction(() => window.castleSiege && window.castleSiege.started, { timeout: 120000 });
  const size = await page.evaluate(() => [canvas.width, canvas.height]);
  check(size[0] === viewport.width * (viewport.deviceScaleFactor || 1) && size[1] === viewport.height * (viewport.deviceScaleFactor || 1),
        `the canvas fills the page at the device's pixel ratio (${size.join("x")})`);
  await waitFor(page, "the main menu", (s) => s.scene === "MainMenu" && findObject(s, "Play button"), 90);
  check(true, "the main menu is on the screen");

  // Versus offers the computer and a friend on this device; a page has no network game.
  await pressObject(page, touch, "Versus button");
  const choice = await waitFor(page, "the versus choices", (s) => findObject(s, "With a friend"), 20);
  check(findObject(choice, "Against the computer") && !findObject(choice, "Host a network game") &&
        !findObject(choice, "Join a network game"), "Versus offers the computer and a friend, no network game");
  await pressObject(page, touch, "Versus back button");

  await pressObject(page, touch, "Play button");
  await waitFor(page, "the level selection", (s) => s.scene === "LevelSelection" && findObject(s, "Level 1"), 60);
  await sleep(1000);  // the fade
  await pressObject(page, touch, "Level 1");
  await pressObject(page, touch, "Play button");
  await waitFor(page, "the battle", (s) => s.scene === "GamePlay" && findObject(s, "Deploy units button"), 120);
  check(true, "the battle of the first level is running");
  await sleep(1500);

  // Deploy mode on, then a tap on the ground in front of the castle (the middle of the field).
  await pressObject(page, touch, "Deploy units button");
  const at = (fx, fy) => ({ x: viewport.width * fx, y: viewport.height * fy });
  await press(page, touch, at(0.5, 0.45));
  const deployed = await waitFor(page, "a knight on the field", (s) => knights(s).length >= 1, 30);
  check(knights(deployed).length >= 1, `the knight deployed by ${touch ? "a tap" : "a click"} is in the game's state`);

  // The camera: fingers spread on a phone, the wheel with a mouse.
  const before = cameraPose(await dump(page));
  if (touch) await pinch(page, at(0.5, 0.35), 40, 160);
  else {
    await page.mouse.move(viewport.width * 0.5, viewport.height * 0.35);
    for (let i = 0; i < 5; ++i) { await page.mouse.wheel({ deltaY: -120 }); await sleep(60); }
  }
  await sleep(500);
  const after = cameraPose(await dump(page));
  check(JSON.stringify(before) !== JSON.stringify(after), `the camera moved (${touch ? "pinch" : "wheel"})`);
  // Back to the battle's framing for the picture.
  const reset = findObject(await dump(page), "Camera reset button");
  if (reset) await pressObject(page, touch, "Camera reset button");

  // Four more knights, as the first battle's walkthrough deploys them, then double speed.
  for (const [fx, fy] of [[0.43, 0.45], [0.57, 0.45], [0.465, 0.5], [0.535, 0.5]]) {
    await press(page, touch, at(fx, fy));
    await sleep(400);
  }
  await sleep(1000);
  const png = await page.screenshot({ type: "png" });
  writeFileSync(join(outDir, `battle-${name}.png`), png);
  const colours = await castleColours(page, png);
  const share = (n) => n / colours.pixels;
  console.log(`  side colours: left red ${share(colours.left.red).toFixed(4)} blue ${share(colours.left.blue).toFixed(4)}, ` +
              `right red ${share(colours.right.red).toFixed(4)} blue ${share(colours.right.blue).toFixed(4)}`);
  // The enemy's red castle on the left, the player's blue one on the right (the river makes
  // some blue on the left too).
  check(share(colours.left.red) > 0.002 && share(colours.right.blue) > 0.002 && colours.left.red > 4 * colours.right.red,
        `both castles are in the screenshot (build/web/test/battle-${name}.png)`);

  if (findObject(await dump(page), "Speed button")) await pressObject(page, touch, "Speed button");
  const won = await waitFor(page, "the first level won", (s) => unlocked(s) >= 2, 400);
  check(unlocked(won) === 2, "the win unlocked the second level");
  await page.waitForFunction(() => window.castleSiege.saves > 0 && window.castleSiege.persisted(), { timeout: 30000 });

  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.castleSiege && window.castleSiege.started, { timeout: 120000 });
  await waitFor(page, "the main menu after the reload", (s) => s.scene === "MainMenu" && findObject(s, "Play button"), 90);
  await pressObject(page, touch, "Play button");
  const selection = await waitFor(page, "the level selection", (s) => s.scene === "LevelSelection" && findObject(s, "Level 2"), 60);
  check(unlocked(selection) === 2, "after a reload the second level is still unlocked (the save was kept in the browser)");
  await sleep(1000);  // the fade
  await pressObject(page, touch, "Level 1");
  await pressObject(page, touch, "Level 2");
  await waitFor(page, "the second level chosen", (s) => s.statics["Preferences.Level"] === 1, 20);
  check(true, "the second level takes the tap and is chosen");

  check(errors.length === 0, `no script errors on the page${errors.length ? ": " + errors.join("; ") : ""}`);
  await context.close();
}

const { server, url } = await serveSite(site);
let browser;
let failed = false;
try {
  browser = await launch();
  // A run that fails is played once more in a fresh page: a loaded machine can starve the
  // software rasteriser past a wait. A fault fails both times.
  for (const name of chosen) {
    for (let attempt = 1; attempt <= 2; ++attempt) {
      try {
        await play(browser, url, name);
        break;
      } catch (e) {
        console.log(`${name}: ${e.message}${attempt === 1 ? " (playing it once more)" : ""}`);
        if (attempt === 2) failed = true;
      }
    }
  }
} finally {
  if (browser) await browser.close().catch(() => {});
  server.close();
}
console.log(failed ? "browser test: FAILED" : "browser test: passed");
process.exit(failed ? 1 : 0);
