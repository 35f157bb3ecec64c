import os; exec(open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'load.py')).read())
import codecs
OUT=os.path.join(os.path.dirname(os.path.abspath(__file__)),os.pardir)+os.sep
os.makedirs(OUT,exist_ok=True)
rows=[[g if g!='allsetminus' else 'smallsetminus',int(i)] for g,i in rows]
def pkgnames(files):
    s=set()
    for f in files:
        txt=open(f,encoding='latin-1').read()
        for m in re.finditer(r'\\(?:DeclareMath(?:Symbol|Delimiter|Accent|Radical)|re@DeclareMath\w+|newcommand|renewcommand|DeclareRobustCommand|def|let|providecommand|gdef|edef)\*?\s*\{?\\([A-Za-z]+)',txt):
            s.add(m.group(1))
    return s
core=pkgnames([T+'/tex/latex/base/fontmath.ltx']) | (pkgnames([T+'/tex/latex/base/latex.ltx']) & (set(UM)|set(MJ)|{'ldots','cdots','vdots','ddots','dag','ddag','S','P','pounds'}))
PK=[(0,'fontmath',core),
    (1,'amssymb',pkgnames([T+'/tex/latex/amsfonts/amssymb.sty',T+'/tex/latex/amsfonts/amsfonts.sty',T+'/tex/latex/amsmath/amsmath.sty'])),
    (4,'latexsym',pkgnames([T+'/tex/latex/base/latexsym.sty'])),
    (64,'wasysym',pkgnames([T+'/tex/latex/wasysym/wasysym.sty'])),
    (16,'txfonts',pkgnames([T+'/tex/latex/txfonts/txfonts.sty'])),
    (32,'pxfonts',pkgnames([T+'/tex/latex/pxfonts/pxfonts.sty']))]
# Commands that build a construct from arguments rather than print a symbol.
NOT_SYMBOLS={'root'}
def latex_of(name):
    if name in NOT_SYMBOLS: return None
    for mask,src,s in PK:
        if name in s: return '\\'+name,mask,src
    return None
UN={n:int(c,16) for c,n in ((l.split(';')[0],l.split(';')[1]) for l in open('/usr/share/unicode/UnicodeData.txt'))}
MAN={l.split('\t')[0]:UN[l.rstrip('\n').split('\t')[1]] for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'manual.tsv'))}
# Decided meanings (meaning.tsv): glyph -> (code point or 0, source tag); they come before every general source.
MEANING={}
for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'meaning.tsv')):
    if l.startswith('#') or not l.strip(): continue
    g,v,tag=l.rstrip('\n').split('\t')[:3]
    cp=0 if v=='0' else int(v[2:],16)
    assert cp==0 or cp in UCDname, (g,v)
    assert (cp==0)==(tag=='none'), (g,v,tag)
    MEANING[g]=(cp,tag)
VARIANT_TAGS={'base-symbol','base-glyph'}
GREEK=set('alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau upsilon phi chi psi omega'.split())
def unicode_of(g):
    if g in MAN: return MAN[g],'ucd-name'
    if g.endswith('_L') : return None
    for key,d,src in ((('up'+g) if g.lower().removeprefix('var') in GREEK else '',UM,'unicode-math'),(g,UM,'unicode-math'),(g,MJ,'mathjax-tex'),(g,E3,'w3c-mathml3')):
        if key in d: return d[key],src
    if g in AGL and not (0xE000<=AGL[g]<=0xF8FF): return AGL[g],'agl'
    return None
# given values (id -> dict by row occurrence)
GIVEN_OP={187:0x3D,378:0x2B,291:0x2212}
# first pass unicode
out=[]; seen_first={}
for n,(g,i) in enumerate(rows):
    r=dict(id=i,glyph=g,src={})
    u=None
    base_name=g[:-2] if g.endswith('_L') else None
    if i in GIVEN_OP: u=(GIVEN_OP[i],'operator-table' if i!=291 else 'ucd-name')
    elif g in MEANING: u=MEANING[g] if MEANING[g][0] else None
    elif base_name in MEANING: u=(MEANING[base_name][0],'base-glyph') if MEANING[base_name][0] else None
    else:
        u=unicode_of(g)
        if u is None and base_name:
            base=unicode_of(base_name)
            if base: u=(base[0],'base-glyph')
    if u is None: r['u']=0; r['src']['u']='none'
    else: r['u']=u[0]; r['src']['u']=u[1]
    out.append(r)
OWN={g for g,i in rows if latex_of(g)}
def is_variant(r):
    """A variant (base-symbol, or the large form of one) names the base symbol's character and nothing else."""
    if r['src']['u']=='base-symbol': return True
    return r['src']['u']=='base-glyph' and MEANING.get(r['glyph'][:-2],(0,''))[1]=='base-symbol'
# entity
def entity_for(cp,g,accent=False):
    if cp==0: return '?',2,'none'
    names=[n for n,c,f in E3order if c==cp]
    if accent: names=[n for n,c,f in E3order if c==cp and f=='isodia.ent']+names  # the diacritic's own name
    if g in names: nm=g
    elif names: nm=names[0]
    else: return '#x%x'%cp,2,'numeric'
    return nm,(2 if cp<0x80 else 1),'w3c-mathml3'
for r in out:
    accent=r['src']['u']=='accent'
    variant=is_variant(r)
    r['entity'],r['euse'],r['src']['e']=entity_for(r['u'],r['glyph'],accent)
    l=latex_of(r['glyph'])
    # An alias names the character, so it is taken only for a row that stands for the character itself, and
    # only when no row has the command as its own (a reader looking the command up must find that row).
    alias_ok=not variant and not accent
    if l is None and r['u'] and not r['glyph'].endswith('_L') and alias_ok:
        for alias in UMbycp.get(r['u'],[]):
            l=latex_of(alias)
            if l and r['glyph'] in MEANING and alias in OWN: l=None
            if l: break
    if l: r['latex'],r['mask'],r['src']['l']=l
    else: r['latex'],r['mask'],r['src']['l']='?',0,'none'
    cp=r['u']
    if cp in SYM and not variant:
        name=UCDname.get(cp,'')
        tf=4 if 'GREEK SMALL' in name or ('GREEK' in name and 'SYMBOL' in name) else 5 if 'GREEK CAPITAL' in name else 6
        r['mtef']=[tf,SYM[cp],tf,cp&0xFF,cp>>8]; r['src']['m']='adobe-symbol'
    else: r['mtef']=[0xFF,0xFF,0xFF,0xFF,0x00]; r['src']['m']='none'
    am=[a for a in AM if cp and a[1]==chr(cp) and not variant and not accent]  # AsciiMath's accent words need a base
    pick=None
    for a in am:
        if a[2]==r['glyph']: pick=a; break
    if pick is None:
        al=[a for a in am if a[0].isalpha()]
        pick=(al or am or [None])[0]
    r['ascii']=pick[0] if pick else '?'; r['src']['a']='mathjax-asciimath' if pick else 'none'
    nm=UCDname.get(cp,'') if cp and not variant else ''
    sp='?'
    m=re.match(r'GREEK (SMALL|CAPITAL) LETTER (\w+)$',nm)
    if m: sp=('capital ' if m.group(1)=='CAPITAL' else '')+m.group(2).lower()
    elif nm: sp=nm.lower()
    sp=sp.replace('lamda','lambda')  # Unicode spells the letter without b
    if len(sp)>29: sp='?'
    # The Unicode name is read, never written: the spoken column holds the product's names (derive/speech.tsv).
    r['speech_read']=sp; r['speech']='?'; r['src']['s']='none'
    r['mma']='?'; r['src']['x']='none'
# given telling rows
def setg(idx,**kw):
    r=out[idx]
    for k,v in kw.items():
        r[k]=v; r['src'][{'u':'u','entity':'e','euse':'e','latex':'l','mask':'l','ascii':'a','speech':'s','mma':'x'}[k]]='given'
def idx_of(i,occ=0):
    return [n for n,r in enumerate(out) if r['id']==i][occ]
# capital Greek letters with Latin look-alikes: first row quoted Latin letter, second the Greek name
LAT={'Alpha':'A','Beta':'B','Chi':'X','Epsilon':'E','Eta':'H','Iota':'I','Kappa':'K','Mu':'M','Nu':'N','Rho':'P','Tau':'T','Zeta':'Z'}
for n,r in enumerate(out):
    if r['glyph'] in LAT:
        first = n==idx_of(r['id'],0)
        setg(n,entity=r['glyph'],euse=1,latex='\\'+r['glyph'],mask=0,ascii=('"%s"'%LAT[r['glyph']]) if first else r['glyph'],speech='capital '+r['glyph'].lower(),mma='capital '+r['glyph'].lower())
for n,r in enumerate(out):
    if r['glyph'] in LAT and r['glyph']!='Alpha':
        for k in r['src']:
            if r['src'][k]=='given' and k!='u': r['src'][k]='given-pattern'
setg(idx_of(57),entity='alpha',latex='\\alpha',mask=0,ascii='alpha',speech='alpha',mma='alpha')
setg(idx_of(227),entity='infin',latex='\\infty',mask=0,ascii='oo',speech='infinite',mma='\\[Infinity]')
for k,lt in ((0,'\\leq'),(1,'\\le')): setg(idx_of(257,k),latex=lt,mask=0,ascii='le',speech='less than or equal to',mma='\\[LessEqual]')
setg(idx_of(401,0),latex='\\rightarrow',mask=0,speech='right arrow',ascii='rarr',mma='\\[RightArrow]')
setg(idx_of(401,1),latex='\\to',mask=0,speech='to',ascii='rarr',mma='\\[RightArrow]')
setg(idx_of(373),entity='part',latex='\\partial',ascii='del',speech='partial',mma='\\[PartialD]')
setg(idx_of(378),euse=2,latex='?',mask=0,ascii='+',speech='plus',mma='+')
setg(idx_of(464),entity='times',latex='\\times',ascii='xx',mma='\\[Times]')
for k in (0,1): setg(idx_of(304,k),ascii='!=',speech='not equals',mma='!=')
setg(idx_of(3),mask=129,ascii='?',speech='?',mma='\\[HumpDownHump]')
# The product's spoken names: a glyph named twice names its rows in turn, one named once every row of it.
SPOKEN=collections.defaultdict(list)
for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'speech.tsv'),encoding='utf-8'):
    if l.strip() and not l.startswith('#'): g,n=l.rstrip('\n').split('\t'); SPOKEN[g].append(n)
seen_spoken=collections.Counter()
for n,r in enumerate(out):
    names=SPOKEN.get(r['glyph'])
    if names: setg(n,speech=names[min(seen_spoken[r['glyph']],len(names)-1)]); seen_spoken[r['glyph']]+=1
    elif r['src']['s']=='given' or r['src']['s']=='given-pattern': setg(n,speech='?')
# The product's AsciiMath word for Cap was "cap", which AsciiMath reads as U+2229 (\cap): Cap keeps none.
setg(idx_of(4),mask=1,mma='intersection')
# by analogy with leq's two rows: geq's second row is \ge
n2=idx_of(198,1)
if out[n2]['latex']=='\\geq': out[n2]['latex']='\\ge'; out[n2]['src']['l']='fontmath(second-row)'
# AsciiMath words the MathJax table holds under another output: phi and varphi as its "fixphi" setting swaps
# them (phi U+03D5, varphi U+03C6, as in TeX), "..." whose output is three full stops; AsciiMath has no word
# for the Planck constant over two pi, and any character it does not know it reads as itself.
AM_GIVEN={0x03C6:('varphi','mathjax-asciimath'),0x03D5:('phi','mathjax-asciimath'),0x2026:('...','mathjax-asciimath'),0x210F:('\u210f','character')}
# Mathematica: the Wolfram Language named character of the row's character (derive/mathematica.tsv).
MMA={int(c,16):n for c,n in (l.rstrip('\n').split('\t') for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'mathematica.tsv')) if l.strip() and not l.startswith('#'))}
for r in out:
    if r['src']['u']=='base-symbol': continue
    if r['ascii']=='?' and r['u'] in AM_GIVEN: r['ascii'],r['src']['a']=AM_GIVEN[r['u']]
    if r['mma']=='?' and r['u'] in MMA: r['mma'],r['src']['x']=MMA[r['u']],'wolfram-named'
# preferred: the first row of each Unicode, unless another row is named below
PREFER={0x2190:248,0x2209:321,0x2323:426}
# A decided meaning does not take the reverse look-up from a row that already had the character, and a variant
# (base-symbol) wins it only when no other row has the character.
firstrow={}
for rank in (0,1,2):
    for n,r in enumerate(out):
        decided=r['glyph'] in MEANING
        rk=2 if r['src']['u'] in VARIANT_TAGS else 1 if decided else 0
        if r['u'] and rank==rk: firstrow.setdefault(r['u'],n)
# A row with a LaTeX command wins over rows without one, so that a character read from MathML keeps its command.
for cp,n in list(firstrow.items()):
    if out[n]['latex']=='?':
        withcmd=[m for m,r in enumerate(out) if r['u']==cp and r['latex']!='?']
        if withcmd: firstrow[cp]=withcmd[0]
for cp,i in PREFER.items(): firstrow[cp]=idx_of(i)
for n,r in enumerate(out): r['pref']=1 if r['u'] and firstrow[r['u']]==n else 0
hdr='''# cml_symbol_table: 741 rows in table order (sorted by glyph name as shipped).
# Columns (tab separated): id, glyph, unicode, preferred, entity_use, entity, latex, latex_mask,
#   mtef (v3 typeface, v3 char, v5 typeface, v5 char low, v5 char high; hex), asciimath, speech, mathematica, source.
# "?" = no value in that notation. Ids, glyph names and row order, and the values of the telling rows
# (id 0 Alpha, applied as a pattern to the other capital Greek look-alikes (given-pattern), 3, 4, 57, 187, 227, 257, 291, 304, 373, 378, 401, 464) are the product's own,
# except the AsciiMath word "cap" of 4 (Cap, U+22D2), which AsciiMath reads as U+2229 (\\cap): 4 has none.
# The "source" column says where each other field came from:
#   u = unicode, the character the symbol means (the built-in symbol table's "unicode" column, resources/fonts/symbols.tsv,
#       holds the same value for the same id; its "source" column is only the character whose glyph the fonts copy).
#       Rows named in derive/meaning.tsv take the value decided there: w3c-mathml2 = the MathML 2 entity sets' character
#       for the glyph's name, except where that name is an alias of another editor symbol (Diamond is \\diamond's
#       character, check the check mark) or a stand-in a later set replaced (jmath, w3c-mathml3); accent = an accent
#       used as a symbol takes the spacing character that the MathML 2 entity sets (isodia) and the embellishment table
#       use (acute U+00B4, bar U+00AF, breve U+02D8, check U+02C7, ddot U+00A8, dot U+02D9, grave U+0060, hat U+02C6,
#       tilde U+02DC, H U+02DD; a wide accent that of its narrow one), or the combining mark where Unicode has no
#       spacing form (the vector arrows U+20D7, U+20E1), with no LaTeX alias or AsciiMath word (those accent
#       forms need a base); base-symbol = a size, slash or drawing variant without a
#       character of its own takes the character of the symbol it varies and none of that character's other notations
#       (LaTeX alias, MTEF, AsciiMath, speech), so readers keep finding the base symbol; ucd-name, none as below.
#       Other rows: unicode-math = unicode-math-table.tex (TeX Live, \\name or \\upname); mathjax-tex = MathJax 2.7 TeX input
#       tables (jax.js, AMSsymbols.js, AMSmath.js); w3c-mathml3 = W3C MathML 3 entity sets (w3c-sgml-lib) by glyph name;
#       agl = Adobe Glyph List (glyphlist.txt, private-use values ignored); ucd-name = UnicodeData.txt character chosen by
#       name for the glyph's meaning; base-glyph = a large variant takes its base glyph's character; operator-table;
#       none = no Unicode character shows this glyph (Unicode 0).
#   e = entity: w3c-mathml3 = first name for the character in the ISO/MathML 3 entity sets (isonum, isopub, isotech,
#       isogrk3, isoams*, isobox, isodia, isolat*, isomfrk/opf/scr, mmlextra, mmlalias), the glyph name when it is one,
#       an isodia name first for accents;
#       use 1, or 2 for ASCII characters; numeric = no entity name, "#x" form with use 2.
#   l = latex: \\glyph when a package defines it (fontmath.ltx/latex.ltx core 0, amssymb/amsfonts/amsmath 1,
#       latexsym 4, wasysym 64, txfonts 16, pxfonts 32, first in that order), else a unicode-math alias of the same
#       character that such a package defines; none = "?" (also for \\root, which is no symbol).
#   m = mtef: adobe-symbol = the character's byte in the Adobe Symbol encoding (Unicode's mapping, as in perl Encode),
#       typeface 4 small Greek, 5 capital Greek, 6 symbol; version-5 character = the Unicode; none = FF FF FF FF 00.
#   a = asciimath: mathjax-asciimath = MathJax 2.7 AsciiMath input symbol with that output (the one whose TeX name is
#       the glyph, else the first alphabetic one, else the first).
#   s = speech: given = the product's spoken names (derive/speech.tsv, 145 names), none = "?" (the writer says "symbol
#       of" and the glyph name); the Unicode character names the column held before are read only, from
#       ml_symbol_speech_read.tsv.  x = mathematica: the product's given texts; wolfram-named = the Wolfram Language named character of
#       the row's character (derive/mathematica.tsv); "?" elsewhere. a = asciimath also: character = the character itself.
# preferred: the first row of each Unicode; a row decided in meaning.tsv only where no other row has the character,
#   a variant only where nothing else has it; and a row with a LaTeX command over rows without one (\\Diamond over
#   DiamondL, \\square over box), so that a character read from MathML keeps its command.
'''
with open(OUT+'ml_symbol_table.tsv','w') as f:
    f.write(hdr)
    for r in out:
        s=r['src']; src=','.join('%s:%s'%(k,s[k]) for k in 'uelmasx')
        f.write('\t'.join([str(r['id']),r['glyph'],('U+%04X'%r['u']) if r['u'] else '0',str(r['pref']),str(r['euse']),r['entity'],r['latex'],str(r['mask']),''.join('%02X'%b for b in r['mtef']),r['ascii'],r['speech'],r['mma'],src])+'\n')
# The Unicode names the spoken column held before, read as their symbols (not those the column now holds).
# A punctuation or function word (ml_small_tables.txt) reads as its character or name, never as a symbol.
spoken=set(r['speech'] for r in out)
for table in ('@character_word','@function_word'):
    part=open(OUT+'ml_small_tables.txt',encoding='utf-8').read().split(table)[1].split('@')[0]
    spoken|=set(l.split('\t')[1] for l in part.split('\n')[1:] if l and not l.startswith('#'))
with open(OUT+'ml_symbol_speech_read.tsv','w') as f:
    f.write(''.join(l for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'speech_read_header.txt'))))
    done=set()
    for r in out:
        k=(r['id'],r.get('speech_read','?'))
        if k[1]!='?' and k[1]!=r['speech'] and k[1] not in spoken and k not in done: done.add(k); f.write('%d\t%s\n'%k)
import json; json.dump(out,open('/tmp/ml_symbol_rows.json','w'))
print(sum(1 for r in out if r['u']==0),'rows without unicode')
