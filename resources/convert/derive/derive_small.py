import os; exec(open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'load.py')).read())
OUT=os.path.join(os.path.dirname(os.path.abspath(__file__)),os.pardir)+os.sep
T2=dict(E3); 
def ent_cp(name,prefer2=True):
    if prefer2 and name in E2: return E2[name],'w3c-mathml2'
    if name in E3: return E3[name],'w3c-mathml3'
    return None,'none'
# stretchy-symbol table
var="0 ?, 1 int, 2 conint, 3 lpar, 4 rpar, 5 lsqb, 6 rbrack, 7 lcub, 8 rbrace, 9 lang, 10 rang, 11 lfloor, 12 rfloor, 13 lceil, 14 rceil, 15 OverBrace, 16 UnderBrace, 17 tbrk, 18 bbrk, 19 OverParenthesis, 20 UnderParenthesis, 21 ?, 22 VerticalLine, 23 boxh, 24 Vert, 25 equals, 26 uarr, 27 darr, 28 varr, 29 larr, 30 rarr, 31 harr, 32 divide, 33 lobrk, 34 robrk, 33 lobrk, 34 robrk, 9 lobrk, 10 robrk, 35 ?, 36 setmn, 37 Cross, 38 ?, 39 lbbrk, 40 rbbrk, 41 tilde, 42 Hat, 43 cwconint, 44 awconint, 45 rlarr, 46 rlarr, 47 rlarr, 48 rlhar, 49 rlhar, 50 rlhar, 51 lharu, 52 lhard, 53 rharu, 54 rhard, 55 angle, 56 angle, 57 VERT, 58 ?, 59 ?, 60 ?, 61 ?, 62 ?, 63 ulcorner, 64 urcorner, 65 llcorner, 66 lrcorner, 67 ?, 68 ?"
vrows=[x.split() for x in var.split(', ')]
assert len(vrows)==73
# The names of 9 and 10 in their second rows are those of the characters they write: lobrk and robrk are 33 and 34.
SECOND={(33,1):(0x27E6,'lobrk','given'),(34,1):(0x27E7,'robrk','given'),(9,1):(0x27E8,'lang','given-character'),(10,1):(0x27E9,'rang','given-character')}
seen={}
def common_hdr(name,n,extra):
    return ('# %s: %d rows in table order. Columns: code, unicode, preferred, entity_use, entity, source.\n'%(name,n)+
     '# Codes and entity names are the product\'s own; "?" = the code has no character (unicode 0).\n'+extra+
     '# unicode source: w3c-mathml2 / w3c-mathml3 = the character of that entity name in the W3C MathML 2 (2003) or\n'+
     '# MathML 3 entity sets (w3c-sgml-lib), MathML 2 first; given = stated with the table. entity_use: 1 for a named row, 2 for "?".\n')
VAR_HDR='''# cml_variable_table: %d rows in table order. Columns: code, unicode, preferred, entity_use, entity, source.
# Codes and entity names are the product's own; "?" = the code has no character (unicode 0).
# The written entity of a code is that of its last row (cml_variable_entity), and a character reads back as the
# code of its first row (cml_variable_by_unicode); every entity name means its row's character in the bundled set
# (resources/MATHML.DTD, the MathML 3 / HTML names).
# Codes 33, 34, 9, 10 have second rows with U+27E6, U+27E7, U+27E8, U+27E9 (given); the entity names of 9 and 10
# there are lang and rang, the names of those characters (lobrk and robrk are 33 and 34).
# Rows of codes 45-50, 55, 56 are not preferred (given).
# unicode source: w3c-mathml2 / w3c-mathml3 = the character of that entity name in the W3C MathML 2 (2003) or
# MathML 3 entity sets (w3c-sgml-lib), where both agree or only MathML 3 defines it; given = stated with the table;
# older-character = the character MathML 2 gave the code's name, kept in a first row so that older documents still
# read back as the code; such a row is never written (the code's last row is), and its entity is the numeric form;
# numeric = a name no entity set defines (VERT), written as a numeric reference. entity_use: 1 for a named row,
# 2 otherwise.
'''
vout=[]
codes_with_second={c for c,k in SECOND}
for c,e in vrows:
    c=int(c); k=seen.get(c,0); seen[c]=k+1
    pref=0 if c in (45,46,47,48,49,50,55,56) else 1
    if (c,k) in SECOND:
        u,e,src=SECOND[(c,k)]; vout.append((c,u,pref,1,e,src))
    elif e=='?': vout.append((c,0,pref,2,e,'none'))
    elif e=='VERT': vout.append((c,0x7C,pref,2,'#x7c','numeric'))
    elif e in E2 and e in E3 and E2[e]!=E3[e]:
        # MathML 3 gave the name another character: the older one still reads back as the code.
        vout.append((c,E2[e],pref,2,'#x%x'%E2[e],'older-character'))
        if c not in codes_with_second: vout.append((c,E3[e],pref,1,e,'w3c-mathml3'))
    else:
        u,src=ent_cp(e); vout.append((c,u,pref,1,e,src))
with open(OUT+'ml_variable_table.tsv','w') as f:
    f.write(VAR_HDR%len(vout))
    for c,u,pref,use,e,src in vout:
        f.write('%d\t%s\t%d\t%d\t%s\t%s\n'%(c,('U+%04X'%u) if u else '0',pref,use,e,src))
emb="0 ?, 1 ?, 2 macr, 3 rarr, 4 tilde, 5 prime, 6 Prime, 7 tprime, 8 dot, 9 die, 10 tdot, 11 check, 12 Hat, 13 breve, 14 acute, 15 ?, 16 bprime, 17 ?, 18 ?, 19 dblac, 20 deg, 21 deg, 22 ?, 23 ?, 24 ?"
with open(OUT+'ml_embell_table.tsv','w') as f:
    f.write(common_hdr('cml_embell_table',25,''))
    for c,e in (x.split() for x in emb.split(', ')):
        u,src=(0,'none') if e=='?' else ent_cp(e)
        f.write('%s\t%s\t1\t%d\t%s\t%s\n'%(c,('U+%04X'%u) if u else '0',1 if e!='?' else 2,e,src))
eu="U+222B int 1, U+222C Int 2, U+222D iiint 2, U+222E oint 2, U+222F Conint 2, U+2230 Cconint 2, U+2232 cwconint 2, U+2233 awconint 2, U+2192 rarr 1, U+2190 larr 1, U+21C0 rharu 1, U+21BD lhard 1"
with open(OUT+'ml_entity_use_table.tsv','w') as f:
    f.write('# cml_entity_use_table: 12 rows, all values the product\'s own. Columns: unicode, preferred, entity_use, entity.\n')
    for u,e,use in (x.split() for x in eu.split(', ')):
        f.write('%s\t1\t%s\t%s\n'%(u,use,e))
# character table
ch="U+20AC euro, U+201A sbquo, U+0192 fnof, U+201E bdquo, U+2026 hellip, U+2020 dagger, U+2021 Dagger, U+02C6 circ, U+2030 permil, U+0160 Scaron, U+2039 lsaquo, U+0152 OElig, U+017D Zcaron, U+2018 lsquo, U+2019 rsquo, U+201C ldquo, U+201D rdquo, U+2022 bull, U+2013 ndash, U+2014 mdash, U+02DC tilde, U+2122 trade, U+0161 scaron, U+203A rsaquo, U+0153 oelig, U+017E zcaron, U+0178 Yuml, U+00A0 nbsp, U+00A1 iexcl, U+00A2 cent, U+00A3 pound, U+00A4 curren, U+00A5 yen, U+00A6 brvbar, U+00A7 sect, U+00A8 uml, U+00A9 copy, U+00AA ordf, U+00AB laquo, U+00AC not, U+00AD shy, U+00AE reg, U+00AF macr, U+00B0 deg, U+00B1 plusmn, U+00B2 sup2, U+00B3 sup3, U+00B4 acute, U+00B5 micro, U+00B6 para, U+00B7 middot, U+00B8 cedil, U+00B9 sup1, U+00BA ordm, U+00BB raquo, U+00BC frac14, U+00BD frac12, U+00BE frac34, U+00BF iquest, U+00C0 Agrave, U+00C1 Aacute, U+00C2 Acirc, U+00C3 Atilde, U+00C4 Auml, U+00C5 Aring, U+00C6 AElig, U+00C7 Ccedil, U+00C8 Egrave, U+00C9 Eacute, U+00CA Ecirc, U+00CB Euml, U+00CC Igrave, U+00CD Iacute, U+00CE Icirc, U+00CF Iuml, U+00D0 ETH, U+00D1 Ntilde, U+00D2 Ograve, U+00D3 Oacute, U+00D4 Ocirc, U+00D5 Otilde, U+00D6 Ouml, U+00D7 times, U+00D8 Oslash, U+00D9 Ugrave, U+00DA Uacute, U+00DB Ucirc, U+00DC Uuml, U+00DD Yacute, U+00DE THORN, U+00DF szlig, U+00E0 agrave, U+00E1 aacute, U+00E2 acirc, U+00E3 atilde, U+00E4 auml, U+00E5 aring, U+00E6 aelig, U+00E7 ccedil, U+00E8 egrave, U+00E9 eacute, U+00EA ecirc, U+00EB euml, U+00EC igrave, U+00ED iacute, U+00EE icirc, U+00EF iuml, U+00F0 eth, U+00F1 ntilde, U+00F2 ograve, U+00F3 oacute, U+00F4 ocirc, U+00F5 otilde, U+00F6 ouml, U+00F7 divide, U+00F8 oslash, U+00F9 ugrave, U+00FA uacute, U+00FB ucirc, U+00FC uuml, U+00FD yacute, U+00FE thorn, U+00FF yuml, U+2260 ne, U+221E infin, U+2264 le, U+2265 ge, U+2202 part, U+2211 sum, U+220F prod, U+03C0 pi, U+222B int, U+03A9 Omega, U+221A radic, U+2248 asymp, U+2206 #x2206, U+25CA lozenge, U+2044 frasl, U+FB01 filig, U+FB02 fllig, U+F8FF #xF8FF, U+0131 imath, U+02D8 breve, U+02D9 dot, U+02DA ring, U+02DD dblac, U+02DB ogon, U+02C7 caron"
crows=[x.split() for x in ch.split(', ')]
assert len(crows)==148
DFU={}
for enc,mask in (('ot1',0),('oms',0),('oml',0),('t1',2048),('ts1',1024)):
    p=T+'/tex/latex/base/%senc.dfu'%enc
    if not os.path.exists(p): continue
    for m in re.finditer(r'\\DeclareUnicodeCharacter\{([0-9A-F]+)\}\{(.*)\}\s*$',open(p,encoding='latin-1').read(),re.M):
        # \@tabacckludge is LaTeX's internal spelling of an accent command that also works in tabbing.
        DFU.setdefault(int(m.group(1),16),(m.group(2).replace('\\@tabacckludge','\\'),mask,enc+'enc.dfu'))
import json
sym=json.load(open('/tmp/ml_symbol_rows.json'))
MATH={}
for r in sym:
    # An accent's command needs a base, so it is no spelling of the bare character.
    if r['u'] and r['latex']!='?' and r['pref'] and r['src']['u']!='accent':
        MATH.setdefault(r['u'],(r['latex'],r['mask'],'symbol-table'))
GIVENC={0x20AC:('\\text{\\texteuro}',1024),0x201A:('\\quotesinglbase',2048),0x0192:('\\textit{f}',0)}
PLAIN={0x2026:'ldots',0xB1:'+-',0x221E:'oo',0x2260:'\\[NotEqual]'}
with open(OUT+'ml_character_table.tsv','w') as f:
    f.write('''# cml_character_table: 148 rows in table order. Columns: unicode, entity_use, entity, latex, latex_mask, value16,
#   cp1252 byte, mac roman byte (hex, 00 = none), plain text, source.
# Unicode values and entity names, the LaTeX text of U+20AC, U+201A, U+0192 and the plain texts of U+2026, U+00B1,
# U+221E, U+2260 are the product's own. Filled fields (source column):
#   bytes: cp1252 / mac-roman = Unicode's vendor mapping tables as carried by Python's codecs (cp1252, mac_roman).
#   latex: the text command of LaTeX's own UTF-8 input definitions (ot1enc/omsenc.dfu mask 0, t1enc.dfu 2048 "fontenc",
#     ts1enc.dfu 1024 "textcomp"; \\@tabacckludge written as the plain accent); for mathematical characters the symbol table's command; "?" when neither has one.
#   entity_use: 1 for an entity name, 2 for the "#x" form. value16: 0 (not read). plain: "?" unless given.
''')
    for u,e in crows:
        cp=int(u[2:],16)
        if cp in GIVENC: lt,mask=GIVENC[cp]; ls='given'
        elif cp in DFU: lt,mask,ls=DFU[cp]
        elif cp in MATH: lt,mask,ls=MATH[cp]
        else: lt,mask,ls='?',0,'none'
        def b(codec):
            try: x=chr(cp).encode(codec); return x[0] if len(x)==1 else 0
            except Exception: return 0
        f.write('\t'.join([u,'2' if e.startswith('#x') else '1',e,lt,str(mask),'0','%02X'%b('cp1252'),'%02X'%b('mac_roman'),PLAIN.get(cp,'?'),'l:%s,b:codecs,p:%s'%(ls,'given' if cp in PLAIN else 'none')])+'\n')
# letter tables
UN={}
for l in open('/usr/share/unicode/UnicodeData.txt'):
    x=l.split(';'); UN[x[1]]=int(x[0],16)
with open(OUT+'ml_letter_tables.tsv','w') as f:
    f.write('''# cml_doublestruck_table, cml_script_table, cml_fraktur_table: 26 rows each (capital A to Z).
# Columns: table, letter, unicode, private-use code, entity, entity_use.
# Built by the product's rule: letterlike letters keep their letterlike code in both columns; the others take the
# MATHEMATICAL <STYLE> CAPITAL <X> character (UnicodeData.txt) and consecutive private-use codes from U+EF8C,
# U+EF35, U+EF5D; entity = letter + "opf"/"scr"/"fr", use 1.
''')
    for tab,style,ll,pua0,suf in (('doublestruck','DOUBLE-STRUCK','CHNPQRZ',0xEF8C,'opf'),('script','SCRIPT','BEFHILMR',0xEF35,'scr'),('fraktur','FRAKTUR','CHIRZ',0xEF5D,'fr')):
        p=pua0
        for c in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ':
            if c in ll:
                u=E3.get(c+suf) or 0; pu=u
                assert u and u<0x10000, (c,suf)
            else:
                u=UN['MATHEMATICAL %s CAPITAL %s'%(style,c)]; pu=p; p+=1
            f.write('%s\t%s\tU+%04X\tU+%04X\t%s%s\t1\n'%(tab,c,u,pu,c,suf))
# core name map
core=[l.rstrip('\n') for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'catalogue_names.txt')) if not l.startswith('#')]
print('core names',len(core))
with open(OUT+'ml_symbol_core_names.tsv','w') as f:
    f.write('# The editor\'s built-in symbol catalogue (716 entries, TeX names in index order), as a check list:\n# symbol id of the converter table -> the catalogue index with the same TeX name (-1 none).\n# Columns: id, glyph, catalogue index.\n')
    done=set()
    for r in sym:
        if r['id'] in done: continue
        done.add(r['id'])
        names=[r['glyph']]
        ci=next((k for k,n in enumerate(core) if n.lstrip('\\')==r['glyph']),-1)
        f.write('%d\t%s\t%d\n'%(r['id'],r['glyph'],ci))
