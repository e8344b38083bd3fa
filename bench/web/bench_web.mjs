// The browser build against the desktop build, in one run (./scripts/web.sh --bench; not in CI):
//  - frame time of the same house view at the same resolution (1280x720, seed 7, the player in bed
//    after waking, frames 700 to 1000 stepped 1/60 s as fast as each goes): Chromium's WebGL 2 on
//    SwiftShader against the desktop game on llvmpipe with as many threads (LP_NUM_THREADS), as a ratio;
//  - launch to first frame in the browser, from a server on this machine;
//  - the download, compressed as served (gzip, as tools/webserver/serve.py sends it).
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
// puppeteer-core as the page's tests install it (tests/web).
const { createRequire } = await import("node:module");
const puppeteer = (await import(createRequire(path.join(repo, "tests/web/package.json")).resolve("puppeteer-core"))).default;
const args = process.argv.slice(2);
const opt = (n, f) => { const i = args.indexOf(n); return i >= 0 ? args[i + 1] : f; };
const root = path.resolve(repo, opt("--root", "build/web"));
const native = path.resolve(repo, opt("--native", "build/web-host/app/grimhold"));
const threads = Number(opt("--threads", "2"));
const rounds = Number(opt("--rounds", "3"));
const FROM = 700, TO = 1000;
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };

function nativeRun(frames) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), "gh-bench-"));
    const t = process.hrtime.bigint();
    const r = spawnSync(native, ["--scene", "Game", "--seed", "7", "--frames", String(frames), "--data-dir", data,
                                 "--screenshot", path.join(data, "last.png")],
                        { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", LP_NUM_THREADS: String(threads) }, stdio: "ignore" });
    const ms = Number(process.hrtime.bigint() - t) / 1e6;
    fs.rmSync(data, { recursive: true, force: true });
    if (r.status !== 0) throw new Error("the desktop game failed: " + r.status);
    return ms;
}
// Frames FROM..TO: the difference of two runs, so that start-up and the first frames drop out.
const nativeFrameMs = () => (nativeRun(TO) - nativeRun(FROM)) / (TO - FROM);

async function browserRun(browser, base) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await page.goto(base + `?no-offline&scene=Game&seed=7&frames=${TO + 50}&screenshot=/tmp/last.png`);
    await page.waitForFunction(() => window.grimholdPage && window.grimholdPage.firstFrameMs !== null, { timeout: 120000 });
    const firstFrame = await page.evaluate(() => performance.now() - (window.grimholdPage.started - window.grimholdPage.firstFrameMs) + 0)
        .catch(() => null);
    const launch = await page.evaluate(() => window.grimholdPage.started + window.grimholdPage.firstFrameMs);
    // Per-interval frame times while the view is still: samples of (time, frame) from FROM to TO.
    const samples = await page.evaluate(async (from, to) => {
        const out = [];
        while ((Module.frames || 0) < to) {
            out.push([performance.now(), Module.frames || 0]);
            await new Promise((r) => setTimeout(r, 250));
        }
        return out.filter(([, f]) => f >= from);
    }, FROM, TO);
    const per = [];
    for (let i = 1; i < samples.length; i++)
        if (samples[i][1] > samples[i - 1][1]) per.push((samples[i][0] - samples[i - 1][0]) / (samples[i][1] - samples[i - 1][1]));
    await context.close();
    void firstFrame;
    return { frameMs: median(per), launchMs: launch };
}

function served() {
    let total = 0;
    const rows = [];
    for (const f of fs.readdirSync(root)) {
        const p = path.join(root, f);
        if (!fs.statSync(p).isFile() || f.endsWith(".png") && f.startsWith("web-")) continue;
        const raw = fs.readFileSync(p);
        const gz = /\.(png)$/.test(f) ? raw.length : zlib.gzipSync(raw, { level: 6 }).length;
        rows.push([f, raw.length, gz]);
        total += gz;
    }
    return { total, rows };
}

const server = await new Promise((resolve) => {
    const p = spawn("python3", [path.join(repo, "tools/webserver/serve.py"), "--root", root, "--port", "0"],
                    { env: { ...process.env, GRIMHOLD_SERVE_QUIET: "1" }, stdio: ["ignore", "pipe", "inherit"] });
    p.stdout.on("data", (d) => { const m = String(d).match(/http:\/\/127\.0\.0\.1:\d+\//); if (m) resolve({ p, base: m[0] }); });
});
const flags = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"];
if (process.getuid?.() === 0) flags.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                                         protocolTimeout: 600000, args: flags });
const nat = [], web = [], launch = [];
for (let i = 0; i < rounds; i++) { // alternating
    nat.push(nativeFrameMs());
    const b = await browserRun(browser, server.base);
    web.push(b.frameMs);
    launch.push(b.launchMs);
    console.log(`round ${i + 1}: desktop ${nat[i].toFixed(2)} ms/frame, browser ${web[i].toFixed(2)} ms/frame, ` +
                `browser first frame ${launch[i].toFixed(0)} ms`);
}
await browser.close();
server.p.kill();
const size = served();
console.log(`house view 1280x720, frames ${FROM}-${TO}, ${threads} rasteriser threads (LP_NUM_THREADS; SwiftShader its own):`);
console.log(`  frame time: desktop (llvmpipe) ${median(nat).toFixed(2)} ms, browser (SwiftShader) ${median(web).toFixed(2)} ms, ` +
            `ratio ${(median(web) / median(nat)).toFixed(2)} (target <= 2)`);
console.log(`  browser launch to first frame: ${median(launch).toFixed(0)} ms (target < 3000)`);
for (const [f, raw, gz] of size.rows) console.log(`    ${f}: ${(raw / 1e6).toFixed(2)} MB, ${(gz / 1e6).toFixed(2)} MB served`);
console.log(`  download as served: ${(size.total / 1e6).toFixed(2)} MB (target < 30)`);
