// Reads a JSON array of LaTeX formula bodies from standard input and typesets each with KaTeX (display math,
// errors thrown, not rendered). Prints one line per formula: "ok", or "error" and KaTeX's reason. Exits with
// status 1 when any formula was refused.
'use strict';
const katex = require('katex');

const texts = JSON.parse(require('fs').readFileSync(0, 'utf8'));
let failed = false;
for (const tex of texts) {
  let line = 'ok';
  try {
    katex.renderToString(tex, {output: 'mathml', displayMode: true, throwOnError: true, strict: 'ignore'});
  } catch (e) {
    line = 'error ' + String(e && e.message ? e.message : e).replace(/\s+/g, ' ');
    failed = true;
  }
  process.stdout.write(line + '\n');
}
process.exit(failed ? 1 : 0);
