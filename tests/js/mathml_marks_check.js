// Reads a JSON array of MathML texts from standard input and draws each with MathJax's SVG output. Prints one
// line per text: "ok", or "error" and what is not drawn: an operator (fence signs, bars, separators) whose
// element is drawn without ink, or an enclosure (box, circle, strike, long division bar) drawn without its mark.
// Counts come from the drawing against the text's own elements, so an element MathJax leaves out counts too.
// Exits with status 1 when any text failed.
'use strict';
const {mathjax} = require('mathjax-full/js/mathjax.js');
const {MathML} = require('mathjax-full/js/input/mathml.js');
const {SVG} = require('mathjax-full/js/output/svg.js');
const {liteAdaptor} = require('mathjax-full/js/adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = require('mathjax-full/js/handlers/html.js');
require('mathjax-full/js/util/entities/all.js');

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const document = mathjax.document('', {InputJax: new MathML(), OutputJax: new SVG({fontCache: 'none'})});

const INK = new Set(['path', 'use', 'text', 'rect', 'line', 'ellipse', 'polygon']);
const MARKS = new Set(['rect', 'line', 'ellipse', 'path', 'polygon']);

function elements(node) {
  return adaptor.childNodes(node).filter((child) => adaptor.kind(child) !== '#text' && adaptor.kind(child) !== '#comment');
}
function hasInk(node) {
  return elements(node).some((child) => INK.has(adaptor.kind(child)) || hasInk(child));
}
// Operators drawn with ink, enclosures drawn with a mark of their own (a child beside their content).
function count(node, found) {
  for (const child of elements(node)) {
    const kind = adaptor.getAttribute(child, 'data-mml-node');
    if (kind === 'mo' && hasInk(child)) found.operators++;
    if (kind === 'menclose' && elements(child).some((mark) => MARKS.has(adaptor.kind(mark)))) found.enclosures++;
    count(child, found);
  }
  return found;
}
// The text's own operators and enclosures with a notation (an element name with or without a prefix).
function expected(text) {
  const operators = (text.match(/<(\w+:)?mo[\s>]/g) || []).length;
  const enclosures = (text.match(/<(\w+:)?menclose\s[^>]*notation=/g) || []).length;
  return {operators, enclosures};
}

const texts = JSON.parse(require('fs').readFileSync(0, 'utf8'));
let failed = false;
for (const text of texts) {
  let line;
  try {
    const drawn = count(document.convert(text, {display: true}), {operators: 0, enclosures: 0});
    const wanted = expected(text);
    if (drawn.operators < wanted.operators || drawn.enclosures < wanted.enclosures) {
      line = `error operators drawn ${drawn.operators} of ${wanted.operators}, enclosures drawn ` +
             `${drawn.enclosures} of ${wanted.enclosures}`;
    } else {
      line = `ok operators ${wanted.operators}, enclosures ${wanted.enclosures}`;
    }
  } catch (e) {
    line = 'error ' + String(e && e.message ? e.message : e).replace(/\s+/g, ' ');
  }
  if (line.startsWith('error')) failed = true;
  process.stdout.write(line + '\n');
}
process.exit(failed ? 1 : 0);
