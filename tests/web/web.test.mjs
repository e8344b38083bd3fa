// Plays Grimhold's browser build (build/web) in headless Chromium at a phone's size, by touch,
// driven through the DevTools protocol (puppeteer-core, pointed at the system's Chromium).
// Run by ./scripts/web.sh --test. Each case says what it checks; a failure exits 1.
//
//   node tests/web/web.test.mjs [--root build/web] [--shots DIR] [--only NAME]
//
// --shots DIR keeps the screenshots there (docs/screenshots takes web-menu.png, web-house.png,
// web-escape.png); without it they go to build/web-test/.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
const args = process.argv.slice(2);
const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const root = path.resolve(repo, opt("--root", "build/web"));
const shots = path.resolve(repo, opt("--shots", "build/web-test"));
const only = opt("--only", "");
// The quality level stored before the games start: the lowest by default (SwiftShader's pixels on two
// cores are what a run costs); the screenshots in docs/ are taken at Medium (--quality 2).
const quality = Number(opt("--quality", "0"));
fs.mkdirSync(shots, { recursive: true });

// A phone held sideways: 915 x 412 CSS pixels at twice the density, with a touch screen.
const PHONE = { width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
const MOBILE_AGENT = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36";
// Where the menu's controls sit on that screen (CSS pixels).
const AT = { play: [218, 188], difficulty: [708, 122], easy: [662, 169], start: [694, 298], closeAd: [880, 34] };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0;
function check(ok, what) {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) failures++;
    return ok;
}

// ---- the server and the browser ----------------------------------------------------------------
function serve(dir) {
    return new Promise((resolve, reject) => {
        const p = spawn("python3", [path.join(repo, "tools/webserver/serve.py"), "--root", dir, "--port", "0"],
                        { env: { ...process.env, GRIMHOLD_SERVE_QUIET: "1" }, stdio: ["ignore", "pipe", "inherit"] });
        p.stdout.on("data", (d) => {
            const m = String(d).match(/http:\/\/127\.0\.0\.1:(\d+)\//);
            if (m) resolve({ process: p, base: m[0] });
        });
        p.on("exit", (code) => reject(new Error("the server stopped: " + code)));
    });
}

async function launch() {
    const flags = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
                   "--autoplay-policy=user-gesture-required"];
    // Chromium's sandbox does not start as root (CI containers); users are never root.
    if (process.getuid?.() === 0) flags.push("--no-sandbox");
    return puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                              protocolTimeout: 600000, args: flags });
}

// A page at the phone's size whose log lines are kept (and waited for).
async function phonePage(context) {
    const page = await context.newPage();
    await page.emulate({ viewport: PHONE, userAgent: MOBILE_AGENT });
    page.log = [];
    page.waiters = [];
    page.on("console", (m) => {
        const t = m.text();
        page.log.push(t);
        if (process.env.GRIMHOLD_WEB_TEST_LOG === "1") console.log("  page: " + t);
        page.waiters = page.waiters.filter((w) => !(w.test(t) && (w.resolve(t), true)));
    });
    page.on("pageerror", (e) => page.log.push("pageerror: " + e.message));
    return page;
}

function logLine(page, pattern, ms) {
    const test = typeof pattern === "string" ? (t) => t.includes(pattern) : (t) => pattern.test(t);
    const seen = page.log.find(test);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
        const w = { test, resolve };
        page.waiters.push(w);
        setTimeout(() => reject(new Error(`no log line ${pattern} within ${ms / 1000} s`)), ms);
    });
}

const firstFrame = (page, ms = 60000) =>
    page.waitForFunction(() => window.grimholdPage && window.grimholdPage.firstFrameMs !== null, { timeout: ms, polling: 200 });
const frames = (page) => page.evaluate(() => Module.frames || 0);

async function tap(page, [x, y]) {
    // A finger held for a few frames, as a person's tap is.
    await page.touchscreen.touchStart(x, y);
    await sleep(150);
    await page.touchscreen.touchEnd();
    await sleep(700);
}

// A screenshot kept as NAME.png, with how bright it is and how much it varies (a picture of the
// house has both; a black or blank canvas has neither).
async function picture(page, name) {
    const file = path.join(shots, name + ".png");
    const data = await page.screenshot({ encoding: "base64" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
    const stats = await page.evaluate(async (b64) => {
        const img = new Image();
        img.src = "data:image/png;base64," + b64;
        await img.decode();
        const c = document.createElement("canvas");
        c.width = 183; c.height = 82;
        const g = c.getContext("2d");
        g.drawImage(img, 0, 0, c.width, c.height);
        const px = g.getImageData(0, 0, c.width, c.height).data;
        let sum = 0, sum2 = 0, n = 0;
        for (let i = 0; i < px.length; i += 4) {
            const l = 0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2];
            sum += l; sum2 += l * l; n++;
        }
        const mean = sum / n;
        return { mean, spread: Math.sqrt(Math.max(0, sum2 / n - mean * mean)) };
    }, data);
    console.log(`     ${name}.png: mean brightness ${stats.mean.toFixed(1)}, spread ${stats.spread.toFixed(1)}`);
    return stats;
}
const notBlack = (s) => s.mean > 8 && s.spread > 6;

// The stored preferences, as the game wrote them into IndexedDB (read back through its file system).
const storedPreferences = (page) => page.evaluate(() => {
    try { return Module.FS.readFile("/data/preferences.json", { encoding: "utf8" }); } catch (e) { return ""; }
});

// Writes preferences into the page's IndexedDB as the game's file system keeps them, before the
// game starts: a difficulty and a quality level, as docs/runs/prefs.sh does for the desktop.
async function seedPreferences(page, base, level, quality) {
    const rows = [["false", "false", "true", "1", "13", "true"], ["false", "false", "true", "0.5", "13", "false"],
                  ["false", "true", "true", "0.7", "11", "false"], ["true", "true", "true", "1.1", "9", "false"],
                  ["true", "true", "false", "1.5", "7", "false"]];
    const [cam, hear, walk, speed, dark, off] = rows[level];
    const xml = `<?xml version="1.0" encoding="utf-16"?>\n<PlayerData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" ` +
        `xmlns:xsd="http://www.w3.org/2001/XMLSchema">\n  <qualityIndex>${quality}</qualityIndex>\n  <difficultyIndex>${level}</difficultyIndex>\n` +
        `  <disableEnemy>${off}</disableEnemy>\n  <cameraWillWork>${cam}</cameraWillWork>\n  <enemyCanHear>${hear}</enemyCanHear>\n` +
        `  <enemyWalkSound>${walk}</enemyWalkSound>\n  <enemySpeedModifier>${speed}</enemySpeedModifier>\n` +
        `  <sceneDarkness>${dark}</sceneDarkness>\n</PlayerData>`;
    const json = JSON.stringify({ NewDataKey: xml }, null, 2) + "\n";
    await page.goto(base + "manifest.webmanifest");
    await page.evaluate(async (json) => {
        const db = await new Promise((ok, fail) => {
            const r = indexedDB.open("/data", 21);
            r.onupgradeneeded = () => r.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp", { unique: false });
            r.onsuccess = () => ok(r.result);
            r.onerror = () => fail(r.error);
        });
        await new Promise((ok, fail) => {
            const tx = db.transaction(["FILE_DATA"], "readwrite");
            tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 16877 }, "/data");
            tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode(json) },
                                            "/data/preferences.json");
            tx.oncomplete = ok;
            tx.onerror = () => fail(tx.error);
        });
        db.close();
    }, json);
}

// ---- the cases ----------------------------------------------------------------------------------
const cases = {
    // The menu by touch (a returning player: the preferences hold Explore and the quality level):
    // Play, a difficulty, Start; the house on screen with the touch controls; the
    // difficulty still stored after a reload; and the page again with the network gone (offline).
    async touch(context, base) {
        const page = await phonePage(context);
        await seedPreferences(page, base, 0, quality);
        await page.goto(base);
        await firstFrame(page);
        const ms = await page.evaluate(() => window.grimholdPage.firstFrameMs);
        console.log(`     first frame ${Math.round(ms)} ms after the page started`);
        await logLine(page, "Scene Menu loaded", 30000);
        await sleep(1500);
        check(notBlack(await picture(page, "web-menu")), "the menu is on screen");
        await tap(page, AT.play);
        await sleep(1500); // the view turns to the note
        await tap(page, AT.difficulty);
        await tap(page, AT.easy);
        await tap(page, AT.start);
        check(!!(await logLine(page, "Scene Game loaded", 60000)), "Play and Start by touch load the house");
        // The interstitial before a game: closed with its button once its countdown allows.
        if (page.log.some((t) => t.includes("full-screen ad on screen"))) {
            for (let i = 0; i < 40 && !page.log.some((t) => t.includes("full-screen ad closed")); i++) {
                await sleep(1000);
                await tap(page, AT.closeAd);
            }
            check(page.log.some((t) => t.includes("full-screen ad closed")), "the ad before the game closes by touch");
        }
        await logLine(page, "Player is awake", 120000);
        await sleep(2500);
        check(notBlack(await picture(page, "web-house")), "the house is on screen, not black");
        check(/<difficultyIndex>1<\/difficultyIndex>/.test(await storedPreferences(page)), "the chosen difficulty (Easy) is stored");
        // The service worker has the game's files by now: a reload, then one without the network.
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.reload();
        await firstFrame(page);
        check(/<difficultyIndex>1<\/difficultyIndex>/.test(await storedPreferences(page)), "the stored difficulty survives a reload");
        await page.setOfflineMode(true);
        page.log = [];
        await page.reload();
        await firstFrame(page);
        await logLine(page, "Scene Menu loaded", 30000);
        check(true, "the game starts again offline, from the service worker's copy");
    },

    // The scripted escape (docs/runs/chain.input, seed 7, difficulty 0) to its end.
    async escape(context, base) {
        const page = await phonePage(context);
        // The lowest quality: the pixels of SwiftShader on two cores are the run's cost.
        await seedPreferences(page, base, 0, quality);
        const t0 = Date.now();
        await page.goto(base + "?no-offline&scene=Game&seed=7&input=/runs/chain.input");
        await firstFrame(page);
        const escaped = await logLine(page, "Successfully Escaped", 900000).catch((e) => { console.log("     " + e.message); return null; });
        console.log(`     ${await frames(page)} frames in ${((Date.now() - t0) / 1000).toFixed(0)} s`);
        check(!!escaped, "the scripted escape ends with \"Successfully Escaped\"");
        await sleep(1000);
        check(notBlack(await picture(page, "web-escape")), "the escape is on screen");
    },

    // A broken data file and an ad server the browser cannot reach: the page says so, the game goes on.
    async trouble(context, base) {
        const page = await phonePage(context);
        const adServer = "http://127.0.0.1:9/";
        // Where the broken file lies in the data package, from the package's own index.
        const index = fs.readFileSync(path.join(root, "grimhold.js"), "utf8");
        const entry = index.match(/"filename":"\/assets\/generated\/textures\/wood.png","start":(\d+),"end":(\d+)/);
        if (!check(!!entry, "the data package lists the menu's wood texture")) return;
        const [start, end] = [Number(entry[1]), Number(entry[2])];
        const data = fs.readFileSync(path.join(root, "grimhold.data"));
        data.fill(0x7b, start, end); // "{{{{…": no picture
        await page.setRequestInterception(true);
        page.on("request", (r) => {
            if (r.url().startsWith(adServer)) return r.abort("blockedbyclient");
            if (r.url().endsWith("/grimhold.data")) return r.respond({ status: 200, contentType: "application/octet-stream", body: data });
            return r.continue();
        });
        await page.goto(base + `?no-offline&ad-server=${encodeURIComponent(adServer)}&live-ads&ad=banner@120`);
        await firstFrame(page);
        await logLine(page, "Scene Menu loaded", 30000);
        const broken = await logLine(page, /\[warning\] Texture "wood".*drawn plain grey/, 20000).catch(() => null);
        check(!!broken, "the broken texture is named, with its fallback: " + broken);
        const refused = await logLine(page, /refused the request/, 30000).catch(() => null);
        check(!!refused, "the blocked ad server is named: " + refused);
        const shown = await page.evaluate(() => [...document.querySelectorAll("#messages div")].map((d) => d.textContent));
        check(shown.some((t) => t.includes("wood")) && shown.some((t) => t.includes("refused")),
              "the page shows both messages: " + JSON.stringify(shown));
        const before = await frames(page);
        await sleep(3000);
        check((await frames(page)) > before + 10, "the game goes on");
        check(notBlack(await picture(page, "web-trouble")), "the menu is still on screen");
    },
};

// ---- run ----------------------------------------------------------------------------------------
const server = await serve(root);
const browser = await launch();
const started = Date.now();
try {
    for (const [name, run] of Object.entries(cases)) {
        if (only && only !== name) continue;
        const t = Date.now();
        console.log(`web test ${name}`);
        // Each case in a browser context of its own (its own storage), closed whatever happens.
        const context = await browser.createBrowserContext();
        try {
            await run(context, server.base);
        } catch (e) {
            check(false, `${name}: ${e.message}`);
        } finally {
            await context.close().catch(() => {});
        }
        console.log(`     (${((Date.now() - t) / 1000).toFixed(0)} s)`);
    }
} finally {
    await browser.close();
    server.process.kill();
}
console.log(`web tests: ${failures === 0 ? "all passed" : failures + " failed"} in ${((Date.now() - started) / 1000).toFixed(0)} s`);
process.exit(failures === 0 ? 0 : 1);
