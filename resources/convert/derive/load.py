# Loads the public references the converter tables are filled from. Run once by hand, not by the build:
# the .deb files of w3c-sgml-lib, libjs-mathjax, texlive-base, texlive-latex-base, texlive-latex-recommended,
# texlive-latex-extra and texlive-fonts-recommended are unpacked with "dpkg-deb -x" into /tmp/ext; unicode-data is installed.
# Run: python3 derive.py && python3 derive_small.py   (writes resources/convert/*.tsv)
import re, glob, os, subprocess, collections
T='/tmp/ext/usr/share/texlive/texmf-dist'
W='/tmp/ext/usr/share/xml/w3c-sgml-lib/schema/dtd'
rows=[l.split() for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'rows.txt'))]  # glyph names and ids in table order, transcribed
# unicode-math
UM={}; UMbycp=collections.defaultdict(list)
for m in re.finditer(r'\\UnicodeMathSymbol\{"([0-9A-F]+)\}\{\\(\w+)\s*\}\{\\(\w+)\}\{([^}]*)\}',open(T+'/tex/latex/unicode-math/unicode-math-table.tex').read()):
    cp=int(m.group(1),16); n=m.group(2)
    UM.setdefault(n,cp); UMbycp[cp].append(n)
def load_ents(files):
    d={}; order=[]
    for f in files:
        for m in re.finditer(r'<!ENTITY\s+(\w+)\s+"([^"]*)"',open(f,encoding='latin-1').read()):
            name,val=m.group(1),m.group(2)
            cps=[int(x,16) for x in re.findall(r'&#x([0-9A-Fa-f]+);',val)]
            if len(cps)==1 and name not in d:
                d[name]=cps[0]; order.append((name,cps[0],os.path.basename(f)))
    return d,order
prio=['isonum','isopub','isotech','isogrk3','isoamsa','isoamsb','isoamsc','isoamsn','isoamso','isoamsr','isobox','isodia','isolat1','isolat2','isomfrk','isomopf','isomscr','isocyr1','isocyr2','mmlextra','mmlalias']
E3,E3order=load_ents([W+'/REC-MathML3-20101021/%s.ent'%p for p in prio])
m2=glob.glob(W+'/XX-MathML2-20031104/*/*.ent')
def key2(f):
    b=os.path.basename(f)[:-4]
    return prio.index(b) if b in prio else 99
E2,E2order=load_ents(sorted(m2,key=key2))
AGL={}
for l in open(T+'/fonts/map/glyphlist/glyphlist.txt'):
    if l.startswith('#'): continue
    n,v=l.strip().split(';'); 
    if ' ' not in v: AGL.setdefault(n,int(v,16))
UCD={}; UCDname={}
for l in open('/usr/share/unicode/UnicodeData.txt'):
    f=l.split(';'); cp=int(f[0],16)
    if f[1].startswith('<'): continue
    UCD[f[1]]=cp; UCDname[cp]=f[1]
# AsciiMath
AM=[]
js=open('/tmp/ext/usr/share/javascript/mathjax/unpacked/jax/input/AsciiMath/jax.js').read()
for m in re.finditer(r'\{input:"((?:[^"\\]|\\.)*)",\s*tag:"(\w+)",\s*output:"((?:[^"\\]|\\.)*)"(?:,\s*tex:(null|"[^"]*"))?',js):
    inp=m.group(1).encode().decode('unicode_escape'); out=m.group(3).encode().decode('unicode_escape')
    tex=m.group(4); tex=None if (tex is None or tex=='null') else tex.strip('"')
    AM.append((inp,out,tex))
# symbol font: cp->byte (Unicode's Adobe Symbol mapping as shipped in perl's Encode)
SYM={}
out=subprocess.run(['perl','-MEncode','-e','for $b (0x20..0xFF){ $c=decode("symbol",chr($b)); printf("%x %x\\n",$b,ord($c)) if length($c)==1 && ord($c)!=0xFFFD }'],capture_output=True,text=True).stdout
for l in out.split('\n'):
    if l.strip():
        b,c=l.split(); SYM.setdefault(int(c,16),int(b,16))
MJ={}
MJD='/tmp/ext/usr/share/javascript/mathjax/unpacked'
for f in [MJD+'/jax/input/TeX/jax.js',MJD+'/extensions/TeX/AMSsymbols.js',MJD+'/extensions/TeX/AMSmath.js']:
    for m in re.finditer(r"^\s*(\w+):\s*\[?\s*'([0-9A-F]{4,5})'",open(f).read(),re.M):
        MJ.setdefault(m.group(1),int(m.group(2),16))
