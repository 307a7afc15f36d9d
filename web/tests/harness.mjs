// What the browser tests share: the served page, the engines and the page
// every test drives through them, the page's controls as the window's design
// names them, the drawing area's pixels and the native reference picture
// they are compared with.
//
// Environment (run.sh sets it):
//   TANRELO_WEB_URL         the served page (a server run.sh started); without
//                           it each file starts its own on TANRELO_WEB_DIR
//   TANRELO_WEB_DIR         the built folder that is served
//   TANRELO_WEB_REFERENCE   the native reference tool (web_reference)
//   TANRELO_WEB_NODE_MODULES  where npm ci put puppeteer-core (default: beside this file)
//   TANRELO_WEB_ARTIFACTS   where pictures that differ are written (PPM)
//   TANRELO_WEB_ENGINES     the engines to run in: chromium firefox webkit (the default: all)
//   TANRELO_WEB_TIMES       a file each engine's time in each test file is added to
//   CHROMIUM, FIREFOX       the browsers (default /usr/bin/chromium, /usr/bin/firefox-esr)
//   WEBKIT_WEBDRIVER, WEBKIT_MINIBROWSER  WebKitGTK's driver and browser
//
// By concern: design.mjs (the control table and the design), server.mjs,
// engines.mjs (Chromium and Firefox through puppeteer-core, WebKit through
// webdriver.mjs), page.mjs (opening, waiting, pressing, the focus, the
// entry) and pixels.mjs (reference pictures and their comparison). This file
// gathers them, so that a test imports from one place.
export * from './design.mjs';
export * from './engines.mjs';
export * from './page.mjs';
export * from './pixels.mjs';
export * from './server.mjs';
