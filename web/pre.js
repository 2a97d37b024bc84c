// Runs inside squish.js before the game starts: the asset folder, the store's folder kept in IndexedDB, and
// the Web Audio output the game's mixer feeds.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.SQUISH_ASSETS = '/assets';
  ENV.XDG_DATA_HOME = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  var store = Module.squishStore;
  // Every change under /data marks the folder for the next write to IndexedDB; the log file's lines alone do
  // not (they go along with the next real change).
  ['write', 'unlink', 'rename', 'truncate', 'ftruncate', 'mkdir', 'rmdir', 'symlink'].forEach(function (name) {
    var original = FS[name];
    FS[name] = function (a, b) {
      var path = (a && typeof a === 'object') ? a.path : a;
      var underData = typeof path !== 'string' || path.indexOf('/data') === 0 ||
                      (typeof b === 'string' && b.indexOf('/data') === 0);
      if (underData && !(name === 'write' && /\.log$/.test(path))) store.dirty = true;
      return original.apply(this, arguments);
    };
  });
  addRunDependency('squish-store');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Saved progress could not be read: ' + err);
    store.dirty = false;
    removeRunDependency('squish-store');
  });
});

// A flush counts once IndexedDB confirms it (confirmed goes up); writes made meanwhile wait for the next one.
Module.squishStore = {
  dirty: false,
  syncing: false,
  confirmed: 0,
  failed: 0,
  frame: function () { if (this.dirty && !this.syncing) this.sync(); },
  sync: function () {
    var self = this;
    if (self.syncing || !self.dirty) return;
    self.dirty = false;
    self.syncing = true;
    FS.syncfs(false, function (err) {
      self.syncing = false;
      if (err) {
        self.failed++;
        self.dirty = true;
        console.error('Progress could not be saved in the browser: ' + err);
        return;
      }
      self.confirmed++;
      if (self.dirty) self.sync();
    });
  }
};

Module.squishAudio = {
  ctx: null,
  node: null,
  rate: 48000,
  frames: 2048,
  opened: false,
  paused: false,
  open: function (rate, frames) {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return false;
    var self = this;
    self.rate = rate;
    self.frames = frames;
    self.opened = true;
    self.unlock = function () { self.start(); };
    ['touchend', 'mousedown', 'keydown'].forEach(function (e) {
      document.addEventListener(e, self.unlock, { capture: true, passive: true });
    });
    return true;
  },
  start: function () {
    var self = this;
    if (!self.opened || self.paused) return;
    if (!self.ctx) {
      var AC = window.AudioContext || window.webkitAudioContext;
      try {
        self.ctx = new AC({ sampleRate: self.rate, latencyHint: 'interactive' });
      } catch (e) {
        self.ctx = new AC();
      }
      self.node = self.ctx.createScriptProcessor(self.frames, 0, 2);
      self.node.onaudioprocess = function (ev) {
        var out = ev.outputBuffer;
        var n = out.length;
        var at = Module._squish_audio_render(n) >> 2;
        var heap = HEAPF32;
        var l = out.getChannelData(0), r = out.getChannelData(1);
        for (var i = 0; i < n; i++) {
          l[i] = heap[at + 2 * i];
          r[i] = heap[at + 2 * i + 1];
        }
      };
      self.node.connect(self.ctx.destination);
    }
    var running = function () {
      if (self.ctx.state === 'running' && !self.paused) Module._squish_audio_running(1);
    };
    if (self.ctx.state !== 'running') self.ctx.resume().then(running, function () {});
    else running();
  },
  pause: function () {
    this.paused = true;
    if (this.ctx) {
      Module._squish_audio_running(0);
      this.ctx.suspend();
    }
  },
  resume: function () {
    this.paused = false;
    if (this.ctx) this.start();
  },
  close: function () {
    if (this.node) this.node.disconnect();
    if (this.ctx) this.ctx.close();
    this.node = null;
    this.ctx = null;
    this.opened = false;
  }
};
