// The page's half of the web audio backend (engine/audio/web/web_audio.cpp): sounds by id on
// one AudioContext, files decoded once and kept, groups (music, effects, second engine) with
// their own gain and pause. Linked into the program as a pre-js, so FS is the module's.
Module.pxAudio = (function () {
  var ctx = null, decoded = {}, sounds = {}, gains = [], paused = [false, false, false];
  function context() {
    if (!ctx) {
      var AC = window.AudioContext || window.webkitAudioContext;
      ctx = new AC();
      for (var g = 0; g < 3; ++g) {
        gains[g] = ctx.createGain();
        gains[g].connect(ctx.destination);
      }
    }
    return ctx;
  }
  // A promise of the decoded file; a file that cannot be read or decoded logs one line. A
  // sound fetched on demand starts when it has arrived (unless it was stopped meanwhile).
  function buffer(file) {
    if (!decoded[file]) {
      decoded[file] = Module.pxFiles.bytes(file, "audio").then(function (bytes) {
        if (!bytes) return null;
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        return new Promise(function (resolve) {
          context().decodeAudioData(copy, resolve, function () {
            console.warn("audio: " + file + ": the browser cannot decode it"); resolve(null);
          });
        });
      });
    }
    return decoded[file];
  }
  function start(s) {
    if (!s.buffer || s.stopped || paused[s.group]) return;
    var c = context(), src = c.createBufferSource(), out = gains[s.group];
    src.buffer = s.buffer;
    src.loop = s.loop;
    src.playbackRate.value = s.pitch;
    var node = c.createGain();
    node.gain.value = s.gain;
    if (s.pan && c.createStereoPanner) {
      var p = c.createStereoPanner(); p.pan.value = s.pan; node.connect(p); p.connect(out);
    } else {
      node.connect(out);
    }
    src.connect(node);
    s.startedAt = c.currentTime - s.offset;
    src.onended = function () { if (s.source === src && !s.loop) { s.done = true; delete sounds[s.id]; } };
    src.start(0, s.offset % s.buffer.duration);
    s.source = src;
  }
  function halt(s) {
    if (s.source) { s.source.onended = null; try { s.source.stop(); } catch (e) {} s.source = null; }
  }
  return {
    resume: function () { var c = context(); if (c.state !== "running") c.resume(); },
    play: function (id, file, loop, pitch, pan, gain, group) {
      if (sounds[id]) { halt(sounds[id]); }
      var s = { id: id, loop: loop, pitch: pitch || 1, pan: pan, gain: gain, group: group,
                offset: 0, buffer: null, source: null, stopped: false, done: false };
      sounds[id] = s;
      buffer(file).then(function (b) {
        if (!b) { s.done = true; if (sounds[id] === s) delete sounds[id]; return; }
        s.buffer = b; start(s);
      });
    },
    stop: function (id) { var s = sounds[id]; if (s) { s.stopped = true; halt(s); delete sounds[id]; } },
    stopGroup: function (g) { for (var k in sounds) if (sounds[k].group === g) this.stop(+k); },
    alive: function (id) { return !!sounds[id]; },
    // Whether the sound is decoded and sounding now, and whether the context runs (for the
    // page's test and for looking at a page by hand).
    sounding: function (id) { var s = sounds[id]; return !!(s && s.source); },
    running: function () { return !!ctx && ctx.state === "running"; },
    pauseGroup: function (g, p) {
      if (paused[g] === p) return;
      paused[g] = p;
      for (var k in sounds) {
        var s = sounds[k];
        if (s.group !== g) continue;
        if (p && s.source) { s.offset = context().currentTime - s.startedAt; halt(s); }
        else if (!p) start(s);
      }
    },
    volume: function (g, v) { context(); gains[g].gain.value = Math.max(0, Math.min(1, v)); },
  };
})();
