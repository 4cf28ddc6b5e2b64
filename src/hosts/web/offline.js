// SPDX-License-Identifier: MIT
// The site kept for playing offline: the service worker sw.js, which the build writes with the
// list of the site's files and a cache named by their hash. Browsers run service workers only
// on https and on localhost; elsewhere the page plays online only. A new version of the site,
// once its worker is installed and waiting, is offered through ready(takeOver): takeOver()
// lets it take over and reloads the page in it.

export function keepOffline(ready) {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  let asked = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (asked) location.reload();  // not at the first visit's, when the worker first claims it
  });
  navigator.serviceWorker.register('sw.js').then((registration) => {
    const offer = () => {
      const waiting = registration.waiting;
      if (!waiting || !navigator.serviceWorker.controller) return;
      ready(() => {
        asked = true;
        waiting.postMessage('take-over');
      });
    };
    offer();
    registration.addEventListener('updatefound', () => {
      const installing = registration.installing;
      installing.addEventListener('statechange', () => { if (installing.state === 'installed') offer(); });
    });
  }).catch((e) => {
    console.warn('the page will not work offline:', e.message);
  });
}
