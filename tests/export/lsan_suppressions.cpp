// Debian's Xerces-C 3.2 loses the entity record of every external DTD subset it scans (its fix for
// CVE-2018-1311 trades the use-after-free for a leak). The XML layer scans the bundled entity set once per
// process (here for SVG pictures), so this one record is the only leak to ignore.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XercesDOMParser::loadGrammar\n"; }
