// SPDX-License-Identifier: MIT
// At ?test=1, the page's own log of what its console says and of the errors nothing caught,
// from its first line on (main.js imports this first), for the browser tests in an engine
// whose driver gives no console feed (WebKit's): window.boltramixenLog, entries of
// { level: 'log' | 'info' | 'warn' | 'error' | 'debug' | 'exception', text }, and id, which
// names the document, so that a reader sees a new page's log begin. What the page's policy
// refuses, which a browser tells its own console of, is a console error here, in every engine.
if (/[?&]test=1(&|$)/.test(location.search)) {
  const log = (window.boltramixenLog = []);
  log.id = Math.random();
  const text = (v) => (v instanceof Error ? `${v}\n${v.stack}` : String(v));
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const write = console[level];
    console[level] = (...args) => {
      log.push({ level, text: args.map(text).join(' ') });
      write.apply(console, args);
    };
  }
  addEventListener('error', (e) => log.push({ level: 'exception', text: text(e.error ?? e.message) }));
  addEventListener('unhandledrejection', (e) => log.push({ level: 'exception', text: text(e.reason) }));
  document.addEventListener('securitypolicyviolation', (e) =>
    console.error(`refused by the policy: ${e.effectiveDirective} ${e.blockedURI} ${e.sourceFile}:${e.lineNumber}`));
}
