// The page around the game: the loading screen, the WebGL 2 check, the offline cache and the game's hooks.
'use strict';
(function () {
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var statusText = document.getElementById('status');
  var failure = document.getElementById('failure');

  function fail(text) {
    failure.textContent = text;
    failure.hidden = false;
    loading.hidden = true;
  }

  function hasWebGL2() {
    try {
      var c = document.createElement('canvas');
      var gl = c.getContext('webgl2');
      if (!gl) return false;
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run Squish: it has no WebAssembly. Please open the page in a current browser.');
    return;
  }
  if (!hasWebGL2()) {
    fail('This browser cannot show Squish: WebGL 2 is not available or is turned off. ' +
         'Please open the page in a current Chrome, Firefox or Safari, with hardware acceleration on.');
    return;
  }

  // Offline play: the service worker keeps every file of the game (only on HTTPS or localhost).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('Offline cache not installed: ' + e);
      });
    });
  }

  var started = performance.now();
  // For the benchmark and the test: the first frame's time after the page started, and the latest frames' step
  // times in milliseconds, whole and before the GL driver, and by part (partNames: what each entry of a partsMs
  // row is; the parts may nest); marks: the time after the page started of moments the game names ("music": the
  // music began to play).
  window.squish = { firstFrameMs: 0, frames: 0, ready: false, stepMs: [], ownMs: [], partsMs: [], partNames: [],
                    marks: {} };

  // "?verbose" prints every log line to the console (the tests wait for them); nothing else is read from the
  // address.
  var args = /(^|[?&])verbose(=|&|$)/.test(location.search.slice(1)) ? ['--verbose'] : [];

  window.Module = {
    arguments: args,
    canvas: document.getElementById('canvas'),
    print: function (line) { console.log(line); },
    printErr: function (line) {
      if (/^error:/.test(line)) console.error(line); else console.warn(line);
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        var pct = Math.round(100 * Number(m[1]) / Number(m[2]));
        progress.style.width = pct + '%';
        statusText.textContent = 'Loading… ' + pct + '%';
      } else if (text) {
        statusText.textContent = text.replace(/\.\.\./g, '…');
      }
    },
    squishStarted: function (partNames) {
      window.squish.partNames = partNames.split(',');
      window.squish.ready = true;
    },
    squishFrame: function (presented, stepMs, ownMs, parts) {
      var s = window.squish;
      s.frames++;
      s.stepMs.push(stepMs);
      s.ownMs.push(ownMs);
      s.partsMs.push(Array.prototype.slice.call(HEAPF64.subarray(parts >> 3, (parts >> 3) + s.partNames.length)));
      if (s.stepMs.length > 2000) {
        s.stepMs.splice(0, 1000);
        s.ownMs.splice(0, 1000);
        s.partsMs.splice(0, 1000);
      }
      if (presented && !s.firstFrameMs) {
        s.firstFrameMs = performance.now() - started;
        progress.style.width = '100%';
        loading.classList.add('done');
        setTimeout(function () { loading.hidden = true; }, 300);
      }
      if (Module.squishStore) Module.squishStore.frame();
    },
    squishMark: function (name) {
      if (!(name in window.squish.marks)) window.squish.marks[name] = performance.now() - started;
    },
    squishFailed: function (text) {
      fail('Squish could not start: ' + text);
    },
    onAbort: function (what) {
      fail('Squish stopped with an error (' + what + '). Reloading the page starts it again.');
    }
  };
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // iOS zooms on a double tap and a pinch even with user-scalable=no.
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
  document.addEventListener('dblclick', function (e) { e.preventDefault(); });

  var script = document.createElement('script');
  script.src = 'squish.js';
  script.onerror = function () { fail('Squish could not be loaded. Check the connection and reload the page.'); };
  document.body.appendChild(script);
})();
