# Writes the page's service worker with the build's fingerprint (the files it keeps, hashed), so
# that each new build is a new worker with a cache of its own. cmake -DSRC=sw.js -DOUT=dir -P this
file(SHA256 ${OUT}/grimhold.wasm wasm)
file(SHA256 ${OUT}/grimhold.data data)
file(SHA256 ${OUT}/grimhold.js js)
file(SHA256 ${OUT}/index.html page)
string(SHA256 GRIMHOLD_WEB_VERSION "${wasm}${data}${js}${page}")
string(SUBSTRING ${GRIMHOLD_WEB_VERSION} 0 16 GRIMHOLD_WEB_VERSION)
configure_file(${SRC} ${OUT}/sw.js @ONLY)
