// Cross-origin isolation on any static host. The engine's worker shares
// memory with the page, which a browser allows only to a page served with
//   Cross-Origin-Opener-Policy: same-origin
//   Cross-Origin-Embedder-Policy: require-corp
// A host that cannot send them gets them from this file, which is both a
// classic script of the page and the page's service worker: in the page it
// registers itself and reloads once, as the worker it adds the headers to
// every response of the page's own origin. It keeps no cache: every file
// still comes from the host, so an update is never hidden behind an old copy.
//
// In the page it leaves window.pageIsolation = {state, text}:
//   "isolated"    the page can run the engine
//   "reloading"   the service worker is being installed; the page reloads
//   "impossible"  this kind of load cannot be isolated (text says why)
//   "failed"      the service worker did not bring isolation (text says why)
'use strict';

if (typeof window === 'undefined') {
  self.addEventListener('install', function () { self.skipWaiting(); });
  self.addEventListener('activate', function (event) { event.waitUntil(self.clients.claim()); });
  self.addEventListener('fetch', function (event) {
    var request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
    event.respondWith(fetch(request).then(function (response) {
      if (response.status === 0) return response;
      var headers = new Headers(response.headers);
      headers.set('Cross-Origin-Opener-Policy', 'same-origin');
      headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
      headers.set('Cross-Origin-Resource-Policy', 'same-origin');
      return new Response(response.body, { status: response.status, statusText: response.statusText, headers: headers });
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

    if (window.crossOriginIsolated) {
      session('remove');
      window.pageIsolation = { state: 'isolated', text: '' };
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
    navigator.serviceWorker.register(document.currentScript.src).then(function () {
      if (navigator.serviceWorker.controller) reload();
      else navigator.serviceWorker.addEventListener('controllerchange', reload);
    }, function (e) {
      stop('failed', 'The browser refused the page\'s service worker (' + (e && e.message ? e.message : e) + ').' + HOW);
    });
  })();
}
