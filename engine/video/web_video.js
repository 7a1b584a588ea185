// The page's half of the web video player (engine/video/web_video_player.cpp): a hidden
// <video> element per clip, fed from the pack (engine/resources/web_files.js), whose current
// picture is copied into the engine's frame texture. Linked into the program as a pre-js.
Module.pxVideo = (function () {
  var clips = {}, next = 1, canvas = null, ctx2d = null, copied = 0;
  function start(c) {
    var p = c.video.play();
    if (p && p.catch) p.catch(function () {
      // Sound refused before a touch: play without it rather than not at all.
      if (c.closed || !c.wantPlay) return;
      c.video.muted = true; c.video.play().catch(function () {});
    });
  }
  return {
    // A handle. The clip opens once its bytes are there (at once from the preloaded pack,
    // or when a clip fetched on demand has arrived); until then it is opening, and a clip
    // that cannot be read or fetched is failed (logged once).
    open: function (file) {
      var v = document.createElement("video");
      v.playsInline = true;
      v.preload = "auto";
      var c = { video: v, url: null, failed: false, closed: false, wantPlay: false, lastTime: -1 };
      var id = next++;
      clips[id] = c;
      Module.pxFiles.bytes(file, "video").then(function (bytes) {
        if (c.closed) return;
        if (!bytes) { c.failed = true; return; }
        c.url = URL.createObjectURL(new Blob([bytes], { type: "video/mp4" }));
        v.onerror = function () { c.failed = true; console.warn("video: " + file + ": the browser cannot decode it"); };
        v.src = c.url;
        if (c.wantPlay) start(c);
      });
      return id;
    },
    close: function (id) {
      var c = clips[id]; if (!c) return;
      c.closed = true;
      c.video.pause();
      if (c.url) { c.video.removeAttribute("src"); c.video.load(); URL.revokeObjectURL(c.url); }
      delete clips[id];
    },
    play: function (id) {
      var c = clips[id]; if (!c) return;
      c.wantPlay = true;
      if (c.url) start(c);
    },
    pause: function (id) { var c = clips[id]; if (c) { c.wantPlay = false; c.video.pause(); } },
    rewind: function (id) {
      var c = clips[id]; if (!c) return;
      c.wantPlay = false;
      c.video.pause();
      if (c.url) c.video.currentTime = 0;
    },
    // 0 opening, 1 ready, 2 ended, 3 failed.
    state: function (id) {
      var c = clips[id]; if (!c || c.failed) return 3;
      if (c.video.ended) return 2;
      return c.video.readyState >= 2 ? 1 : 0;
    },
    width: function (id) { var c = clips[id]; return c ? c.video.videoWidth : 0; },
    height: function (id) { var c = clips[id]; return c ? c.video.videoHeight : 0; },
    duration: function (id) { var c = clips[id]; return c && isFinite(c.video.duration) ? c.video.duration : 0; },
    time: function (id) { var c = clips[id]; return c ? c.video.currentTime : 0; },
    // How many pictures have been copied for the engine (for the page's test).
    copied: function () { return copied; },
    // Copies the current picture (w x h RGBA) to ptr when it changed since the last copy.
    frame: function (id, ptr, w, h) {
      var c = clips[id]; if (!c || c.video.readyState < 2) return 0;
      if (c.video.currentTime === c.lastTime) return 0;
      c.lastTime = c.video.currentTime;
      if (!canvas) { canvas = document.createElement("canvas"); ctx2d = canvas.getContext("2d", { willReadFrequently: true }); }
      if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
      ctx2d.drawImage(c.video, 0, 0, w, h);
      HEAPU8.set(ctx2d.getImageData(0, 0, w, h).data, ptr);
      copied += 1;
      return 1;
    },
  };
})();
