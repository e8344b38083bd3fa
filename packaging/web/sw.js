// Grimhold's service worker: keeps the game's files so that it plays offline after the first
// visit. The build writes its own fingerprint below; a new build is a new worker, which
// fetches the new files into a cache of its own, takes over and drops the old cache.
const VERSION = "@GRIMHOLD_WEB_VERSION@";
const CACHE = "grimhold-" + VERSION;
const FILES = ["./", "index.html", "grimhold.js", "grimhold.wasm", "grimhold.data", "manifest.webmanifest",
               "icon-128.png", "icon-512.png"];

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k.startsWith("grimhold-") && k !== CACHE).map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

// The game's own files from the cache (the page whatever its parameters); anything else, such
// as the ad and remote-value servers, from the network as usual.
self.addEventListener("fetch", (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
    event.respondWith(caches.open(CACHE).then((cache) =>
        cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
