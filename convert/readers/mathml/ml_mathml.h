// The MathML reader: presentation markup from any source (another editor, a web page, the clipboard, our own
// writer) into the converter tree, and from there into QVF text. It also finds the native-format and TeX
// annotations and the comment that our writer puts beside an equation, so that a caller can prefer them to the
// markup.
#pragma once

#include "convert/readers/ml_reader_frame.h"
#include "convert/tree/ml_attribute.h"
#include "convert/xml/ml_xml.h"
#include "core/qvf/ceqn_import_mgr.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMlTemplate;
class CMlBox;

// The child nodes of a node in order, taken once: the library's node list finds an item by walking the siblings
// before it.
using CMlChildNodes = std::vector<CMlXMLNode>;
class CMlFence;
class CMlMultiScript;

class CMlMathML {
public:
    // How deep elements may nest in the markup the reader walks: each level costs a few stack frames, in the
    // reader now and in every output of the tree later.
    static constexpr int kMaxReadDepth = ceqn_qvf_max_nesting;
    // The most elements and characters one read takes in: no more than the nodes one equation of the editor may
    // have (a text of a million letters made a million nodes, gigabytes, for an equation the editor then refused).
    static constexpr std::size_t kMaxItems = ceqn_qvf_max_nodes;

    explicit CMlMathML(const cml_import_settings_t& settings);
    virtual ~CMlMathML();
    CMlMathML(const CMlMathML&) = delete;
    CMlMathML& operator=(const CMlMathML&) = delete;

    // The tree of the math element that the settings' math_index names (1-based).
    bool ReadMathML(const std::string& text);
    // How many math elements the text holds (a math element inside another does not count); builds no tree.
    bool ReadMathML(const std::string& text, std::int16_t& count);
    // The comment just before the chosen math element and its "Quorvelix" and "TeX" annotation texts.
    bool GetQvfData(const std::string& text, std::string& comment, std::string& native, std::string& tex);

    // A text parsed once with its math elements in order (a math element inside another is not one of them), for
    // a file of many equations: reading element n from it gives what the text read with math_index n gives,
    // without parsing the text again for each.
    struct Parsed {
        CMlXMLTree document;
        std::vector<CMlXMLElement> maths;
    };
    bool Parse(const std::string& text, Parsed& parsed);
    // The tree of math element n (1-based) of a parsed text; the settings' math_index is not asked.
    bool ReadMathML(const Parsed& parsed, int n);
    bool GetQvfData(const Parsed& parsed, int n, std::string& comment, std::string& native, std::string& tex);
    // False, reporting nothing, when the tree gives no QVF text.
    bool OutputQvf(std::string& out) { return frame_.OutputQvf(out); }

    CMlTopEquation* GetRoot() const { return frame_.GetRoot(); }

    // The text as the XML parser is given it: the DOCTYPE that names the entity set, XML declarations after it
    // (and, when the settings ask, a stylesheet instruction) turned into comments. False (code 5) when a
    // DOCTYPE that is to be replaced does not end. `lines_put_before`: the lines added in front of the text.
    bool CleanUp(std::string& text, const char* entry, std::size_t& lines_put_before) const;

    // Style attributes of an element applied to an attribute.
    void ReadMathVariant(const CMlXMLElement& element, CMlAttribute& attribute);
    static int ParseColor(const std::string& text);
    static void ReadSizeValue(const std::string& text, CMlAttribute& attribute);
    // The text without leading and trailing blanks, carriage returns and line feeds.
    static std::string TrimBlanks(const std::string& text);
    static unsigned int MapUnicode(unsigned int code);
    static std::vector<std::string> SplitWords(const std::string& text);
    static std::vector<std::string> SplitCharacters(const std::string& text);
    // The fence code of a bracket text, -1 when the delimiter table has none or its sign is no fence's.
    static int GetFenceCode(const std::string& text, unsigned int code);

private:
    // The lookahead of a child walk: the nodes after the one being read, from position `next` (an element) up to
    // `end`. An integral or large operator takes the next element as its body; a body that is itself such a sign
    // takes the element after it in turn, from the same walk. `last` is where the reader that takes elements
    // writes the position of the last one it took; the walk goes on after it.
    struct Lookahead {
        const CMlChildNodes* walk = nullptr;
        std::size_t next = 0;
        std::size_t end = 0;
        std::size_t* last = nullptr;

        // The next element, when the walk has one that nobody has taken yet.
        bool Available() const { return walk != nullptr && last != nullptr && next < end && *last < next; }
    };
    // The lookahead from position `from` of a walk on: its first element before `end`, or none.
    static Lookahead LookaheadFrom(const CMlChildNodes& walk, std::size_t from, std::size_t end, std::size_t* last);

    bool Parse(const std::string& text, const char* entry, CMlXMLTree& document) const;
    bool FindMathElement(const CMlXMLNode& node, CMlXMLElement& found, std::string& name, int wanted, int& counter);
    static void CollectMathElements(const CMlXMLNode& node, std::vector<CMlXMLElement>& maths);
    // What ReadMathML and GetQvfData do with the math element they found.
    bool ReadMathElement(const CMlXMLElement& math);
    bool QvfDataOf(const CMlXMLElement& math, std::string& comment, std::string& native, std::string& tex);
    bool FindQvfAnnotation(const CMlXMLNode& node, const std::string& encoding, std::string& text);
    static std::string PrefixOf(const std::string& math_name);

    // The dispatcher and the walks over children.
    bool ReadElement(const CMlXMLNode& node, const CMlAttribute& attribute, CMlTemplate* parent,
                     const Lookahead& lookahead, int extra);
    bool ReadChildren(const CMlChildNodes& list, const CMlAttribute& attribute, CMlTemplate* parent, std::size_t start,
                      int extra);
    bool ReadChildNode(const CMlChildNodes& list, const CMlAttribute& attribute, CMlTemplate* box, int n,
                       std::size_t start);
    static CMlChildNodes ChildNodes(const CMlXMLNode& node);
    static int CountElements(const CMlChildNodes& list, std::size_t start);
    static bool GetNthElement(const CMlChildNodes& list, int n, std::size_t start, CMlXMLElement& out);
    static std::vector<CMlXMLElement> ElementChildren(const CMlXMLNode& node);
    // The first non-blank character of the element's text content, and how many text nodes hold one.
    static bool GetText(const CMlXMLNode& element, std::string& text, unsigned int& code, int& count);
    bool ReadSemantics(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMStyle(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMPhantom(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMAction(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);

    // Rows, fences and tables.
    bool ReadMRow(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    // The element children of an element as one row: brackets pair into fences as in "mrow".
    bool ReadRow(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent, int extra);
    // The row a fence template is written as; read is false (and nothing is read) for any other row.
    bool ReadFenceRow(const std::vector<CMlXMLElement>& elements, const CMlAttribute& attribute, CMlTemplate* parent,
                      bool& read);
    CMlFence* CreateFence(const std::string& open, const std::string& close, unsigned int open_code,
                          unsigned int close_code, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMFenced(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMTable(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    static bool IsPileTable(const CMlXMLElement& table);
    // How many tables ("mtable") start before this one in the document.
    static int TablesBefore(const CMlXMLNode& table);

    // Fractions, roots and enclosures.
    bool ReadMFrac(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMRoot(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent, bool square,
                   bool right_to_left);
    bool ReadMEnclose(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);

    // Tokens.
    bool ReadToken(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent,
                   const Lookahead& lookahead);
    // operator: the text of an "mo", whose characters are operators: one the symbol table knows is that symbol,
    // also where the code page has it ("<mo>&#xB1;</mo>" is the plus-minus operator, not a text character).
    bool ReadTextNode(const CMlXMLNode& node, const CMlAttribute& attribute, CMlTemplate* parent,
                      const Lookahead& lookahead, const std::string& mathvariant, bool operator_text);
    bool ReadHighCharacter(unsigned int code, const std::string& text, const CMlAttribute& attribute,
                           CMlTemplate* parent, const Lookahead& lookahead, bool operator_text);
    bool TakeBody(CMlBox* body, const CMlAttribute& attribute, const Lookahead& lookahead);
    bool CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent);
    bool CreateSymbol(int id, const CMlAttribute& attribute, CMlTemplate* parent);
    void NormalizeCharacter(const std::string& text, CMlAttribute& attribute);
    bool ReadMSpace(const CMlXMLElement& element, CMlTemplate* parent);
    bool ReadMs(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);

    // Scripts, under- and over-scripts, multiscripts.
    bool ReadMScript(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent, bool sub,
                     bool super, const Lookahead& lookahead);
    bool ReadMUnderOver(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent, bool under,
                        bool over, const Lookahead& lookahead);
    bool ReadMMultiScript(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);

    // Content markup. An operator reader gets the apply's operator element, the apply's child nodes, the style
    // attribute, the box it writes into, the index of the node after the operator and the operator's name.
    // Argument k is the k-th element from the start index.
    struct Apply {
        const CMlXMLElement& op;
        const CMlChildNodes& list;
        const CMlAttribute& attribute;
        CMlTemplate* target;
        std::size_t start;
        const std::string& name;
    };
    bool ReadApply(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    // own: the apply's operator element (null when it has none), inner its name.
    static bool NeedsParentheses(const CMlXMLElement& apply, const CMlXMLElement& own, const std::string& inner);
    // The given occurrence (-1 the first) of a bound variable: its variable and degree as the whole text of
    // their content.
    bool GetBvarValue(const CMlChildNodes& list, std::size_t start, int occurrence, std::string& variable,
                      std::string& degree, bool& found);
    bool GetDegreeValue(const CMlChildNodes& list, std::size_t start, std::string& degree, bool& found);
    bool GetDomainOfApplicationValue(const CMlChildNodes& list, std::size_t start, std::string& domain, int& position);
    // The position (1-based among the elements from start) of the occurrence-th element of that name (-1 the
    // first), -1 when there is none; with the element itself.
    static int FindElement(const CMlChildNodes& list, const char* name, int occurrence, std::size_t start,
                           CMlXMLElement* found = nullptr);
    static int CountBvars(const CMlChildNodes& list, std::size_t start);
    // The text content of an element, each text node without its surrounding blanks, in document order.
    static std::string GetWholeText(const CMlXMLNode& element);
    // Text with characters above the ASCII range: runs of ASCII as CreateCharacter makes them, each other
    // character as its symbol, or its special text, or itself.
    bool CreateText(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent);
    // Arguments from..to (1-based from the start index) with a name between two of them.
    bool ReadArgumentList(const Apply& a, CMlTemplate* box, int from, int to, const char* separator);
    // "f(a, b)": a parenthesised list of arguments 1 to n.
    bool ReadParenthesisedArguments(const Apply& a);
    // A script node of one post-script column: superscript only (true) or subscript only.
    CMlMultiScript* NewScriptNode(const CMlAttribute& attribute, CMlTemplate* target, bool superscript);

    // "divide": a vertical fraction of arguments 1 and 2.
    bool CreateFraction(const Apply& a);
    // Infix operators.
    bool ReadInfixOperator(const Apply& a);
    bool ReadNot(const Apply& a);
    bool ReadTendsto(const Apply& a);
    // Functions, scripts and enclosures.
    bool ReadPower(const Apply& a);
    bool ReadRoot(const Apply& a);
    bool ReadAbs(const Apply& a);
    bool ReadConjugate(const Apply& a);
    bool ReadFloorCeiling(const Apply& a);
    bool ReadFactorial(const Apply& a);
    bool ReadFactorof(const Apply& a);
    bool ReadQuotient(const Apply& a);
    bool ReadMaxMin(const Apply& a);
    bool ReadGcdLcm(const Apply& a);
    bool ReadComplexPart(const Apply& a);
    bool ReadExp(const Apply& a);
    bool ReadLn(const Apply& a);
    bool ReadLog(const Apply& a);
    bool ReadTrig(const Apply& a);
    bool ReadMean(const Apply& a);
    bool ReadDeterminant(const Apply& a);
    bool ReadTranspose(const Apply& a);
    bool ReadInverse(const Apply& a);
    bool ReadSelector(const Apply& a);
    bool ReadDomain(const Apply& a);
    bool ReadCsymbolApply(const Apply& a);
    bool ReadCiApply(const Apply& a);
    bool ReadFnApply(const Apply& a);
    // Calculus and bound variables.
    bool ReadInt(const Apply& a);
    bool ReadDiff(const Apply& a);
    bool ReadPartialDiff(const Apply& a);
    bool ReadDivergence(const Apply& a);
    bool ReadSum(const Apply& a);
    bool ReadLimit(const Apply& a);
    bool ReadForall(const Apply& a);
    bool ReadUnionIntersect(const Apply& a);
    // Numbers, identifiers, constants.
    bool ReadCN(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadCI(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadConstant(const CMlXMLElement& element, const CMlAttribute& attribute, const std::string& name,
                      CMlTemplate* parent);
    bool ReadFn(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    // Intervals, vectors, matrices, sets and functions.
    bool ReadInterval(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadVector(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadMatrix(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadPiecewise(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadLambda(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);
    bool ReadSetList(const CMlXMLElement& element, const CMlAttribute& attribute, const std::string& name,
                     CMlTemplate* parent);
    bool ReadDomainOfApplication(const CMlXMLElement& element, const CMlAttribute& attribute, CMlTemplate* parent);

    int Platform() const { return frame_.GetSettings().platform; }
    int Version() const { return frame_.GetSettings().version; }
    bool MacCondition() const { return Platform() == 1 && Version() >= 510; }

    void SetNamePrefix(const std::string& prefix);
    // Takes the formatting off the nodes below node (node too) that were read in context with nothing of
    // their own.
    static void DropUnsaidFormatting(CMlBase& node, const CMlAttribute& context);

    // Counts elements or characters read; false, with the reason, past kMaxItems.
    bool CountItems(std::size_t items);

    CMlReaderFrame frame_;
    int depth_ = 0;
    std::size_t items_read_ = 0;
    // The element-name prefix of the math element being read; the one before comes back with the reader's end.
    std::optional<CMlXMLNamePrefixScope> prefix_;
};
