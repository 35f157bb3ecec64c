#!/usr/bin/python3
"""Turns the converter's notation tables (resources/convert/) into C++ rows (ml_tables_data.inc).

Usage: gen_ml_tables.py RESOURCE_DIR OUTPUT_FILE
Checks the shapes the converter relies on (row counts, text lengths, codes) and fails the build otherwise."""
import sys, os

# Longest text each column may hold (the tables' fixed-size text fields, less the terminating NUL).
SYMBOL_LIMITS = {'glyph': 31, 'entity': 19, 'latex': 31, 'asciimath': 19, 'speech': 29, 'mathematica': 32}


def fail(msg):
    sys.exit('gen_ml_tables: ' + msg)


def data_lines(path, fields):
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line and not line.startswith('#'):
                row = line.split('\t')
                if len(row) != fields:
                    fail('%s:%d has %d fields, expected %d' % (path, number, len(row), fields))
                yield row


def num(text):
    try:
        return int(text)
    except ValueError:
        fail('bad number %r' % text)


def hex_bytes(text, count):
    if len(text) != 2 * count or any(c not in '0123456789abcdefABCDEF' for c in text):
        fail('bad hex bytes %r, expected %d' % (text, count))
    return ', '.join('0x%s' % text[i:i + 2] for i in range(0, 2 * count, 2))


def cp(text):
    if text == '0':
        return 0
    if not text.startswith('U+'):
        fail('bad code point %r' % text)
    return int(text[2:], 16)


def cstr(text):
    if text.startswith('<sjis:'):
        raw = bytes(int(x, 16) for x in text[6:-1].split())
    else:
        text = {'<blank>': ' ', '<empty>': ''}.get(text, text)
        raw = text.encode('utf-8')
    out = '"'
    for b in raw:
        if b in (0x22, 0x5C):
            out += '\\' + chr(b)
        elif 0x20 <= b < 0x7F:
            out += chr(b)
        else:
            out += '\\%03o' % b
    return out + '"'


def one_of(text, allowed):
    if text not in allowed:
        fail('%r is not one of %s' % (text, ', '.join(allowed)))
    return text


def limit(text, n, what):
    if len(text) > n:
        fail('%s %r longer than %d' % (what, text, n))
    return text


def symbol_rows(path, count, fields):
    rows = []
    for f in data_lines(path, fields):
        if fields == 13:
            id_, glyph, u, pref, use, ent, latex, mask, mtef, am, sp, mma = f[:12]
            for name, val in (('glyph', glyph), ('entity', ent), ('latex', latex), ('asciimath', am),
                              ('speech', sp), ('mathematica', mma)):
                limit(val, SYMBOL_LIMITS[name], name)
            mt = hex_bytes(mtef, 5)
        else:
            if fields == 4:  # entity-use table: keyed by Unicode
                u, pref, use, ent = f
                id_ = '-1'
            else:
                id_, u, pref, use, ent = f[:5]
            glyph, latex, mask, am, sp, mma = '?', '?', '0', '?', '?', '?'
            mt = '0xFF, 0xFF, 0xFF, 0xFF, 0x00'
            limit(ent, 19, 'entity')
        rows.append('{%s, %s, 0x%X, %s, %s, %s, %s, %s, {%s}, %s, %s, %s}' % (
            num(id_), cstr(glyph), cp(u), num(pref), num(use), cstr(ent), cstr(latex), num(mask), mt,
            cstr(am), cstr(sp), cstr(mma)))
    if len(rows) != count:
        fail('%s has %d rows, expected %d' % (path, len(rows), count))
    return rows


# Rows of each small table; a table's header line names its columns.
SMALL_TABLE_ROWS = {'integral': 8, 'bigop': 19, 'decoration': 72, 'space_char': 6, 'space': 30, 'space_size': 12,
                    'function_word': 20, 'character_word': 29, 'special_char': 7, 'operator': 3,
                    'latex_function_name': 38, 'latex_textmode': 7, 'symbol_latex_written': 12, 'version': 28,
                    'locale_font': 4}


def small_tables(path):
    tables, fields, cur = {}, {}, None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            if line.startswith('@'):
                header = line[1:].split('\t')
                cur = header[0]
                if cur in tables:
                    fail('%s:%d repeats table %s' % (path, number, cur))
                tables[cur], fields[cur] = [], len(header) - 1
            elif cur is None:
                fail('%s:%d has a row before the first table' % (path, number))
            else:
                row = line.split('\t')
                if len(row) != fields[cur]:
                    fail('%s:%d has %d fields, table %s has %d' % (path, number, len(row), cur, fields[cur]))
                tables[cur].append(row)
    if set(tables) != set(SMALL_TABLE_ROWS):
        fail('%s holds tables %s, expected %s' % (path, sorted(tables), sorted(SMALL_TABLE_ROWS)))
    for name, rows in tables.items():
        if len(rows) != SMALL_TABLE_ROWS[name]:
            fail('table %s has %d rows, expected %d' % (name, len(rows), SMALL_TABLE_ROWS[name]))
    return tables


def main():
    res, out_path = sys.argv[1], sys.argv[2]
    d = os.path.join(res, 'convert')
    out = ['// Generated by resources/convert/gen_ml_tables.py from resources/convert/. Do not edit.', '']

    def emit(type_, name, rows):
        out.append('static constexpr %s %s[] = {' % (type_, name))
        out.extend('    %s,' % r for r in rows)
        out.append('};')
        out.append('')

    emit('CMlSymbolRow', 'k_symbol_rows', symbol_rows(os.path.join(d, 'ml_symbol_table.tsv'), 741, 13))
    emit('CMlSymbolRow', 'k_variable_rows', symbol_rows(os.path.join(d, 'ml_variable_table.tsv'), 79, 6))
    emit('CMlSymbolRow', 'k_embell_rows', symbol_rows(os.path.join(d, 'ml_embell_table.tsv'), 25, 6))
    emit('CMlSymbolRow', 'k_entity_use_rows', symbol_rows(os.path.join(d, 'ml_entity_use_table.tsv'), 12, 4))

    spoken = []
    for id_, name in data_lines(os.path.join(d, 'ml_symbol_speech_read.tsv'), 2):
        spoken.append('{%d, %s}' % (num(id_), cstr(limit(name, SYMBOL_LIMITS['speech'], 'speech'))))
    emit('CMlSymbolSpeechRow', 'k_symbol_speech_read_rows', spoken)

    words = []
    for word, tag, codes, kind in data_lines(os.path.join(d, 'ml_asciimath_symbol_table.tsv'), 4):
        one_of(tag, ('mi', 'mo', 'mn'))
        text = ''.join(chr(cp(c)) for c in codes.split(' '))
        words.append('{%s, %s, %s}' % (cstr(word), cstr(text), 'true' if one_of(kind, ('constant', 'underover')) == 'underover' else 'false'))
    emit('CMlAsciiMathWordRow', 'k_asciimath_word_rows', words)

    chars = []
    for f in data_lines(os.path.join(d, 'ml_character_table.tsv'), 10):
        u, use, ent, latex, mask, v16, wb, mb, text = f[:9]
        limit(ent, 19, 'entity'); limit(latex, 31, 'latex'); limit(text, 19, 'text')
        chars.append('{0x%X, %d, %s, %s, %d, %d, %s, %s, %s}' % (cp(u), num(use), cstr(ent), cstr(latex),
                                                                num(mask), num(v16), hex_bytes(wb, 1),
                                                                hex_bytes(mb, 1), cstr(text)))
    if len(chars) != 148:
        fail('character table has %d rows' % len(chars))
    emit('CMlCharacterRow', 'k_character_rows', chars)

    letters = {}
    for tab, letter, u, pua, ent, use in data_lines(os.path.join(d, 'ml_letter_tables.tsv'), 6):
        letters.setdefault(tab, []).append('{0x%X, 0x%X, %s, %d}' % (cp(u), cp(pua), cstr(ent), num(use)))
    if set(letters) != {'doublestruck', 'script', 'fraktur'}:
        fail('unknown letter table in %s' % sorted(letters))
    for tab in ('doublestruck', 'script', 'fraktur'):
        if len(letters.get(tab, [])) != 26:
            fail('letter table %s needs 26 rows' % tab)
        emit('CMlLetterRow', 'k_%s_rows' % tab, letters[tab])

    t = small_tables(os.path.join(d, 'ml_small_tables.txt'))
    emit('CMlIntegralRow', 'k_integral_rows', ['{%d, %d, %d, 0x%X, {%d, %d}, %s, %s, %s}' % (
        num(r[0]), num(r[1]), num(r[2]), cp(r[3]), num(r[4]), num(r[5]), cstr(r[6]), cstr(r[7]), cstr(r[8])) for r in t['integral']])
    emit('CMlBigopRow', 'k_bigop_rows', ['{%d, 0x%X, {%d, %d}, %s, %s}' % (
        num(r[0]), cp(r[1]), num(r[2]), num(r[3]), cstr(r[4]), cstr(r[5])) for r in t['bigop']])
    families = ['under', 'over', 'wide', 'arrow', 'over_arrow', 'long_arrow', 'embell', 'prime',
                'reversed_prime', 'over_brace', 'under_brace']
    for fam in families:
        rows = [r for r in t['decoration'] if r[0] == fam]
        if not rows:
            fail('decoration family %s is empty' % fam)
        emit('CMlDecorationRow', 'k_decoration_%s_rows' % fam,
             ['{%d, 0x%X, {%d, %d}}' % (num(r[1]), cp(r[2]), num(r[3]), num(r[4])) for r in rows])
    if {r[0] for r in t['decoration']} - set(families):
        fail('unknown decoration family')
    emit('CMlSpaceCharRow', 'k_space_char_rows',
         ['{0x%X, {%d, %d}, %d}' % (cp(r[0]), num(r[1]), num(r[2]), num(r[3])) for r in t['space_char']])
    for n, r in enumerate(t['space']):
        if num(r[0]) != n:
            fail('space codes must equal their row')
    emit('CMlSpaceRow', 'k_space_rows', ['{%d, %s, %s, %s, %d, {%d, %d}}' % (
        num(r[0]), cstr(limit(r[1], 19, 'width')), cstr(r[2]), cstr(r[3]), num(r[4]), num(r[5]), num(r[6])) for r in t['space']])
    emit('CMlSpaceSizeRow', 'k_space_size_rows', ['{%d, %s, CMlSpaceUnit::%s, {%d, %d}}' % (
        num(r[0]), repr(float(r[1])), one_of(r[2], ('em', 'pt')), num(r[3]), num(r[4])) for r in t['space_size']])
    emit('CMlWordRow', 'k_function_word_rows',
         ['{%s, %s}' % (cstr(limit(r[0], 9, 'key')), cstr(limit(r[1], 29, 'word'))) for r in t['function_word']])
    emit('CMlWordRow', 'k_character_word_rows',
         ['{%s, %s}' % (cstr(chr(cp(r[0]))), cstr(limit(r[1], 29, 'word'))) for r in t['character_word']])
    emit('CMlSpecialCharRow', 'k_special_char_rows',
         ['{0x%X, %s}' % (cp(r[0]), cstr(r[1])) for r in t['special_char']])
    emit('CMlOperatorRow', 'k_operator_rows', ["{%d, '%s'}" % (num(r[0]), one_of(r[1], ('=', '+', '-'))) for r in t['operator']])
    emit('const char*', 'k_latex_function_names', [cstr(r[0]) for r in t['latex_function_name']])
    emit('const char*', 'k_latex_textmode_commands', [cstr(r[0]) for r in t['latex_textmode']])
    emit('CMlSymbolLatexRow', 'k_symbol_latex_written_rows',
         ['{%d, %s}' % (num(r[0]), cstr(limit(r[1], 31, 'latex'))) for r in t['symbol_latex_written']])
    for name in ('version', 'locale_font'):
        for r in t[name]:
            one_of(r[0], ('0', '1'))
    for p in ('0', '1'):
        emit('CMlVersionRow', 'k_version_rows_%s' % p, ['{%d, %d, %s}' % (num(r[1]), num(r[2]), cstr(limit(r[3], 19, 'version')))
                                                        for r in t['version'] if r[0] == p])
        emit('CMlLocaleFontRow', 'k_locale_font_rows_%s' % p,
             ['{%s, %s}' % (cstr(r[1]), cstr(r[2])) for r in t['locale_font'] if r[0] == p])
    text = '\n'.join(out) + '\n'
    try:
        with open(out_path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(out_path, 'w', encoding='utf-8') as f:
        f.write(text)


main()
