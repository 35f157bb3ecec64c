// Reads AsciiMath texts, one per line, from standard input and parses each with MathJax's AsciiMath input.
// Prints one line per text: "ok" and the MathML it gave, or "error" and why: an exception, an error node, or
// an empty operator, which is what the parser puts where a command's argument or a group's end is missing.
// Exits with status 1 when any text failed.
'use strict';
const {mathjax} = require('mathjax-full/js/mathjax.js');
const {AsciiMath} = require('mathjax-full/js/input/asciimath.js');
const {liteAdaptor} = require('mathjax-full/js/adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = require('mathjax-full/js/handlers/html.js');
const {SerializedMmlVisitor} = require('mathjax-full/js/core/MmlTree/SerializedMmlVisitor.js');

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const document = mathjax.document('', {InputJax: new AsciiMath()});
const visitor = new SerializedMmlVisitor();

const input = require('fs').readFileSync(0, 'utf8');
let failed = false;
const texts = input.split('\n');
if (texts.length > 0 && texts[texts.length - 1] === '') texts.pop();
for (const text of texts) {
  let line;
  if (text.trim() === '') {
    process.stdout.write('ok (nothing to parse)\n');
    continue;
  }
  try {
    const tree = document.convert(text, {display: true});
    const mml = visitor.visitTree(tree).replace(/\s+/g, ' ');
    if (/<merror/.test(mml)) {
      line = 'error ' + mml;
    } else if (/<mo><\/mo>/.test(mml)) {
      line = 'error missing operand: ' + mml;
    } else {
      line = 'ok ' + mml;
    }
  } catch (e) {
    line = 'error ' + String(e && e.message ? e.message : e);
  }
  if (line.startsWith('error')) failed = true;
  process.stdout.write(line + '\n');
}
process.exit(failed ? 1 : 0);
