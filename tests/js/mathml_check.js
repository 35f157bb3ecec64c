// Reads a JSON array of MathML texts from standard input, parses each with MathJax's MathML input and renders it
// with MathJax's SVG output. Prints one line per text: "ok" and the MathML MathJax made of it, or "error" and
// why: an exception, an error node (MathJax puts one where an element is unknown, has the wrong number of
// children or cannot be read), or a rendering without a glyph or rule when the text holds something to show.
// Every named entity is known (all of MathJax's entity tables are loaded, as a browser knows them). Exits with
// status 1 when any text failed.
'use strict';
const {mathjax} = require('mathjax-full/js/mathjax.js');
const {MathML} = require('mathjax-full/js/input/mathml.js');
const {SVG} = require('mathjax-full/js/output/svg.js');
const {liteAdaptor} = require('mathjax-full/js/adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = require('mathjax-full/js/handlers/html.js');
const {SerializedMmlVisitor} = require('mathjax-full/js/core/MmlTree/SerializedMmlVisitor.js');
const {STATE} = require('mathjax-full/js/core/MathItem.js');
require('mathjax-full/js/util/entities/all.js');

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const document = mathjax.document('', {InputJax: new MathML(), OutputJax: new SVG({fontCache: 'none'})});
const visitor = new SerializedMmlVisitor();

const texts = JSON.parse(require('fs').readFileSync(0, 'utf8'));
let failed = false;
for (const text of texts) {
  let line;
  try {
    const tree = document.convert(text, {display: true, end: STATE.CONVERT});
    const mml = visitor.visitTree(tree).replace(/\s+/g, ' ');
    const svg = adaptor.outerHTML(document.convert(text, {display: true}));
    if (/<merror/.test(mml)) {
      line = 'error ' + mml;
    } else if (/<m(i|n|o|text)\b/.test(mml) && !/<(path|rect|use)\b/.test(svg)) {
      line = 'error nothing drawn: ' + mml;
    } else {
      line = 'ok ' + mml;
    }
  } catch (e) {
    line = 'error ' + String(e && e.message ? e.message : e).replace(/\s+/g, ' ');
  }
  if (line.startsWith('error')) failed = true;
  process.stdout.write(line + '\n');
}
process.exit(failed ? 1 : 0);
