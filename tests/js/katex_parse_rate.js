// The JavaScript peer of the LaTeX reader's benchmark: reads a JSON array of {tex, display} from the file named by
// the first argument, parses each with KaTeX's LaTeX parser (the parse tree only, nothing rendered) over and over
// for at least the seconds the second argument gives (1 when absent), after one warm-up round, and prints
// "formulas <n> refused <r> rate <formulas per second>".
'use strict';
const katex = require('katex');

const formulas = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
const seconds = Number(process.argv[3] || 1);
const parse = (f) => {
  try {
    katex.__parse(f.tex, {displayMode: !!f.display, strict: 'ignore'});
    return true;
  } catch (e) {
    return false;
  }
};

const refusedAt = [];
formulas.forEach((f, i) => {
  if (!parse(f)) refusedAt.push(i);
});
const accepted = formulas.filter((f, i) => !refusedAt.includes(i));
let done = 0;
const start = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < seconds) {
  for (const f of accepted) parse(f);
  done += accepted.length;
  elapsed = Number(process.hrtime.bigint() - start) / 1e9;
}
process.stdout.write(`formulas ${formulas.length} refused ${refusedAt.length} rate ${(done / elapsed).toFixed(1)}\n`);
process.stdout.write(`refused_at ${refusedAt.join(' ')}\n`);
