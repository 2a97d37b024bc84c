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

// Pastes, dropped files and files chosen in the hidden file input, taken by the game at its next frame. A file
// is copied into /import under its own name made safe (no folders, no leading dot), at most one byte past what
// an import reads, so a larger one is refused by name; the game takes it as a dropped file on the desktop.
Module.squishFiles = {
  queue: [],
  pasted: null,
  input: null,
  take: function (file, limit) {
    var raw = String(file.name || 'levels.txt'), name = '';
    for (var i = 0; i < raw.length; ++i) {
      var c = raw.charCodeAt(i);
      name += (c < 32 || c === 47 || c === 92) ? '_' : raw.charAt(i);
    }
    if (name.charAt(0) === '.') name = '_' + name;
    var queue = this.queue;
    file.slice(0, limit + 1).arrayBuffer().then(function (data) {
      try { FS.mkdir('/import'); } catch (e) { /* already there */ }
      FS.writeFile('/import/' + name, new Uint8Array(data));
      queue.push('file:/import/' + name);
    }, function (err) { console.warn('The file could not be read: ' + err); });
  },
  listen: function (limit) {
    var self = this;
    document.addEventListener('paste', function (e) {
      var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      if (text) self.pasted = text;
      e.preventDefault();
    });
    document.addEventListener('dragover', function (e) { e.preventDefault(); });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      var list = e.dataTransfer ? e.dataTransfer.files : [];
      for (var i = 0; i < list.length; ++i) self.take(list[i], limit);
    });
    var input = self.input = document.createElement('input');
    input.type = 'file';
    input.id = 'squish-file';
    input.accept = '.sok,.xsb,.txt,text/plain';
    input.style.display = 'none';
    input.addEventListener('change', function () {
      if (input.files && input.files[0]) self.take(input.files[0], limit);
      input.value = '';
    });
    document.body.appendChild(input);
  },
  // UTF-8 length with its terminating zero of the next text, 0 when there is none.
  nextLength: function (which) {
    var t = which ? this.queue[0] : this.pasted;
    return t ? lengthBytesUTF8(t) + 1 : 0;
  },
  next: function (which, buffer, size) {
    var t = which ? this.queue.shift() : this.pasted;
    if (!which) this.pasted = null;
    stringToUTF8(t, buffer, size);
  }
};
