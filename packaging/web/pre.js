// Runs inside the game's module before main: the command line from the page's address, the
// preferences folder kept in the browser's IndexedDB, and its writes made to last.

// ?bot&seed=3 is `--bot --seed 3`: each parameter an option of the game's command line, a
// value after it when it has one (but the page's own, such as no-offline). The assets and the
// preferences are where the page puts them.
Module["arguments"] = ["--assets", "/assets", "--data-dir", "/data"];
(function () {
    var params = new URLSearchParams(typeof location !== "undefined" ? location.search : "");
    var pageOwn = ["no-offline"];
    params.forEach(function (value, key) {
        if (pageOwn.indexOf(key) >= 0) return;
        Module["arguments"].push("--" + key);
        if (value !== "") Module["arguments"].push(value);
    });
})();

Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("grimhold-preferences");
    FS.syncfs(true, function (err) {
        if (err) Module["printErr"]("[warning] The stored preferences could not be read from the browser: " + err);
        removeRunDependency("grimhold-preferences");
    });
    // Every file the game keeps is written beside and renamed into place; a rename under
    // /data is the moment the new file is whole, and it goes to IndexedDB then (in one
    // transaction). Renames close together share one write.
    var syncing = false, again = false;
    function persist() {
        if (syncing) { again = true; return; }
        syncing = true;
        FS.syncfs(false, function (err) {
            syncing = false;
            if (err) Module["printErr"]("[warning] The preferences could not be stored in the browser: " + err);
            if (Module["onPersisted"]) Module["onPersisted"](!err);
            if (again) { again = false; persist(); }
        });
    }
    var rename = FS.rename;
    FS.rename = function (from, to) {
        var out = rename.apply(FS, arguments);
        if (String(to).indexOf("/data/") === 0) setTimeout(persist, 0);
        return out;
    };
});
