// The page's reading of the pack's media (sounds and clips) for the web audio and video
// backends. Most of the pack is preloaded into the module's file system; the files named in
// `pebbloxMedia` (written by scripts/web.sh into pebblox-media.js: path in the pack -> size)
// stay out of it and are fetched from media/ the first time they are asked for, then kept in
// the file system. Linked into the program as a pre-js, so FS is the module's.
Module.pxFiles = (function () {
  var root = "/assets/";
  var pending = {};
  function remoteName(file) {
    var list = typeof pebbloxMedia !== "undefined" ? pebbloxMedia : {};
    if (file.indexOf(root) !== 0) return null;
    var rel = file.slice(root.length);
    return Object.prototype.hasOwnProperty.call(list, rel) ? rel : null;
  }
  function keep(file, bytes) {
    try {
      FS.mkdirTree(file.slice(0, file.lastIndexOf("/")));
      FS.writeFile(file, bytes);
    } catch (e) {
      // Not kept: the next request fetches it again (the browser's cache usually answers).
    }
  }
  return {
    // Whether the file is fetched on demand rather than preloaded (for the page's test).
    remote: function (file) { return remoteName(file) !== null; },
    // A promise of the file's bytes, or of null (with one logged line naming the file and
    // what went wrong) when it is neither in the file system nor on the server.
    bytes: function (file, what) {
      try { return Promise.resolve(FS.readFile(file)); } catch (e) {}
      var rel = remoteName(file);
      if (rel === null) {
        console.warn(what + ": " + file + ": cannot read the file");
        return Promise.resolve(null);
      }
      if (!pending[file]) {
        pending[file] = fetch("media/" + rel).then(function (r) {
          if (!r.ok) throw new Error("the server answered " + r.status);
          return r.arrayBuffer();
        }).then(function (buf) {
          var bytes = new Uint8Array(buf);
          keep(file, bytes);
          delete pending[file];
          return bytes;
        }, function (e) {
          console.warn(what + ": " + file + ": cannot be fetched (" + e.message + ")");
          delete pending[file];
          return null;
        });
      }
      return pending[file];
    },
  };
})();
