// SPDX-License-Identifier: MIT
// The site kept for playing offline: the service worker sw.js, which the build writes with the
// list of the site's files and a cache named by their hash. Browsers run service workers only
// on https and on localhost; elsewhere the page plays online only.

export function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const register = () => navigator.serviceWorker.register('sw.js').catch((e) => {
    console.warn('the page will not work offline:', e.message);
  });
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
