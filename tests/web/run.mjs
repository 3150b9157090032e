// Runs one browser test of the page: node run.mjs CASE. The site folder, huxsim and the data
// folder come from HUX_SITE, HUXSIM and HUX_DATA (CTest sets them).

import { cases } from './cases.mjs';
import { launch, serve } from './harness.mjs';

const name = process.argv[2];
const test = cases[name];
if (!test) {
  console.error(`no such case: ${name}; there are ${Object.keys(cases).join(', ')}`);
  process.exit(2);
}
const site = await serve(process.env.HUX_SITE);
const browser = await launch();
let failed = false;
try {
  await test(browser, site);
  console.log(`${name}: passed`);
} catch (e) {
  failed = true;
  console.error(`${name}: FAILED\n${e.stack || e}`);
} finally {
  await browser.close();
  site.close();
}
process.exit(failed ? 1 : 0);
