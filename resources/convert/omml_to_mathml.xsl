<?xml version="1.0" encoding="UTF-8"?>
<!-- Office Math (the math markup of Word documents) to presentation MathML, written for the Word import: it takes a
     document element that holds one math zone and gives one MathML math element, or a "zones" element that holds
     many and gives one math element for each, in their order. Every argument of a structure becomes one mrow, so
     that each script, fraction part and radicand is a single child. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"
    xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    xmlns="http://www.w3.org/1998/Math/MathML"
    exclude-result-prefixes="m w">

  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes" indent="no"/>

  <!-- Characters taken as operators; every other character that is not a digit is an identifier. -->
  <xsl:variable name="operators"
      select="'+-=&lt;&gt;()[]{}|/\,;:!?*&amp;·×÷±∓≤≥≠≈≡∼≃≅∝∈∉∋⊂⊃⊆⊇∪∩∧∨¬→←↑↓↔⇒⇐⇔↦∑∏∐∫∬∭∮∀∃∄−∗∘⋅…⋯⋮⋱⋰′″‖⟨⟩⌈⌉⌊⌋∖⊕⊗⊙⊥∥∣≪≫≺≻⊢⊨⊲⊳≤≥≦≧⊊⊋≜≐≔~^'"/>
  <xsl:variable name="digits" select="'0123456789'"/>
  <!-- Accent characters (combining ones and their spacing forms) and the characters the MathML reader takes for
       the same accents. -->
  <xsl:variable name="combining" select="'&#x0300;&#x0301;&#x0302;&#x0303;&#x0304;&#x0305;&#x0306;&#x0307;&#x0308;&#x030C;&#x20D7;&#x20D6;&#x20E1;~`&#x02C7;&#x02C6;&#x00A8;'"/>
  <xsl:variable name="spacing" select="'&#x2035;&#x00B4;^&#x02DC;&#x00AF;&#x00AF;&#x02D8;&#x02D9;&#x00A8;&#x2713;&#x2192;&#x2190;&#x2194;&#x02DC;&#x2035;&#x2713;^&#x00A8;'"/>

  <xsl:template match="/">
    <xsl:choose>
      <xsl:when test="zones">
        <xsl:for-each select="zones/m:oMath">
          <math>
            <xsl:apply-templates select="."/>
          </math>
        </xsl:for-each>
      </xsl:when>
      <xsl:otherwise>
        <math>
          <xsl:apply-templates select="//m:oMath[1]"/>
        </math>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="m:oMath" priority="1">
    <mrow><xsl:apply-templates select="*"/></mrow>
  </xsl:template>

  <!-- Property elements carry no content; stray text outside runs is not part of the formula. The structures' own
       templates below are given a priority above this pattern's: no structure's name ends in "Pr", and so a
       structure is matched by its name without this pattern being tried on it first. -->
  <xsl:template match="*[substring(local-name(), string-length(local-name()) - 1) = 'Pr']"/>
  <xsl:template match="text()"/>
  <!-- Anything else (a Word run, a bookmark) is looked through. -->
  <xsl:template match="*">
    <xsl:apply-templates select="*"/>
  </xsl:template>

  <!-- One argument: a row of whatever it holds. -->
  <xsl:template name="argument">
    <xsl:param name="node"/>
    <mrow><xsl:apply-templates select="$node/*"/></mrow>
  </xsl:template>

  <xsl:template name="on">
    <xsl:param name="flag"/>
    <xsl:if test="$flag and (not($flag/@m:val) or $flag/@m:val = '1' or $flag/@m:val = 'on' or $flag/@m:val = 'true')">1</xsl:if>
  </xsl:template>

  <!-- Runs -->

  <xsl:template match="m:r" priority="1">
    <xsl:variable name="text">
      <xsl:for-each select=".//*[self::m:t or self::w:t]"><xsl:value-of select="."/></xsl:for-each>
    </xsl:variable>
    <xsl:variable name="style" select="m:rPr/m:sty/@m:val"/>
    <xsl:variable name="script" select="m:rPr/m:scr/@m:val"/>
    <xsl:variable name="variant">
      <xsl:choose>
        <!-- Most runs have no properties: none of the looks below is asked one by one. -->
        <xsl:when test="not(m:rPr)"/>
        <xsl:when test="$script = 'double-struck'">double-struck</xsl:when>
        <xsl:when test="$script = 'fraktur' and ($style = 'b' or $style = 'bi')">bold-fraktur</xsl:when>
        <xsl:when test="$script = 'fraktur'">fraktur</xsl:when>
        <xsl:when test="$script = 'script' and ($style = 'b' or $style = 'bi')">bold-script</xsl:when>
        <xsl:when test="$script = 'script'">script</xsl:when>
        <xsl:when test="$script = 'sans-serif' and $style = 'b'">bold-sans-serif</xsl:when>
        <xsl:when test="$script = 'sans-serif' and $style = 'bi'">sans-serif-bold-italic</xsl:when>
        <xsl:when test="$script = 'sans-serif' and $style = 'i'">sans-serif-italic</xsl:when>
        <xsl:when test="$script = 'sans-serif'">sans-serif</xsl:when>
        <xsl:when test="$script = 'monospace'">monospace</xsl:when>
        <xsl:when test="$style = 'p'">normal</xsl:when>
        <xsl:when test="$style = 'b'">bold</xsl:when>
        <xsl:when test="$style = 'bi'">bold-italic</xsl:when>
      </xsl:choose>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="m:rPr/m:nor[not(@m:val) or @m:val = '1' or @m:val = 'on' or @m:val = 'true']">
        <mtext><xsl:value-of select="$text"/></mtext>
      </xsl:when>
      <!-- A run longer than any formula's is kept as text: the token split goes one character per step. -->
      <xsl:when test="string-length($text) &gt; 256">
        <mtext><xsl:value-of select="$text"/></mtext>
      </xsl:when>
      <!-- An upright word, or any word of a function's name (sin, lim), stays one identifier. -->
      <xsl:when test="string-length($text) &gt; 1 and ($style = 'p' or ancestor::m:fName) and translate($text, 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ', '') = ''">
        <mi><xsl:value-of select="$text"/></mi>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="split">
          <xsl:with-param name="text" select="$text"/>
          <xsl:with-param name="variant" select="string($variant)"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A run's text, one token at a time: numbers (digits with their decimal points), operators, identifiers. -->
  <xsl:template name="split">
    <xsl:param name="text"/>
    <xsl:param name="variant"/>
    <xsl:if test="string-length($text) &gt; 0">
      <xsl:variable name="c" select="substring($text, 1, 1)"/>
      <xsl:choose>
        <xsl:when test="contains(' &#x9;&#xA;&#xA0;', $c)">
          <xsl:call-template name="split">
            <xsl:with-param name="text" select="substring($text, 2)"/>
            <xsl:with-param name="variant" select="$variant"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:when test="contains($digits, $c)">
          <xsl:call-template name="number">
            <xsl:with-param name="text" select="$text"/>
            <xsl:with-param name="variant" select="$variant"/>
            <xsl:with-param name="taken" select="''"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:choose>
            <xsl:when test="contains($operators, $c)">
              <mo><xsl:value-of select="$c"/></mo>
            </xsl:when>
            <!-- Not an operator (the test before): a letter in the run's look, if it has one. -->
            <xsl:when test="$variant != ''">
              <mi mathvariant="{$variant}"><xsl:value-of select="$c"/></mi>
            </xsl:when>
            <xsl:otherwise>
              <mi><xsl:value-of select="$c"/></mi>
            </xsl:otherwise>
          </xsl:choose>
          <xsl:call-template name="split">
            <xsl:with-param name="text" select="substring($text, 2)"/>
            <xsl:with-param name="variant" select="$variant"/>
          </xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:if>
  </xsl:template>

  <xsl:template name="number">
    <xsl:param name="text"/>
    <xsl:param name="variant"/>
    <xsl:param name="taken"/>
    <xsl:variable name="c" select="substring($text, 1, 1)"/>
    <xsl:choose>
      <xsl:when test="$c != '' and (contains($digits, $c) or ($c = '.' and contains($digits, substring($text, 2, 1)) and substring($text, 2, 1) != ''))">
        <xsl:call-template name="number">
          <xsl:with-param name="text" select="substring($text, 2)"/>
          <xsl:with-param name="variant" select="$variant"/>
          <xsl:with-param name="taken" select="concat($taken, $c)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <mn><xsl:value-of select="$taken"/></mn>
        <xsl:call-template name="split">
          <xsl:with-param name="text" select="$text"/>
          <xsl:with-param name="variant" select="$variant"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Fractions -->

  <xsl:template match="m:f" priority="1">
    <xsl:variable name="type" select="m:fPr/m:type/@m:val"/>
    <xsl:choose>
      <xsl:when test="$type = 'lin'">
        <mrow>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:num"/></xsl:call-template>
          <mo>/</mo>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:den"/></xsl:call-template>
        </mrow>
      </xsl:when>
      <xsl:otherwise>
        <mfrac>
          <xsl:if test="$type = 'noBar'"><xsl:attribute name="linethickness">0</xsl:attribute></xsl:if>
          <xsl:if test="$type = 'skw'"><xsl:attribute name="bevelled">true</xsl:attribute></xsl:if>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:num"/></xsl:call-template>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:den"/></xsl:call-template>
        </mfrac>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Scripts -->

  <xsl:template match="m:sSup" priority="1">
    <msup>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sup"/></xsl:call-template>
    </msup>
  </xsl:template>

  <xsl:template match="m:sSub" priority="1">
    <msub>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sub"/></xsl:call-template>
    </msub>
  </xsl:template>

  <xsl:template match="m:sSubSup" priority="1">
    <msubsup>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sub"/></xsl:call-template>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sup"/></xsl:call-template>
    </msubsup>
  </xsl:template>

  <xsl:template match="m:sPre" priority="1">
    <mmultiscripts>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
      <mprescripts/>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sub"/></xsl:call-template>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sup"/></xsl:call-template>
    </mmultiscripts>
  </xsl:template>

  <!-- Radicals: without a degree (or with it hidden) a square root. -->

  <xsl:template match="m:rad" priority="1">
    <xsl:variable name="hidden">
      <xsl:call-template name="on"><xsl:with-param name="flag" select="m:radPr/m:degHide"/></xsl:call-template>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$hidden = '1' or not(m:deg/*[not(substring(local-name(), string-length(local-name()) - 1) = 'Pr')])">
        <msqrt>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
        </msqrt>
      </xsl:when>
      <xsl:otherwise>
        <mroot>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:deg"/></xsl:call-template>
        </mroot>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Delimiters: the opening and closing characters default to parentheses, an empty one means none; the
       arguments stand apart by the separator (a bar unless given). -->

  <xsl:template match="m:d" priority="1">
    <xsl:variable name="open">
      <xsl:choose>
        <xsl:when test="m:dPr/m:begChr"><xsl:value-of select="m:dPr/m:begChr/@m:val"/></xsl:when>
        <xsl:otherwise>(</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="close">
      <xsl:choose>
        <xsl:when test="m:dPr/m:endChr"><xsl:value-of select="m:dPr/m:endChr/@m:val"/></xsl:when>
        <xsl:otherwise>)</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="separator">
      <xsl:choose>
        <xsl:when test="m:dPr/m:sepChr"><xsl:value-of select="m:dPr/m:sepChr/@m:val"/></xsl:when>
        <xsl:otherwise>|</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <mrow>
      <xsl:if test="$open != ''"><mo fence="true" stretchy="true"><xsl:value-of select="$open"/></mo></xsl:if>
      <xsl:for-each select="m:e">
        <xsl:if test="position() &gt; 1 and $separator != ''"><mo><xsl:value-of select="$separator"/></mo></xsl:if>
        <xsl:call-template name="argument"><xsl:with-param name="node" select="."/></xsl:call-template>
      </xsl:for-each>
      <xsl:if test="$close != ''"><mo fence="true" stretchy="true"><xsl:value-of select="$close"/></mo></xsl:if>
    </mrow>
  </xsl:template>

  <!-- Large operators: the sign with its limits below and above (or as scripts), then what it applies to. -->

  <xsl:template match="m:nary" priority="1">
    <xsl:variable name="sign">
      <xsl:choose>
        <xsl:when test="m:naryPr/m:chr and m:naryPr/m:chr/@m:val != ''"><xsl:value-of select="m:naryPr/m:chr/@m:val"/></xsl:when>
        <xsl:otherwise>∫</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="under">
      <xsl:choose>
        <xsl:when test="m:naryPr/m:limLoc"><xsl:if test="m:naryPr/m:limLoc/@m:val = 'undOvr'">1</xsl:if></xsl:when>
        <xsl:when test="not(contains('∫∬∭∮∯∰', $sign))">1</xsl:when>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="no-sub">
      <xsl:call-template name="on"><xsl:with-param name="flag" select="m:naryPr/m:subHide"/></xsl:call-template>
    </xsl:variable>
    <xsl:variable name="no-sup">
      <xsl:call-template name="on"><xsl:with-param name="flag" select="m:naryPr/m:supHide"/></xsl:call-template>
    </xsl:variable>
    <mrow>
      <xsl:choose>
        <xsl:when test="$no-sub = '1' and $no-sup = '1'">
          <mo largeop="true"><xsl:value-of select="$sign"/></mo>
        </xsl:when>
        <xsl:when test="$no-sup = '1'">
          <xsl:element name="{substring('munder', 1, 6 * ($under = '1'))}{substring('msub', 1, 4 * ($under != '1'))}">
            <mo largeop="true"><xsl:value-of select="$sign"/></mo>
            <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sub"/></xsl:call-template>
          </xsl:element>
        </xsl:when>
        <xsl:when test="$no-sub = '1'">
          <xsl:element name="{substring('mover', 1, 5 * ($under = '1'))}{substring('msup', 1, 4 * ($under != '1'))}">
            <mo largeop="true"><xsl:value-of select="$sign"/></mo>
            <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sup"/></xsl:call-template>
          </xsl:element>
        </xsl:when>
        <xsl:otherwise>
          <xsl:element name="{substring('munderover', 1, 10 * ($under = '1'))}{substring('msubsup', 1, 7 * ($under != '1'))}">
            <mo largeop="true"><xsl:value-of select="$sign"/></mo>
            <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sub"/></xsl:call-template>
            <xsl:call-template name="argument"><xsl:with-param name="node" select="m:sup"/></xsl:call-template>
          </xsl:element>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
    </mrow>
  </xsl:template>

  <!-- Functions: the name, the invisible function application, the argument. -->

  <xsl:template match="m:func" priority="1">
    <mrow>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:fName"/></xsl:call-template>
      <mo>&#x2061;</mo>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
    </mrow>
  </xsl:template>

  <xsl:template match="m:limLow" priority="1">
    <munder>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:lim"/></xsl:call-template>
    </munder>
  </xsl:template>

  <xsl:template match="m:limUpp" priority="1">
    <mover>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:lim"/></xsl:call-template>
    </mover>
  </xsl:template>

  <!-- Accents, bars and group characters -->

  <xsl:template match="m:acc" priority="1">
    <xsl:variable name="given">
      <xsl:choose>
        <xsl:when test="m:accPr/m:chr"><xsl:value-of select="m:accPr/m:chr/@m:val"/></xsl:when>
        <xsl:otherwise>&#x0302;</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <mover>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
      <mo accent="true"><xsl:value-of select="translate($given, $combining, $spacing)"/></mo>
    </mover>
  </xsl:template>

  <xsl:template match="m:bar" priority="1">
    <xsl:choose>
      <xsl:when test="m:barPr/m:pos/@m:val = 'top'">
        <mover>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
          <mo accent="true">&#x00AF;</mo>
        </mover>
      </xsl:when>
      <xsl:otherwise>
        <munder accent="true">
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
          <mo>&#x2500;</mo>
        </munder>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="m:groupChr" priority="1">
    <xsl:variable name="sign">
      <xsl:choose>
        <xsl:when test="m:groupChrPr/m:chr"><xsl:value-of select="m:groupChrPr/m:chr/@m:val"/></xsl:when>
        <xsl:otherwise>&#x23DF;</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="m:groupChrPr/m:pos/@m:val = 'top'">
        <mover>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
          <mo stretchy="true"><xsl:value-of select="$sign"/></mo>
        </mover>
      </xsl:when>
      <xsl:otherwise>
        <munder>
          <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
          <mo stretchy="true"><xsl:value-of select="$sign"/></mo>
        </munder>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Boxes -->

  <xsl:template match="m:box" priority="1">
    <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
  </xsl:template>

  <xsl:template match="m:borderBox" priority="1">
    <menclose notation="box">
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
    </menclose>
  </xsl:template>

  <xsl:template match="m:phant" priority="1">
    <mphantom>
      <xsl:call-template name="argument"><xsl:with-param name="node" select="m:e"/></xsl:call-template>
    </mphantom>
  </xsl:template>

  <!-- Matrices and equation arrays -->

  <xsl:template match="m:m" priority="1">
    <mtable>
      <xsl:for-each select="m:mr">
        <mtr>
          <xsl:for-each select="m:e">
            <mtd><xsl:call-template name="argument"><xsl:with-param name="node" select="."/></xsl:call-template></mtd>
          </xsl:for-each>
        </mtr>
      </xsl:for-each>
    </mtable>
  </xsl:template>

  <xsl:template match="m:eqArr" priority="1">
    <mtable>
      <xsl:for-each select="m:e">
        <mtr>
          <mtd><xsl:call-template name="argument"><xsl:with-param name="node" select="."/></xsl:call-template></mtd>
        </mtr>
      </xsl:for-each>
    </mtable>
  </xsl:template>

</xsl:stylesheet>
