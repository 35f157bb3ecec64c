/* The Plain TeX dialect's grammar. GNU Bison makes the LALR(1) tables from it when the program is
   built; conflicts are resolved as the classic construction does (shift before reduce, the earlier
   rule among reductions), which the grammar relies on: a script or an accent binds to what stands
   right before it, and "\operatorname{...}" followed by a script is the operator with that script rather
   than letters before it. The "\over" of a "\buildrel" is a token of its own, which the lexer tells from a
   fraction's. Each rule's action is one builder step (plain_tex_builder.cpp). */

%code requires {
#include "layout/plaintex/plain_tex_reader.h"
}

%code {
#include "core/model/ceq_tree.h"

static int yylex(plain_tex_value* value, plain_tex_reader& reader) { return reader.lex(value); }
static void yyerror(plain_tex_reader& reader, const char* message) { reader.syntax_error(message); }
/* Nesting deeper than this is refused rather than grown into. */
#define YYINITDEPTH plain_tex_reader::k_max_depth
#define YYMAXDEPTH plain_tex_reader::k_max_depth
/* A step that could not allocate stops the parse. */
#define CHECK(v) do { if ((v) == nullptr) YYNOMEM; } while (0)
}

%define api.pure full
%define api.value.type {plain_tex_value}
%define api.prefix {plain_tex_}
%define parse.error verbose
%param {plain_tex_reader& reader}
%expect 41




%token TK_LEFT 257 TK_RIGHT 258 TK_BLEFT 259 TK_BRIGHT 260 TK_CLEFT 261 TK_CRIGHT 262
%token TK_NOT 263 TK_MIDBAR 264 TK_CR 265 TK_OF 266 TK_MATRIX 267 TK_PMATRIX 268 TK_BORDERMATRIX 269
%token TK_OPERATORNAME 270 TK_OPERATORNAMEWITHLIMITS 271 TK_EQALIGN 272 TK_BINOM 273 TK_TBINOM 274
%token TK_DBINOM 275 TK_CASES 276 TK_TEXT_KW 277 TK_MATHSTYLE 278 TK_FUNCTION_NAME 279 TK_PLAIN_WORD 280
%token TK_FRAC 281 TK_THICKFRAC 282 TK_TFRAC 283 TK_DFRAC 284 TK_OVER 285 TK_TOVER 286 TK_DOVER 287
%token TK_BUILDREL 288 TK_SQRT 289 TK_ROOT 290 TK_CSQRT 291 TK_CROOT 292 TK_DIMEN 293 TK_ABOVE 294
%token TK_ATOP 295 TK_BRACE 296 TK_CHOOSE 297 TK_BRACK 298 TK_DEF 299 TK_GDEF 300 TK_LEFT_SUB 301
%token TK_LEFT_SUP 302 TK_SB 303 TK_SP 304 TK_LIMITS 305 TK_NOLIMITS 306 TK_GROUP_LIMITS 307
%token TK_GROUP_NOLIMITS 308 TK_MATHSTRUT 309 TK_VPHANTOM 310 TK_MID 311 TK_PARALLEL 312 TK_CMID 313
%token TK_CPARALLEL 314 TK_BMID 315 TK_BPARALLEL 316 TK_MATH_OPEN 317 TK_MATH_CLOSE 318
%token TK_BEGIN_GROUP 319 TK_END_GROUP 320 TK_DOC_BEGIN 321 TK_DOC_END 322
%token TK_MATHORD 323 TK_MATHOP 324 TK_MATHBIN 325 TK_MATHREL 326 TK_MATHOPEN 327 TK_MATHCLOSE 328
%token TK_MATHPUNCT 329 TK_OVERBRACE 330 TK_UNDERBRACE 331 TK_OVERBRACKET 332 TK_UNDERBRACKET 333
%token TK_OVERPAREN 334 TK_UNDERPAREN 335 TK_HALIGN 336 TK_NOALIGN 337 TK_EQLEFT 338 TK_EQRIGHT 339
%token TK_EQCENTER 340 TK_GATHER 341 TK_EQTOP 342 TK_EQBASE 343 TK_EQBOTTOM 344 TK_FONT 345
%token TK_FONT_SWITCH 346 TK_SIZE 347 TK_RM 348 TK_BF 349 TK_IT 350
%token TK_OVERLEFTARROW 353 TK_OVERRIGHTARROW 354 TK_OVERLEFTRIGHTARROW 355 TK_UNDERLEFTARROW 356
%token TK_UNDERRIGHTARROW 357 TK_UNDERLEFTRIGHTARROW 358 TK_OVERLINE 359 TK_OVEREQ 360
%token TK_UNDERLINE 361 TK_UNDEREQ 362
%token TK_SUM 363 TK_INT 364 TK_IINT 365 TK_IIINT 366 TK_PROD 367 TK_OINT 368 TK_OIINT 369 TK_OIIINT 370
%token TK_COPROD 371 TK_XINT 372 TK_XIINT 373 TK_XIIINT 374 TK_XOINT 375 TK_XOIINT 376 TK_XOIIINT 377
%token TK_BIGCAP 378 TK_BIGCUP 379 TK_BIGSQCUP 380 TK_BIGVEE 381 TK_BIGWEDGE 382 TK_BIGODOT 383
%token TK_BIGOTIMES 384 TK_BIGOPLUS 385 TK_BIGUPLUS 386
%token TK_HFILL 388 TK_ZERO_SPACE 389 TK_ONE_SPACE 390 TK_THINSPACE 391 TK_MEDSPACE 392
%token TK_THICKSPACE 393 TK_SPACE 394 TK_QUAD 395 TK_QQUAD 396 TK_NEG_SPACE 397
%token TK_HAT 398 TK_CHECK 399 TK_TILDE 400 TK_ACUTE 401 TK_GRAVE 402 TK_DOT 403 TK_DDOT 404
%token TK_DDDOT 405 TK_BAR 406 TK_VEC 407 TK_PRIMES 415 TK_BPRIME 416 TK_BREVE 417
%token TK_LPAREN 418 TK_RPAREN 419 TK_LBRACKET 420 TK_RBRACKET 421 TK_LBRACE 422 TK_RBRACE 423
%token TK_SLASH 424 TK_LANGLE 425 TK_RANGLE 426 TK_VERT 427 TK_DVERT 428 TK_LFLOOR 429 TK_RFLOOR 430
%token TK_LCEIL 431 TK_RCEIL 432 TK_DIAG 433 TK_TDIAG 434 TK_LOPENBRACKET 435 TK_ROPENBRACKET 436
%token TK_FULLSTYLE 437 TK_SCRIPTSTYLE 438 TK_SCRIPTSCRIPTSTYLE 439 TK_SYMBOLSTYLE 440
%token TK_SCRIPTSYMBOLSTYLE 441 TK_LONGLEFTARROW 442 TK_LONGRIGHTARROW 443 TK_LONGLEFTRIGHTARROW 444
%token TK_BIG 445 TK_BIGL 446 TK_BIGR 447 TK_BIGM 448 TK_BIG2 449 TK_BIGL2 450 TK_BIGR2 451
%token TK_BIGM2 452 TK_BIGG 453 TK_BIGGL 454 TK_BIGGR 455 TK_BIGGM 456
%token TK_ATOPWITHDELIMS 461 TK_OVERWITHDELIMS 462 TK_ABOVEWITHDELIMS 463 TK_DIVISION 464
%token TK_WIDEHAT 465 TK_WIDETRIANGLE 466 TK_LBBRACKET 467 TK_RBBRACKET 468 TK_RDIVISION 469
%token TK_STRUCT 470 TK_SKEW 471 TK_VFILL 472 TK_TEXTSTYLE 474 TK_DISPLAYLINES 475
%token TK_DISPLAYSTYLE 476 TK_EQALIGNNO 477 TK_LEQALIGNNO 478
%token TK_CHAR 479 TK_WIDE_CHAR 480 TK_SYMBOL 481 TK_WIDE_TEXT 482 TK_TEXT 483 TK_WIDETILDE 484
%token TK_BBB 485 TK_FRAK 486 TK_CAL 487 TK_BUILDREL_OVER 488

%destructor { plain_tex_reader::free_chain($$.node); } <>

%start document

%%

document
    : doc_begin doc_end              { $$.node = reader.boxed(nullptr); CHECK($$.node); reader.set_root($$.node); $$.node = nullptr; reader.pop_environment_to($1.number - 1); }
    | doc_begin lines doc_end        { $$.node = reader.boxed($2.node); CHECK($$.node); reader.mark_function_runs($$.node);
                                       reader.set_root($$.node); $$.node = nullptr; reader.pop_environment_to($1.number - 1); }
    | doc_begin error doc_end        { $$.node = nullptr; reader.pop_environment_to($1.number - 1); }
    ;
doc_begin : TK_DOC_BEGIN             { $$.node = nullptr; $$.number = reader.push_environment(false); } ;
doc_end : TK_DOC_END                 { $$.node = nullptr; } ;

math_group
    : math_open math_close           { $$.node = reader.boxed(nullptr); CHECK($$.node); reader.pop_environment_to($1.number - 1); }
    | math_open lines math_close     { $$.node = $2.node; if ($$.node != nullptr && $$.node->kind == ceq_kind_box) reader.mark_function_runs($$.node);
                                       reader.pop_environment_to($1.number - 1); }
    | math_open error math_close     { yyerrok; reader.absorbed_error(); $$.node = reader.boxed(nullptr); CHECK($$.node); reader.pop_environment_to($1.number - 1); }
    ;
math_open : TK_MATH_OPEN             { $$.node = nullptr; $$.number = reader.push_environment(false); } ;
math_close : TK_MATH_CLOSE           { $$.node = nullptr; } ;

group
    : group_open group_close         { $$.node = reader.boxed(nullptr); CHECK($$.node); reader.pop_environment_to($1.number - 1); }
    | group_open lines group_close   { $$.node = reader.boxed($2.node); CHECK($$.node); reader.mark_function_runs($$.node); reader.pop_environment_to($1.number - 1); }
    | group_open error group_close   { yyerrok; reader.absorbed_error(); $$.node = reader.boxed(nullptr); CHECK($$.node); reader.pop_environment_to($1.number - 1); }
    | group_prefix group             { $$.node = reader.group_prefix($1.number, $2.node); CHECK($$.node); }
    ;
group_prefix
    : TK_MATHSTYLE { $$.number = TK_MATHSTYLE; } | TK_TEXT_KW { $$.number = TK_TEXT_KW; }
    | TK_FULLSTYLE { $$.number = TK_FULLSTYLE; } | TK_SCRIPTSTYLE { $$.number = TK_SCRIPTSTYLE; }
    | TK_SCRIPTSCRIPTSTYLE { $$.number = TK_SCRIPTSCRIPTSTYLE; } | TK_SYMBOLSTYLE { $$.number = TK_SYMBOLSTYLE; }
    | TK_SCRIPTSYMBOLSTYLE { $$.number = TK_SCRIPTSYMBOLSTYLE; } | TK_NOALIGN { $$.number = TK_NOALIGN; }
    | TK_EQALIGN { $$.number = TK_EQALIGN; } | TK_EQLEFT { $$.number = TK_EQLEFT; } | TK_EQRIGHT { $$.number = TK_EQRIGHT; }
    | TK_EQCENTER { $$.number = TK_EQCENTER; } | TK_GATHER { $$.number = TK_GATHER; } | TK_EQTOP { $$.number = TK_EQTOP; }
    | TK_EQBASE { $$.number = TK_EQBASE; } | TK_EQBOTTOM { $$.number = TK_EQBOTTOM; }
    ;
group_open : TK_BEGIN_GROUP          { $$.node = nullptr; $$.number = reader.push_environment(true); } ;
group_close : TK_END_GROUP           { $$.node = nullptr; } ;

lines
    : line                           { $$.node = reader.first_line($1.node); }
    | line_breaks line               { $$.node = reader.breaks_then_line($1.node, $2.node); CHECK($$.node); }
    | lines line_breaks line         { $$.node = reader.lines_breaks_line($1.node, $2.node, $3.node); CHECK($$.node); }
    ;
line_breaks
    : TK_CR                          { $$.node = reader.line_breaks(nullptr); CHECK($$.node); }
    | line_breaks TK_CR              { $$.node = reader.line_breaks($1.node); CHECK($$.node); }
    ;
line
    : item                           { $$.node = $1.node; }
    | line item                      { $$.node = reader.line_item($1.node, $2.node); CHECK($$.node); }
    ;
item
    : character | accented | sized_char | space | align_item | group | math_group | infix_op
    | limited_op | scripted | template
    | font_change                    { $$.node = nullptr; }
    | long_arrow                     { $$.node = reader.long_arrow_alone($1.node); CHECK($$.node); }
    ;
argument
    : group | character | accented | space | align_item | template | sized_char
    ;
font_change
    : TK_FONT_SWITCH                 { reader.font_switch($1.text); $$.node = nullptr; }
    | TK_SIZE                        { reader.font_size($1.number); $$.node = nullptr; }
    | TK_RM                          { reader.font_style(TK_RM); $$.node = nullptr; }
    | TK_BF                          { reader.font_style(TK_BF); $$.node = nullptr; }
    | TK_IT                          { reader.font_style(TK_IT); $$.node = nullptr; }
    | TK_CAL                         { reader.font_style(TK_CAL); $$.node = nullptr; }
    ;

character
    : TK_CHAR                        { $$.node = reader.character_from_byte($1.number); CHECK($$.node); }
    | TK_TEXT                        { $$.node = reader.characters_from_text($1.text, false); CHECK($$.node); }
    | TK_WIDE_CHAR                   { $$.node = reader.wide_character($1.number); CHECK($$.node); }
    | TK_WIDE_TEXT                   { $$.node = reader.characters_from_text($1.text, true); CHECK($$.node); }
    | TK_FUNCTION_NAME               { $$.node = reader.function_name($1.number); CHECK($$.node); }
    | TK_PLAIN_WORD                  { $$.node = reader.plain_word($1.text); CHECK($$.node); }
    | TK_OPERATORNAME group          { $$.node = reader.operator_word($2.node); CHECK($$.node); }
    | TK_SYMBOL                      { $$.node = reader.symbol($1.number); CHECK($$.node); }
    | TK_MATHSTRUT                   { $$.node = reader.strut(); CHECK($$.node); }
    ;
space
    : TK_NEG_SPACE                   { $$.node = reader.space(0, 1); CHECK($$.node); }
    | TK_ZERO_SPACE                  { $$.node = reader.space(0, 1); CHECK($$.node); }
    | TK_ONE_SPACE                   { $$.node = reader.space(1, 1); CHECK($$.node); }
    | TK_THINSPACE                   { $$.node = reader.space(7, 1); CHECK($$.node); }
    | TK_MEDSPACE                    { $$.node = reader.space(8, 1); CHECK($$.node); }
    | TK_THICKSPACE                  { $$.node = reader.space(3, 1); CHECK($$.node); }
    | TK_SPACE                       { $$.node = reader.space(5, 1); CHECK($$.node); }
    | TK_QUAD                        { $$.node = reader.space(6, 1); CHECK($$.node); }
    | TK_QQUAD                       { $$.node = reader.space(6, 2); CHECK($$.node); }
    ;
align_item
    : '&'                            { $$.node = reader.align_mark(); CHECK($$.node); }
    | TK_HFILL                       { $$.node = reader.fill(); CHECK($$.node); }
    ;
long_arrow
    : TK_LONGLEFTARROW               { $$.node = reader.long_arrow(TK_LONGLEFTARROW); CHECK($$.node); }
    | TK_LONGRIGHTARROW              { $$.node = reader.long_arrow(TK_LONGRIGHTARROW); CHECK($$.node); }
    | TK_LONGLEFTRIGHTARROW          { $$.node = reader.long_arrow(TK_LONGLEFTRIGHTARROW); CHECK($$.node); }
    ;
large_op
    : large_op_token                 { $$.node = reader.large_op($1.number, $1.text); CHECK($$.node); }
    ;
large_op_token
    : TK_SUM { $$.number = TK_SUM; } | TK_PROD { $$.number = TK_PROD; } | TK_COPROD { $$.number = TK_COPROD; }
    | TK_BIGCAP { $$.number = TK_BIGCAP; } | TK_BIGCUP { $$.number = TK_BIGCUP; } | TK_BIGSQCUP { $$.number = TK_BIGSQCUP; }
    | TK_BIGVEE { $$.number = TK_BIGVEE; } | TK_BIGWEDGE { $$.number = TK_BIGWEDGE; } | TK_BIGODOT { $$.number = TK_BIGODOT; }
    | TK_BIGOTIMES { $$.number = TK_BIGOTIMES; } | TK_BIGOPLUS { $$.number = TK_BIGOPLUS; } | TK_BIGUPLUS { $$.number = TK_BIGUPLUS; }
    | TK_INT { $$.number = TK_INT; $$.text = $1.number; } | TK_IINT { $$.number = TK_IINT; } | TK_IIINT { $$.number = TK_IIINT; }
    | TK_OINT { $$.number = TK_OINT; } | TK_OIINT { $$.number = TK_OIINT; } | TK_OIIINT { $$.number = TK_OIIINT; }
    | TK_XINT { $$.number = TK_XINT; } | TK_XIINT { $$.number = TK_XIINT; } | TK_XIIINT { $$.number = TK_XIIINT; }
    | TK_XOINT { $$.number = TK_XOINT; } | TK_XOIINT { $$.number = TK_XOIINT; } | TK_XOIIINT { $$.number = TK_XOIIINT; }
    ;
delimiter
    : delimiter_token                { $$.node = reader.delimiter($1.number); CHECK($$.node); }
    ;
delimiter_token
    : TK_LPAREN { $$.number = TK_LPAREN; } | TK_RPAREN { $$.number = TK_RPAREN; }
    | TK_LBRACKET { $$.number = TK_LBRACKET; } | TK_RBRACKET { $$.number = TK_RBRACKET; }
    | TK_LBBRACKET { $$.number = TK_LBBRACKET; } | TK_RBBRACKET { $$.number = TK_RBBRACKET; }
    | TK_LBRACE { $$.number = TK_LBRACE; } | TK_RBRACE { $$.number = TK_RBRACE; }
    | TK_LANGLE { $$.number = TK_LANGLE; } | TK_RANGLE { $$.number = TK_RANGLE; }
    | TK_VERT { $$.number = TK_VERT; } | TK_DVERT { $$.number = TK_DVERT; }
    | TK_LFLOOR { $$.number = TK_LFLOOR; } | TK_RFLOOR { $$.number = TK_RFLOOR; }
    | TK_LCEIL { $$.number = TK_LCEIL; } | TK_RCEIL { $$.number = TK_RCEIL; }
    | TK_LOPENBRACKET { $$.number = TK_LOPENBRACKET; } | TK_ROPENBRACKET { $$.number = TK_ROPENBRACKET; }
    ;
sized_char
    : big_word character             { $$.node = reader.sized($2.node, 0); }
    | bigm_word character            { $$.node = reader.sized($2.node, 4); }
    ;
big_word : TK_BIG | TK_BIG2 | TK_BIGG ;
bigm_word : TK_BIGM | TK_BIGM2 | TK_BIGGM ;

prefix_accent
    : prefix_accent_token            { $$.node = reader.prefix_accent($1.number); CHECK($$.node); }
    ;
prefix_accent_token
    : TK_BPRIME { $$.number = TK_BPRIME; } | TK_HAT { $$.number = TK_HAT; } | TK_CHECK { $$.number = TK_CHECK; }
    | TK_TILDE { $$.number = TK_TILDE; } | TK_ACUTE { $$.number = TK_ACUTE; } | TK_GRAVE { $$.number = TK_GRAVE; }
    | TK_DOT { $$.number = TK_DOT; } | TK_DDOT { $$.number = TK_DDOT; } | TK_DDDOT { $$.number = TK_DDDOT; }
    | TK_BAR { $$.number = TK_BAR; } | TK_VEC { $$.number = TK_VEC; } | TK_BREVE { $$.number = TK_BREVE; }
    | TK_NOT { $$.number = TK_NOT; } | TK_MIDBAR { $$.number = TK_MIDBAR; }
    ;
postfix_accent
    : TK_PRIMES                      { $$.node = reader.postfix_accent($1.number); CHECK($$.node); }
    ;
accent_base : group | character ;
accented
    : accent_base postfix_accent     { $$.node = reader.accent_after($1.node, $2.node); CHECK($$.node); }
    | prefix_accent accent_base      { $$.node = reader.accent_before($1.node, $2.node); CHECK($$.node); }
    ;
infix_op
    : infix_token                    { $$.node = reader.infix($1.number); CHECK($$.node); }
    | TK_ABOVE TK_DIMEN              { $$.node = reader.infix(TK_ABOVE); CHECK($$.node); }
    ;
infix_token
    : TK_MID { $$.number = TK_MID; } | TK_PARALLEL { $$.number = TK_PARALLEL; } | TK_BMID { $$.number = TK_BMID; }
    | TK_BPARALLEL { $$.number = TK_BPARALLEL; } | TK_CMID { $$.number = TK_CMID; } | TK_CPARALLEL { $$.number = TK_CPARALLEL; }
    | TK_SLASH { $$.number = TK_SLASH; } | TK_DIAG { $$.number = TK_DIAG; } | TK_TDIAG { $$.number = TK_TDIAG; }
    | TK_OVER { $$.number = TK_OVER; } | TK_DOVER { $$.number = TK_DOVER; } | TK_TOVER { $$.number = TK_TOVER; }
    | TK_ATOP { $$.number = TK_ATOP; } | TK_BRACE { $$.number = TK_BRACE; } | TK_CHOOSE { $$.number = TK_CHOOSE; }
    | TK_BRACK { $$.number = TK_BRACK; }
    ;

limited_op
    : large_op                                          { $$.node = reader.limited_op($1.node, 0, nullptr, nullptr); CHECK($$.node); }
    | large_op TK_SB argument                           { $$.node = reader.limited_op($1.node, 0, $3.node, nullptr); CHECK($$.node); }
    | large_op TK_SB argument TK_SP argument            { $$.node = reader.limited_op($1.node, 0, $3.node, $5.node); CHECK($$.node); }
    | large_op TK_SP argument TK_SB argument            { $$.node = reader.limited_op($1.node, 0, $5.node, $3.node); CHECK($$.node); }
    | large_op limits TK_SB argument                    { $$.node = reader.limited_op($1.node, $2.number, $4.node, nullptr); CHECK($$.node); }
    | large_op limits TK_SB argument TK_SP argument     { $$.node = reader.limited_op($1.node, $2.number, $4.node, $6.node); CHECK($$.node); }
    | large_op limits TK_SP argument TK_SB argument     { $$.node = reader.limited_op($1.node, $2.number, $6.node, $4.node); CHECK($$.node); }
    ;
limits
    : TK_LIMITS                      { $$.number = TK_LIMITS; }
    | TK_NOLIMITS                    { $$.number = TK_NOLIMITS; }
    ;
group_limits
    : TK_GROUP_LIMITS                { $$.number = TK_GROUP_LIMITS; }
    | TK_GROUP_NOLIMITS              { $$.number = TK_GROUP_NOLIMITS; }
    ;

scripted
    : argument TK_SP argument TK_SB argument            { $$.node = reader.scripts($1.node, 0, $5.node, $3.node); CHECK($$.node); }
    | argument TK_SB argument TK_SP argument            { $$.node = reader.scripts($1.node, 0, $3.node, $5.node); CHECK($$.node); }
    | argument TK_SB argument                           { $$.node = reader.scripts($1.node, 0, $3.node, nullptr); CHECK($$.node); }
    | argument TK_SP argument                           { $$.node = reader.scripts($1.node, 0, nullptr, $3.node); CHECK($$.node); }
    | argument limits TK_SB argument TK_SP argument     { $$.node = reader.scripts($1.node, $2.number, $4.node, $6.node); CHECK($$.node); }
    | argument limits TK_SP argument TK_SB argument     { $$.node = reader.scripts($1.node, $2.number, $6.node, $4.node); CHECK($$.node); }
    | argument limits TK_SB argument                    { $$.node = reader.scripts($1.node, $2.number, $4.node, nullptr); CHECK($$.node); }
    | argument limits TK_SP argument                    { $$.node = reader.scripts($1.node, $2.number, nullptr, $4.node); CHECK($$.node); }
    | TK_LEFT_SUB argument TK_SP argument               { $$.node = reader.baseless_scripts($2.node, $4.node); CHECK($$.node); }
    | TK_LEFT_SUP argument TK_SB argument               { $$.node = reader.baseless_scripts($4.node, $2.node); CHECK($$.node); }
    | TK_LEFT_SUB argument                              { $$.node = reader.baseless_scripts($2.node, nullptr); CHECK($$.node); }
    | TK_LEFT_SUP argument                              { $$.node = reader.baseless_scripts(nullptr, $2.node); CHECK($$.node); }
    | group_limits TK_SB argument TK_SP argument        { $$.node = reader.baseless_scripts($3.node, $5.node); CHECK($$.node); }
    | group_limits TK_SP argument TK_SB argument        { $$.node = reader.baseless_scripts($5.node, $3.node); CHECK($$.node); }
    | group_limits TK_SB argument                       { $$.node = reader.baseless_scripts($3.node, nullptr); CHECK($$.node); }
    | group_limits TK_SP argument                       { $$.node = reader.baseless_scripts(nullptr, $3.node); CHECK($$.node); }
    | TK_OPERATORNAME group TK_SB argument TK_SP argument { $$.node = reader.operator_name($2.node, false, $4.node, $6.node); CHECK($$.node); }
    | TK_OPERATORNAME group TK_SP argument TK_SB argument { $$.node = reader.operator_name($2.node, false, $6.node, $4.node); CHECK($$.node); }
    | TK_OPERATORNAME group TK_SP argument              { $$.node = reader.operator_name($2.node, false, nullptr, $4.node); CHECK($$.node); }
    | TK_OPERATORNAME group TK_SB argument              { $$.node = reader.operator_name($2.node, false, $4.node, nullptr); CHECK($$.node); }
    | TK_OPERATORNAMEWITHLIMITS group TK_SP argument TK_SB argument { $$.node = reader.operator_name($2.node, true, $6.node, $4.node); CHECK($$.node); }
    | TK_OPERATORNAMEWITHLIMITS group TK_SB argument TK_SP argument { $$.node = reader.operator_name($2.node, true, $4.node, $6.node); CHECK($$.node); }
    | TK_OPERATORNAMEWITHLIMITS group TK_SP argument    { $$.node = reader.operator_name($2.node, true, nullptr, $4.node); CHECK($$.node); }
    | TK_OPERATORNAMEWITHLIMITS group TK_SB argument    { $$.node = reader.operator_name($2.node, true, $4.node, nullptr); CHECK($$.node); }
    | TK_MATHOP argument limits TK_SP argument          { $$.node = reader.mathop($2.node, $3.number, nullptr, $5.node); CHECK($$.node); }
    | TK_MATHOP argument limits TK_SB argument          { $$.node = reader.mathop($2.node, $3.number, $5.node, nullptr); CHECK($$.node); }
    | TK_MATHOP argument limits TK_SB argument TK_SP argument { $$.node = reader.mathop($2.node, $3.number, $5.node, $7.node); CHECK($$.node); }
    | TK_MATHOP argument limits TK_SP argument TK_SB argument { $$.node = reader.mathop($2.node, $3.number, $7.node, $5.node); CHECK($$.node); }
    | TK_MATHOP argument TK_SP argument                 { $$.node = reader.mathop($2.node, 0, nullptr, $4.node); CHECK($$.node); }
    | TK_MATHOP argument TK_SB argument                 { $$.node = reader.mathop($2.node, 0, $4.node, nullptr); CHECK($$.node); }
    | TK_MATHOP argument TK_SB argument TK_SP argument  { $$.node = reader.mathop($2.node, 0, $4.node, $6.node); CHECK($$.node); }
    | TK_MATHOP argument TK_SP argument TK_SB argument  { $$.node = reader.mathop($2.node, 0, $6.node, $4.node); CHECK($$.node); }
    | atom_word argument                                { $$.node = reader.atom($1.number, $2.node); CHECK($$.node); }
    | TK_MATHOP argument                                { $$.node = reader.atom(1, $2.node); CHECK($$.node); }
    | long_arrow TK_SP argument TK_SB argument          { $$.node = reader.arrow_text($1.node, $5.node, $3.node); CHECK($$.node); }
    | long_arrow TK_SB argument TK_SP argument          { $$.node = reader.arrow_text($1.node, $3.node, $5.node); CHECK($$.node); }
    | long_arrow TK_SP argument                         { $$.node = reader.arrow_text($1.node, nullptr, $3.node); CHECK($$.node); }
    | long_arrow TK_SB argument                         { $$.node = reader.arrow_text($1.node, $3.node, nullptr); CHECK($$.node); }
    | long_arrow limits TK_SP argument TK_SB argument   { $$.node = reader.arrow_text($1.node, $6.node, $4.node); CHECK($$.node); }
    | long_arrow limits TK_SB argument TK_SP argument   { $$.node = reader.arrow_text($1.node, $4.node, $6.node); CHECK($$.node); }
    | long_arrow limits TK_SP argument                  { $$.node = reader.arrow_text($1.node, nullptr, $4.node); CHECK($$.node); }
    | long_arrow limits TK_SB argument                  { $$.node = reader.arrow_text($1.node, $4.node, nullptr); CHECK($$.node); }
    | TK_DIVISION argument                              { $$.node = reader.division(false, $2.node, nullptr); CHECK($$.node); }
    | TK_DIVISION argument TK_SP argument               { $$.node = reader.division(false, $2.node, $4.node); CHECK($$.node); }
    | TK_DIVISION argument limits TK_SP argument        { $$.node = reader.division(false, $2.node, $5.node); CHECK($$.node); }
    | TK_RDIVISION argument                             { $$.node = reader.division(true, $2.node, nullptr); CHECK($$.node); }
    | TK_RDIVISION argument TK_SB argument              { $$.node = reader.division(true, $2.node, $4.node); CHECK($$.node); }
    | TK_RDIVISION argument limits TK_SB argument       { $$.node = reader.division(true, $2.node, $5.node); CHECK($$.node); }
    | TK_OVERBRACE argument                             { $$.node = reader.horizontal_brace(true, $2.node, nullptr); CHECK($$.node); }
    | TK_OVERBRACE argument TK_SP argument              { $$.node = reader.horizontal_brace(true, $2.node, $4.node); CHECK($$.node); }
    | TK_UNDERBRACE argument                            { $$.node = reader.horizontal_brace(false, $2.node, nullptr); CHECK($$.node); }
    | TK_UNDERBRACE argument TK_SB argument             { $$.node = reader.horizontal_brace(false, $2.node, $4.node); CHECK($$.node); }
    | wide_accent_token argument                        { $$.node = reader.wide_accent($1.number, $2.node); CHECK($$.node); }
    ;
atom_word
    : TK_MATHORD { $$.number = 0; } | TK_MATHBIN { $$.number = 3; }
    | TK_MATHREL { $$.number = 4; } | TK_MATHOPEN { $$.number = 5; } | TK_MATHCLOSE { $$.number = 6; }
    | TK_MATHPUNCT { $$.number = 7; }
    ;
wide_accent_token : TK_WIDEHAT { $$.number = TK_WIDEHAT; } | TK_WIDETILDE { $$.number = TK_WIDETILDE; }
                  | TK_WIDETRIANGLE { $$.number = TK_WIDETRIANGLE; } ;

fence_open
    : TK_LEFT { $$.number = TK_LEFT; } | TK_BLEFT { $$.number = TK_BLEFT; } | TK_CLEFT { $$.number = TK_CLEFT; }
    | TK_BIGL { $$.number = TK_BIGL; } | TK_BIGL2 { $$.number = TK_BIGL2; } | TK_BIGGL { $$.number = TK_BIGGL; }
    ;
fence_close
    : TK_RIGHT { $$.number = TK_RIGHT; } | TK_BRIGHT { $$.number = TK_BRIGHT; } | TK_CRIGHT { $$.number = TK_CRIGHT; }
    | TK_BIGR { $$.number = TK_BIGR; } | TK_BIGR2 { $$.number = TK_BIGR2; } | TK_BIGGR { $$.number = TK_BIGGR; }
    ;

template
    : fence_open delimiter fenced fence_close delimiter     { $$.node = reader.fence($1.number, $2.node, $3.node, $4.number, $5.node); CHECK($$.node); }
    | fence_open TK_DOT fenced fence_close delimiter        { $$.node = reader.fence($1.number, nullptr, $3.node, $4.number, $5.node); CHECK($$.node); }
    | fence_open delimiter fenced fence_close TK_DOT        { $$.node = reader.fence($1.number, $2.node, $3.node, $4.number, nullptr); CHECK($$.node); }
    | TK_CASES group                                        { $$.node = reader.cases($2.node); CHECK($$.node); }
    | binom_word argument argument                          { $$.node = reader.binomial($2.node, $3.node); CHECK($$.node); }
    | TK_SQRT argument                                      { $$.node = reader.radical(false, nullptr, $2.node); CHECK($$.node); }
    | TK_CSQRT argument                                     { $$.node = reader.radical(true, nullptr, $2.node); CHECK($$.node); }
    | TK_ROOT line TK_OF argument                           { $$.node = reader.radical(false, $2.node, $4.node); CHECK($$.node); }
    | TK_CROOT line TK_OF argument                          { $$.node = reader.radical(true, $2.node, $4.node); CHECK($$.node); }
    | frac_word argument argument                           { $$.node = reader.fraction($1.number, $2.node, $3.node); CHECK($$.node); }
    | decoration_word argument                              { $$.node = reader.decoration($1.number, $2.node); CHECK($$.node); }
    | TK_BUILDREL buildrel_top TK_BUILDREL_OVER argument    { $$.node = reader.buildrel($2.node, $4.node); CHECK($$.node); }
    | alphabet_word argument                                { $$.node = reader.alphabet($1.number, $2.node); CHECK($$.node); }
    | TK_VPHANTOM argument                                  { $$.node = reader.vphantom($2.node); CHECK($$.node); }
    | TK_PMATRIX group                                      { $$.node = reader.pmatrix($2.node); CHECK($$.node); }
    | TK_BORDERMATRIX group                                 { $$.node = reader.bordermatrix($2.node); }
    | argument TK_ATOPWITHDELIMS delimiter delimiter argument { $$.node = reader.fraction_with_delimiters(true, $1.node, $3.node, $4.node, $5.node); CHECK($$.node); }
    | argument TK_OVERWITHDELIMS delimiter delimiter argument { $$.node = reader.fraction_with_delimiters(false, $1.node, $3.node, $4.node, $5.node); CHECK($$.node); }
    | argument TK_ABOVEWITHDELIMS delimiter delimiter TK_DIMEN argument { $$.node = reader.fraction_with_delimiters(false, $1.node, $3.node, $4.node, $6.node); CHECK($$.node); }
    ;
/* What stands between "\left" and "\right" is a line, or nothing, as TeX takes a list of math there; a
   scope of its own, as in TeX, so a font change inside stays inside. */
fenced
    : fence_scope                    { $$.node = nullptr; reader.pop_environment_to($1.number - 1); }
    | fence_scope line               { $$.node = reader.first_line($2.node); reader.pop_environment_to($1.number - 1); }
    ;
fence_scope : %empty                 { $$.node = nullptr; $$.number = reader.push_environment(true); } ;
/* What "\buildrel" sets on top is all that stands before its "\over", as TeX takes its delimited argument, in a
   scope of its own: TeX sets it as a script, a group, so a font change there stays there. */
buildrel_top
    : fence_scope                    { $$.node = nullptr; reader.pop_environment_to($1.number - 1); }
    | fence_scope line               { $$.node = reader.first_line($2.node); reader.pop_environment_to($1.number - 1); }
    ;
/* The letters of another alphabet: "\Bbb" and "\frak" take one argument, as the AMS fonts' macros do. */
alphabet_word : TK_BBB { $$.number = TK_BBB; } | TK_FRAK { $$.number = TK_FRAK; } ;
binom_word : TK_BINOM | TK_TBINOM | TK_DBINOM ;
frac_word
    : TK_FRAC { $$.number = TK_FRAC; } | TK_THICKFRAC { $$.number = TK_THICKFRAC; } | TK_DFRAC { $$.number = TK_DFRAC; }
    | TK_TFRAC { $$.number = TK_TFRAC; }
    ;
decoration_word
    : TK_OVERLEFTARROW { $$.number = TK_OVERLEFTARROW; } | TK_OVERRIGHTARROW { $$.number = TK_OVERRIGHTARROW; }
    | TK_OVERLEFTRIGHTARROW { $$.number = TK_OVERLEFTRIGHTARROW; } | TK_UNDERLEFTARROW { $$.number = TK_UNDERLEFTARROW; }
    | TK_UNDERRIGHTARROW { $$.number = TK_UNDERRIGHTARROW; } | TK_UNDERLEFTRIGHTARROW { $$.number = TK_UNDERLEFTRIGHTARROW; }
    | TK_OVERLINE { $$.number = TK_OVERLINE; } | TK_OVEREQ { $$.number = TK_OVEREQ; }
    | TK_UNDERLINE { $$.number = TK_UNDERLINE; } | TK_UNDEREQ { $$.number = TK_UNDEREQ; }
    | TK_OVERBRACKET { $$.number = TK_OVERBRACKET; } | TK_UNDERBRACKET { $$.number = TK_UNDERBRACKET; }
    | TK_OVERPAREN { $$.number = TK_OVERPAREN; } | TK_UNDERPAREN { $$.number = TK_UNDERPAREN; }
    ;

%%
