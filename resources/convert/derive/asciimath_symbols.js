// Writes ml_asciimath_symbol_table.tsv from ASCIIMathML's symbol list as MathJax's AsciiMath input holds it
// (tests/js/node_modules/mathjax-full, legacy/jax/input/AsciiMath/jax.js). Run by hand, not by the build:
//   node asciimath_symbols.js JAX_JS > ../ml_asciimath_symbol_table.tsv
// Only the words that stand for characters are kept (constants, the under-over operators and the definitions
// that give characters); commands, brackets and fonts are the reader's own.
const src = require('fs').readFileSync(process.argv[2], 'utf8');
const start = src.indexOf('var AMsymbols = [');
const end = src.indexOf('\n];', start);
const [CONST, UNARY, BINARY, INFIX, LEFTBRACKET, RIGHTBRACKET, SPACE, UNDEROVER, DEFINITION, LEFTRIGHT, TEXT] =
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
const UNARYUNDEROVER = 15;
const AMquote = {input: '"', tag: 'mtext', output: 'mbox', ttype: TEXT};
const fixphi = true;
const AMbbb = [], AMcal = [], AMfrk = [];
const list = eval(src.slice(start + 'var AMsymbols = '.length, end + 3));
const kinds = {[CONST]: 'constant', [UNDEROVER]: 'underover'};
const code = (c) => 'U+' + c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
console.log('# ASCIIMathML\'s symbol words and the characters they stand for, from its symbol list as MathJax\'s');
console.log('# AsciiMath input holds it (derive/asciimath_symbols.js writes this file; MIT licence of ASCIIMathML).');
console.log('# Columns (tab separated): word, MathML token (mi, mo or mn), characters (code points), kind (constant or');
console.log('# underover: a large operator that takes its limits under and over it in display).');
// ASCIIMathML reads each symbol's TeX name as well (its symbol list's "tex" field), unless told not to.
const all = list.concat(list.filter((s) => s.tex && !s.notexcopy).map((s) => Object.assign({}, s, {input: s.tex})));
// A definition stands for another word of the list ("divide" for "-:"): it is that word's character.
const byInput = new Map(all.filter((s) => s.ttype in kinds).map((s) => [s.input, s]));
const seen = new Set();
for (const listed of all) {
  if (seen.has(listed.input)) continue;
  seen.add(listed.input);
  const defined = listed.ttype === DEFINITION ? byInput.get(listed.output) : undefined;
  const s = defined ? Object.assign({}, defined, {input: listed.input}) : listed;
  if (!(s.ttype in kinds) || typeof s.output !== 'string' || s.input === s.output) continue;
  if (/^[A-Za-z]+$/.test(s.output) && s.output.length > 1) continue;  // function names: the reader's own words
  console.log([s.input, s.tag, [...s.output].map(code).join(' '), kinds[s.ttype]].join('\t'));
}
// Words of ASCIIMathML's later symbol list that MathJax's copy lacks, as ASCIIMathML's unit tests read them, and
// the rest of that list's symbol words with their TeX names (dag and dagger, ddag and ddagger, mlt and ll) and
// definitions (notsupset for !sup): a word of the list is never read as a shorter one followed by letters.
const later = [
  ['dagger', 'mo', '\u2020'], ['ddag', 'mo', '\u2021'], ['hbar', 'mi', '\u210F'], ['langle', 'mo', '\u2329'],
  ['rangle', 'mo', '\u232A'], ['<<', 'mo', '\u2329'], ['>>', 'mo', '\u232A'], [':)', 'mo', '\u232A'],
  ['mlt', 'mo', '\u226A'], ['mgt', 'mo', '\u226B'], ['o-', 'mo', '\u2296'], ['ominus', 'mo', '\u2296'],
  ['rightleftharpoons', 'mo', '\u21CC'], ['!-=', 'mo', '\u2262'], ['notequiv', 'mo', '\u2262'],
  ['!sub', 'mo', '\u2284'], ['!sup', 'mo', '\u2285'], ['!sube', 'mo', '\u2288'], ['!supe', 'mo', '\u2289'],
  ['notsubset', 'mo', '\u2284'], ['dag', 'mo', '\u2020'], ['ddagger', 'mo', '\u2021'], ['ll', 'mo', '\u226A'],
  ['gg', 'mo', '\u226B'], ['notsupset', 'mo', '\u2285'], ['notsubseteq', 'mo', '\u2288'],
  ['notsupseteq', 'mo', '\u2289'], ['dArr', 'mo', '\u21D3'], ['Downarrow', 'mo', '\u21D3'],
];
for (const [input, tag, output] of later) {
  if (seen.has(input)) continue;
  seen.add(input);
  console.log([input, tag, [...output].map(code).join(' '), 'constant'].join('\t'));
}
