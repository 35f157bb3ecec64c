// What the leak checker of the sanitized build is told to pass over: memory two libraries keep, not ours.
// - Debian's Xerces-C 3.2 loses the entity record of every external DTD subset it scans (its fix for
//   CVE-2018-1311 trades the use-after-free for a leak); the XML layer scans the bundled entity set once per
//   process, so every program that reads XML once (SVG pictures, MathML, Word's Office Math, the update check's
//   answer, File Open) reports it.
// - Fontconfig keeps the patterns of every face it has matched for the life of the process; the first
//   document or example that names a face not matched before leaves them behind. The font service shares
//   the process's configuration (the window toolkit has loaded it already), which lives until exit, so
//   every program that measures or lists faces reports what fontconfig keeps in it.
// Linked as an object into the test programs and fuzz targets that read XML or match faces, and into the
// command-line program when it is built with the sanitizers.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:xercesc_3_2::XercesDOMParser::loadGrammar\n"
           "leak:libfontconfig.so\n";
}

// The leak checker names the suppressions it used at exit; in a program whose standard error is part of
// what it does (the command-line program's messages), that list would read as a message of its own.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
