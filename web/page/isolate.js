// Cross-origin isolation on any static host, and the page kept for use
// offline. The engine's worker shares memory with the page, which a
// browser allows only to a page served with
//   Cross-Origin-Opener-Policy: same-origin
//   Cross-Origin-Embedder-Policy: require-corp
// This file is both a classic script of the page and the page's service
// worker. In the page it registers itself on every host; where the host
// sends no such headers it reloads once the worker is in place. As the
// worker it adds the headers to every response of the page's own origin,
// and keeps every file of the build in one cache named by the build's id:
//   - the cache is filled whole while the worker installs, each file
//     checked against the hash the build wrote beside its name, and marked
//     complete last; a file that is not this build's (a host that changed
//     the build half-way) stops the fill;
//   - a page is served from the cache only when it is complete; otherwise
//     every file of that page comes from the host and the cache is filled
//     again in the background;
//   - a new build is a new worker: it fills its own cache and then waits,
//     the page tells its user so; it takes over when the page asks (the
//     user's button, or a load with no other tab open), and only then are
//     the caches of other builds deleted.
//
// In the page it leaves window.pageIsolation = {state, text}:
//   "isolated"    the page can run the engine
//   "reloading"   the service worker is being installed; the page reloads
//   "impossible"  this kind of load cannot be isolated (text says why)
//   "failed"      the service worker did not bring isolation (text says why)
'use strict';

// Written by the build: {id, files: [[path, start of its SHA-256], ...]}.
// Left as it is (the source tree), the worker keeps nothing.
var BUILD = null;

if (typeof window === 'undefined') {
  var CACHE_PREFIX = 'engine-page-';
  var CACHE = BUILD ? CACHE_PREFIX + BUILD.id : '';
  var SCOPE = self.registration.scope;
  // The cache's last entry, written once every file is in it.
  var COMPLETE = SCOPE + '.complete';
  var HASHES = {};
  if (BUILD) BUILD.files.forEach(function (f) { HASHES[f[0]] = f[1]; });
  // What the pages are told: "filling", "ready" or "unavailable" (text
  // says why), or "none" when there is nothing to keep.
  var offline = { state: BUILD ? 'filling' : 'none', text: '' };
  var filling = null;
  var storageFull = false;
  // Where each page's files come from, decided when it is opened:
  // client id -> true (this cache) or false (the host).
  var fromCache = {};

  var isolated = function (response) {
    if (response.status === 0) return response;
    var headers = new Headers(response.headers);
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    headers.set('Cross-Origin-Resource-Policy', 'same-origin');
    return new Response(response.body, { status: response.status, statusText: response.statusText, headers: headers });
  };

  var tell = function (state, text) {
    offline = { state: state, text: text || '' };
    return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (list) {
      list.forEach(function (client) { client.postMessage(message()); });
    });
  };
  var message = function () {
    return { type: 'offline', id: BUILD ? BUILD.id : '', state: offline.state, text: offline.text };
  };

  var hex = function (buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
  };

  // Whether the cache holds every file of the build and its mark.
  var complete = function () {
    return caches.has(CACHE).then(function (there) { return there ? caches.open(CACHE) : null; }).then(function (cache) {
      if (!cache) return false;
      return cache.keys().then(function (keys) {
        var have = {};
        keys.forEach(function (r) { have[r.url] = true; });
        return have[COMPLETE] === true && BUILD.files.every(function (f) { return have[SCOPE + f[0]] === true; });
      });
    });
  };

  // One file from the host into the cache, refused unless it is this
  // build's.
  var keep = function (cache, path) {
    return fetch(SCOPE + path, { cache: 'no-store' }).then(function (response) {
      if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
      var type = response.headers.get('Content-Type');
      return response.arrayBuffer().then(function (body) {
        var check = HASHES[path] ? crypto.subtle.digest('SHA-256', body).then(function (d) { return hex(d).slice(0, 16) === HASHES[path]; })
          : Promise.resolve(new TextDecoder().decode(body).indexOf(BUILD.id) >= 0);
        return check.then(function (same) {
          if (!same) throw new Error('the host now serves another build (' + path + ')');
          var headers = type ? { 'Content-Type': type } : {};
          return cache.put(SCOPE + path, new Response(body, { status: 200, headers: headers }));
        });
      });
    });
  };

  // Fills the cache: the files not yet in it (a fill cut off goes on where
  // it stopped), a few at a time, then the mark. Resolves with whether the
  // cache is complete.
  var fill = function () {
    if (!BUILD) return Promise.resolve(false);
    if (filling) return filling;
    filling = caches.open(CACHE).then(function (cache) {
      return cache.delete(COMPLETE).then(function () { return cache.keys(); }).then(function (keys) {
        var have = {};
        keys.forEach(function (r) { have[r.url] = true; });
        var left = BUILD.files.map(function (f) { return f[0]; }).filter(function (p) { return !have[SCOPE + p]; });
        var next = 0;
        var worker = function () {
          if (next >= left.length) return Promise.resolve();
          var path = left[next++];
          return keep(cache, path).then(worker);
        };
        var workers = [];
        for (var i = 0; i < 6; i++) workers.push(worker());
        return Promise.all(workers);
      }).then(function () {
        return cache.put(COMPLETE, new Response(BUILD.id));
      });
    }).then(function () {
      return tell('ready').then(function () { return true; });
    }, function (e) {
      var full = storageFull = !!e && (e.name === 'QuotaExceededError' || /quota/i.test(String(e.message)));
      var text = full
        ? 'This browser gives the page too little storage to keep it for use offline: it works while online.'
        : 'The page could not be kept for use offline (' + (e && e.message ? e.message : e) + '): it works while online and tries again when it is next opened.';
      return (full ? caches.delete(CACHE) : Promise.resolve()).then(function () {
        return tell('unavailable', text);
      }).then(function () { return false; });
    }).then(function (done) {
      filling = null;
      return done;
    });
    return filling;
  };

  self.addEventListener('install', function (event) {
    // A build that cannot be kept whole does not replace one that is kept,
    // unless storage is what it lacks; the browser tries again later. The
    // first worker installs anyway: it still isolates the page online.
    event.waitUntil(fill().then(function (done) {
      if (!done && self.registration.active && !storageFull) throw new Error(offline.text);
    }));
  });
  self.addEventListener('activate', function (event) {
    // Another build's cache goes only once this one is complete.
    event.waitUntil(BUILD ? complete().then(function (done) {
      if (!done) return;
      return caches.keys().then(function (names) {
        return Promise.all(names.filter(function (n) { return n.indexOf(CACHE_PREFIX) === 0 && n !== CACHE; }).map(function (n) { return caches.delete(n); }));
      });
    }) : Promise.resolve());
  });
  self.addEventListener('message', function (event) {
    var data = event.data || {};
    if (data.type === 'state' && event.source) event.source.postMessage(message());
    // The user asked for this build now.
    if (data.type === 'take') self.skipWaiting();
    // A page was opened while this build waits: it is taken when that
    // page is the only one open (the page then loads again).
    if (data.type === 'load') {
      event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (list) {
        if (list.length <= 1) return self.skipWaiting();
        if (event.source) event.source.postMessage({ type: 'waiting', id: BUILD ? BUILD.id : '' });
      }));
    }
  });

  var network = function (request) {
    return fetch(request).then(isolated);
  };

  self.addEventListener('fetch', function (event) {
    var request = event.request;
    var url = new URL(request.url);
    if (request.method !== 'GET' || url.origin !== self.location.origin) return;
    if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
    var path = url.href.indexOf(SCOPE) === 0 ? url.origin + url.pathname === SCOPE ? 'index.html' : (url.origin + url.pathname).slice(SCOPE.length) : null;
    var version = url.searchParams.get('v');
    // Only this build's files come from its cache, never one asked for
    // under another build's id.
    var ours = BUILD && path !== null && HASHES.hasOwnProperty(path) && (version === null || version === BUILD.id) &&
      (request.mode !== 'navigate' || path === 'index.html');
    if (!ours) {
      event.respondWith(network(request));
      return;
    }
    var client = request.mode === 'navigate' ? event.resultingClientId : event.clientId;
    var decided = client && fromCache.hasOwnProperty(client) && request.mode !== 'navigate'
      ? Promise.resolve(fromCache[client]) : complete();
    event.respondWith(decided.then(function (use) {
      if (client) fromCache[client] = use;
      if (!use) {
        // Half filled, or emptied by the browser: the host serves this
        // page, the cache is filled again meanwhile.
        event.waitUntil(fill());
        return network(request);
      }
      return caches.open(CACHE).then(function (cache) { return cache.match(SCOPE + path); }).then(function (hit) {
        if (hit) return isolated(hit);
        if (client) fromCache[client] = false;
        event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.delete(COMPLETE); }).then(fill));
        return network(request);
      });
    }));
  });
} else {
  (function () {
    var KEY = 'engine-page-isolation-reload';
    // The build's folder holds index.html and serve.mjs, a
    // server that sends the two headers itself; any server on this machine
    // does too, as the page's service worker adds them.
    var HOW = ' To play, serve the folder that holds index.html and serve.mjs from this machine: in that folder run ' +
      '"python3 -m http.server" and open http://localhost:8000/, or run "node serve.mjs" and open http://127.0.0.1:8080/.';

    function session(action, value) {
      try {
        if (action === 'get') return window.sessionStorage.getItem(KEY);
        if (action === 'set') window.sessionStorage.setItem(KEY, value);
        else window.sessionStorage.removeItem(KEY);
        return true;
      } catch (e) {
        return null;
      }
    }

    // Shows why the engine cannot run, in the page's own status and notice.
    // `inert`: nothing of the page can work either (opened from disk: no
    // engine, and in some browsers not even the page's own modules): its
    // board and controls are hidden and disabled, and the notice is all
    // there is.
    function stop(state, text, inert) {
      window.pageIsolation = { state: state, text: text, inert: !!inert };
      if (inert) document.documentElement.setAttribute('data-inert', '');
      var show = function () {
        if (inert) {
          var controls = document.querySelectorAll('main button, main select, main input, main textarea');
          for (var i = 0; i < controls.length; i++) controls[i].disabled = true;
        }
        var status = document.getElementById('engine-state');
        var message = document.getElementById('message');
        if (status) {
          status.textContent = 'Engine stopped';
          status.dataset.state = 'stopped';
        }
        if (message) {
          message.textContent = text;
          message.dataset.kind = 'error';
          message.hidden = false;
        }
      };
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', show);
      else show();
    }

    // The worker's own address, the same for every build: a new build is
    // found by the browser as a change of its content.
    var worker = document.currentScript.src.replace(/[?#].*$/, '');
    if (window.crossOriginIsolated) {
      session('remove');
      window.pageIsolation = { state: 'isolated', text: '' };
      // Kept for use offline (web/page/offline.mjs tells how that went).
      if (window.isSecureContext && navigator.serviceWorker) {
        window.pageWorker = navigator.serviceWorker.register(worker);
        window.pageWorker.catch(function () {});
      }
      return;
    }
    if (location.protocol === 'file:') {
      stop('impossible', 'This page was opened as a file (file://), and a browser runs the engine only in a page that a web server sends.' + HOW, true);
      return;
    }
    if (!window.isSecureContext) {
      stop('impossible', 'This page came over plain http from another machine, where the browser gives it no shared memory, ' +
        'which the engine needs. Serve it over https, or open it on the machine that serves it (http://localhost/), ' +
        'or have the server send the headers "Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp".');
      return;
    }
    if (!navigator.serviceWorker) {
      stop('impossible', 'This browser gives the page no service worker (a private window does that in some browsers), ' +
        'and the host does not send the headers the engine needs.' + HOW);
      return;
    }
    if (session('get') === '1') {
      // One automatic reload has not helped: never another (no loop). A
      // reload by hand tries once more.
      session('remove');
      stop('failed', 'The page could not make itself cross-origin isolated on this host.' + HOW);
      return;
    }
    window.pageIsolation = { state: 'reloading', text: '' };
    var reload = function () {
      if (session('set', '1') !== true) {
        stop('failed', 'This browser lets the page keep nothing for its one reload, so it cannot make itself isolated.' + HOW);
        return;
      }
      location.reload();
    };
    window.pageWorker = navigator.serviceWorker.register(worker);
    window.pageWorker.then(function (registration) {
      if (navigator.serviceWorker.controller) {
        reload();
        return;
      }
      // The worker takes no page by itself: the page loads again once it
      // is active (it may first fill its cache).
      var sw = registration.installing || registration.waiting || registration.active;
      var check = function () {
        if (sw.state === 'activated') reload();
        else if (sw.state === 'redundant') stop('failed', 'The page\'s service worker could not be installed.' + HOW);
      };
      sw.addEventListener('statechange', check);
      check();
    }, function (e) {
      stop('failed', 'The browser refused the page\'s service worker (' + (e && e.message ? e.message : e) + ').' + HOW);
    });
  })();
}
