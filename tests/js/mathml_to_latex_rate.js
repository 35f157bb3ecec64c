// The JavaScript peer of the MathML reader's benchmark: reads the MathML texts (the non-empty "mathml" fields) of
// the JSON array in the file named by the first argument, converts each to LaTeX with mathml-to-latex over and over for at least the seconds the
// second argument gives (1 when absent), after one warm-up round that finds the inputs it refuses (timed no
// further), and prints "formulas <n> refused <r> rate <formulas per second>" and "refused_at <indices>".
'use strict';
const {MathMLToLaTeX} = require('mathml-to-latex');

const formulas = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8')).map((f) => f.mathml).filter((m) => m);
const seconds = Number(process.argv[3] || 1);
const convert = (text) => {
  try {
    MathMLToLaTeX.convert(text);
    return true;
  } catch (e) {
    return false;
  }
};

const refusedAt = [];
formulas.forEach((f, i) => {
  if (!convert(f)) refusedAt.push(i);
});
const accepted = formulas.filter((f, i) => !refusedAt.includes(i));
let done = 0;
const start = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < seconds) {
  for (const f of accepted) convert(f);
  done += accepted.length;
  elapsed = Number(process.hrtime.bigint() - start) / 1e9;
}
process.stdout.write(`formulas ${formulas.length} refused ${refusedAt.length} rate ${(done / elapsed).toFixed(1)}\n`);
process.stdout.write(`refused_at ${refusedAt.join(' ')}\n`);
