/*
 * Supplies a fixed EPS for an empty equation and makes sure a copy of it exists as a file in the
 * temporary equation folder. placeholder_eps builds the text once, on its first call, and keeps it
 * for the life of the program. save_empty_eps_file writes that text to disk only when no file of
 * that name is already there, and it gives back the file's path.
 */
#include "plugin/files/placeholder.h"

#include <algorithm>
#include <system_error>

#include "platform/system/replace_file.h"
#include "plugin/files/equation_files.h"

namespace qv::plugin {

namespace {

// An empty equation as the program's EPS writer writes it, under the placeholder's own header
// values; its lines end with CR, as the writer's do.
constexpr std::string_view k_placeholder_lines = R"eps(%!PS-Adobe-2.0 EPSF-1.2
%%BoundingBox: -1.000 -1.000 6.688 16.594
%%Creator: Quorvelix Pro Win v7.74
%%Title: Equation Output
%%CreationDate: 2003.4.9
%%DocumentFonts: 
%%Baseline: 11.375
%%Dimensions: H=0.217in, W=0.079in
%%QVFDataBegin
%% 7h^i4@00QESKK]]64?d2oh<N5H0FMVJ_c9_\\:U@Fg8TaRT:_k2]FPR`;INA5LN1okek8cVl:JH_LfIfig9fMRCiK[7lIKFnW^N;
%% eO;\amWMiCZKij_em=?c_Sa^kgL_Ti]b?oVbNi`LmDb;MfMgnB:obZKI`m?QnbCkkkThk?J?EWfK[COFae@V4iE<V=ElV>OI532I
%% P=DQ@j]6N2oDNdb]=O_miVZnF4kOWKfMgFfb?5l\?kX4=Y_Uo3Zcj[^_QbU;e]W]kWEK?QmGOnn2Fj^6HCEfe1SD?;VMFoGnF9BO
%% So\oR^?f]KJ98E]d9c_^8:SEL72Mi;^7kMO9L_]]\]ho58neaBBGnnMb]bfM[MJVXn]Q[>ZA\V6TKSQE>9bZ74I:Qi7JHKah6:hN
%% a\_7K_Ta>8jMnTSiN:Yl?5DnSYB?8nGSN?ThG3j>Ulm7CYn?U<nkiG_mZkdjV0066A98I=AKKL9UT;VE@D@P;=1aTG@6S0KU357F
%% a9=aRe@4Z@DVb[J18@VkWjI>IT5dJD2DTBaaJLRI2L2U0M4PjlQ??X]:[fe]K<HS<QiQg9nB83hAF@4PVJ1S9lX^_>0AN1IVdC>h
%% 12YIDLN>1n0ELTbX2ZB]i93AXTT:j1Q8:l19MDPY@4Vfd1A@=kVQJLNT772J00M22?MWD05N7j05PYj>K3WWZXW;=BVL6nXk9D3@
%% 58A;`D@70TVYP]=UPX:@PZPF^QC>Jf?\QZYo32U4Y:@@bFQ[dCBTBb?^Uo@XY71mD[F3m=NRZTXZfP?BIH5A=TA>VdiCS<RT5A@f
%% U2Y:P_;Q:b0K[dXACnh@N9F7<[kR2ZE=54d_PjJ=X4UlkN;7bj25IeI79>TFEg`EDi=Fe2jnR;;_`iRbLN5im6EXN1?j\4:LVVPS
%% V]055E9=JLHUL5k?0d<\JI=JbXQ<j4nAA4ai`f`ZB7^WTQa<Z^PFCCXV=ABTi8H1HjgI`Z0=\CFh>9TlC50PV`<2eQY:C;N@XG@1
%% 8hd8`5ZfeVP4?iQZ4oODe\I`;F\XjDI5PDi40a`YikG;5R]n@=JW3gi4HPF@0Wlc:T0YlC<BJdC?1_bH=3DR[@58;PM`nS[Uaf@m
%% H82Cn`5fD;9VXNo?:\<h:FFm]7DjOUSFA?YYfJ2JTXoc6o^BbA:OM\;]gh12C6NeCN<OJ[E?]=X4G269?m7VKkAb^l\mc7\?_hfO
%% O<hZ[4Og>8^_<^1XUEkCNj9EnBaP92]MijbmEKN\i^CNm3@K?b4;g94<I[eN[O8YVmWka6K:oX0CK9=IUGmMN?RWlo4Sj610Qodg
%% Tl701aH?_?<<1YUl^YfGiOiKP<[2RmeSDGh?F5^lg?iK7;H16h_Gfo_ZliOEY5IcFiBkh\ok;LI\VMEUQklR0XMN3VDA<I8MljSS
%% A7LAMH;X;Z=>4]f7Z5=3Q>TQYAUS`Dj70H;If7:4=V^87MZ@MgQ3dB<>IIliE9@ie6gVd?BI`kC?76MmiSSdVN^lRho:XOKQXog3
%% iM1b=KYL]iWSY\<LCc_<2MISCT2O>H6D>L7Kc0WAIdk8?W=2mITC^\=LLFm_SG_[JQ_4n6nk908[<bmka=dH:l[FL^7DHDZRAiEF
%% ^=UcNKFf0f2i;an:ndVnOCW4VAPNV37oHWBi^UYeemT9h[l61;_=K[[hcC^gd^KcmMCA]USVDnM^ln_ZblElTcWSVo>nc;=Uk_h_
%% L_7ScF[n1o<hmal
%%QVFDataEnd
%%EndComments
/QVDEF save def 40 dict begin
1 -1 0.000 15.594 translate scale
/SHOWBSLINE 0 def
SHOWBSLINE 1 eq {0 1.0 1.0 0 setcmykcolor .7 setlinewidth -2.031 10.219 moveto 7.125 10.219 lineto stroke 
 0 0 0 0 setcmykcolor .1 setlinewidth -1.931 10.219 moveto 7.025 10.219 lineto stroke} if
/BUZ0fs 0 def
/BUZ0cf 0 def
/BUZ0cat {exch dup length 2 index length add string dup dup 4 2 roll copy length 4 -1 roll putinterval} bind def
/BUZ0ff {dup FontDirectory exch known not {dup dup length string cvs (|______) exch BUZ0cat cvn
dup FontDirectory exch known {exch pop} {pop} ifelse} if findfont} bind def
/BUZ0SF {/BUZ0fs exch def BUZ0fs BUZ0fs neg matrix scale makefont setfont} bind def
/BUZ0sf {BUZ0ff dup /BUZ0cf exch def exch BUZ0SF} bind def
/BUZ0vsf {BUZ0ff 3 1 roll .001 mul exch .001 mul exch matrix scale makefont dup /BUZ0cf exch def exch BUZ0SF} bind def
end QVDEF restore
)eps";

}  // namespace

// Every call returns a reference to one static string. C++ initializes that string once, on the
// first call, and does so safely even when several threads call at once.
const std::string& placeholder_eps() {
    static const std::string text = [] {
        std::string out(k_placeholder_lines);
        // The raw literal's lines end with LF, as they are written in this source file. Each LF is
        // turned into a CR, so every line of the result ends with a lone CR and no line ends with
        // CR LF.
        std::replace(out.begin(), out.end(), '\n', '\r');
        return out;
    }();
    return text;
}

// Returns nullopt when the folder cannot be had or the write fails. Otherwise it returns the path
// of the file.
std::optional<std::filesystem::path> save_empty_eps_file(const plugin_context& context) {
    const auto folder = temporary_equation_folder(context);
    if (!folder) return std::nullopt;
    const std::filesystem::path file = *folder / k_placeholder_file_name;
    std::error_code ec;
    // An existing file is returned as it is, and its content is never compared with
    // placeholder_eps. When exists itself reports an error it answers false, so the code goes on
    // and tries to write the file.
    if (std::filesystem::exists(file, ec)) return file;
    if (!qv::platform::replace_file(file, placeholder_eps()).ok) return std::nullopt;
    return file;
}

}  // namespace qv::plugin
