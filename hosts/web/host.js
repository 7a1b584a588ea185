// The page's side of the game: the host the game calls (the intro movie, the exit dialog, the
// more-apps page, sharing, analytics, the host's sounds), the loading bar, and the first
// touch that starts sound and asks for full screen. Loaded before the program.
"use strict";
var Module = (function () {
  // The canvas fills the window; the program gives it the window's device pixels.
  var canvas = document.getElementById("canvas");
  var bar = document.querySelector("#progress > div");
  var loading = [];  // the loading bar's fractions as they were shown
  var dialog = document.getElementById("dialog");
  var hostSound = null;

  function show(text, buttons) {
    document.getElementById("dialog-text").innerText = text;
    var box = document.getElementById("dialog-buttons");
    box.innerHTML = "";
    buttons.forEach(function (b) {
      var el = document.createElement("button");
      el.innerText = b[0];
      el.onclick = function () { dialog.hidden = true; if (b[1]) b[1](); };
      box.appendChild(el);
    });
    dialog.hidden = false;
  }
  // Analytics stay on this device, in the page's storage.
  function count(event, label) {
    var key = "pebblox:analytics", list;
    try { list = JSON.parse(localStorage.getItem(key) || "[]"); } catch (e) { list = []; }
    var entry = { time: Math.floor(Date.now() / 1000), event: event };
    if (label !== undefined) entry.label = label;
    list.push(entry);
    try { localStorage.setItem(key, JSON.stringify(list.slice(-1000))); } catch (e) {}
  }
  function playMovie() {
    var v = document.getElementById("movie");
    var done = false;
    function end() {
      if (done) return;
      done = true;
      v.hidden = true;
      v.pause();
      Module._pebblox_movie_end();
    }
    v.hidden = false;
    v.src = "host/intro.mp4";
    v.onended = end;
    v.onerror = function () { console.warn("host: intro.mp4 cannot be played"); end(); };
    v.onclick = end;  // a tap skips it
    var p = v.play();
    if (p && p.catch) p.catch(function () { v.muted = true; v.play().catch(end); });
  }
  var methods = {
    "sendMSG_PlayVedio()V": playMovie,
    "sendMSG_ColoseAPPDialog()V": function () {
      show("Do you want to leave the game?", [["Yes", function () { Module._pebblox_close(); }], ["No"]]);
    },
    "sendMSG_MoreAPPClick()V": function () {
      show("More apps: puzzles, songs and stories for little explorers.", [["Close"]]);
    },
    "showShare()V": function () {
      var url = location.href.split("#")[0];
      var done = function () { Module._pebblox_share_complete(); };
      if (navigator.share) {
        navigator.share({ title: "Pebblox", url: url }).then(done, function () {});
      } else {
        show("Share Pebblox with this address:\n" + url, [["Copy", function () {
          if (navigator.clipboard) navigator.clipboard.writeText(url).then(done, done); else done();
        }], ["Cancel"]]);
      }
    },
    "tessaPlaySound(Ljava/lang/String;)V": function (args) {
      if (hostSound) hostSound.pause();
      hostSound = new Audio("host/" + args[0] + ".mp3");
      hostSound.play().catch(function () {});
    },
    "stopPlaySound()V": function () { if (hostSound) { hostSound.pause(); hostSound = null; } },
    "umCountEvent(Ljava/lang/String;)V": function (args) { count(args[0]); },
    "umCountEventAndLabel(Ljava/lang/String;Ljava/lang/String;)V": function (args) { count(args[0], args[1]); },
  };
  var first = true;
  function firstTouch() {
    if (!first) return;
    first = false;
    if (Module.pxAudio) Module.pxAudio.resume();
    var el = document.documentElement;
    if (el.requestFullscreen) el.requestFullscreen().catch(function () {});
  }
  window.addEventListener("pointerdown", firstTouch, true);
  window.addEventListener("touchstart", firstTouch, true);
  return {
    canvas: canvas,
    loading: loading,
    pebbloxHost: {
      call: function (cls, method, sig, args) {
        var fn = methods[method + sig];
        if (!fn) return false;
        setTimeout(function () { fn(args); }, 0);  // out of the game's frame, as a host would
        return true;
      },
      ended: function () {
        show("Goodbye! See you soon.", []);
      },
      // The host sound playing now, or null (for the page's test).
      sound: function () {
        return hostSound ? { src: hostSound.src, time: hostSound.currentTime, paused: hostSound.paused } : null;
      },
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        var f = Math.max(0, Math.min(1, m[1] / m[2]));
        loading.push(f);
        bar.style.width = (100 * f) + "%";
      }
      if (!text) document.getElementById("progress").hidden = true;
    },
    onRuntimeInitialized: function () { document.getElementById("progress").hidden = true; },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
  };
})();
