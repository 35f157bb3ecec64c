// What the QVF reader has to tell the person a file is opened for: that it was written by another
// version (and whether to keep asking), and that it holds a stretchy symbol this version does not
// know. The reader never shows anything itself: whoever reads on a person's behalf installs a
// receiver for the length of the read, so that command-line jobs, converters and the editor reading
// its own text back stay silent without asking the reader to be.
#pragma once

#include <string>

class ceqn_reader_reports {
public:
    virtual ~ceqn_reader_reports() = default;
    // The version alert; false when the person asks not to be alerted about such files again.
    virtual bool version_alert(const std::string& text) = 0;
    // A stretchy-symbol code beyond those this version knows; the symbol is left out.
    virtual void unsupported_variable(const std::string& text) = 0;
    // A character item whose number names no character: it is read as a question mark. The text
    // names the item and its number. Whoever does not listen for it lets it pass.
    virtual void replaced_character(const std::string& text) { (void)text; }
};

// Shows the reports in message boxes of the installed ui services (captioned "Quorvelix").
class ceqn_message_box_reports final : public ceqn_reader_reports {
public:
    bool version_alert(const std::string& text) override;
    void unsupported_variable(const std::string& text) override;
};

// The receiver in use, or null when nobody listens.
ceqn_reader_reports* ceqn_installed_reader_reports();

// Installs a receiver (null: nobody listens) for its own lifetime and puts back the one before it.
class ceqn_scoped_reader_reports {
public:
    explicit ceqn_scoped_reader_reports(ceqn_reader_reports* reports);
    ~ceqn_scoped_reader_reports();
    ceqn_scoped_reader_reports(const ceqn_scoped_reader_reports&) = delete;
    ceqn_scoped_reader_reports& operator=(const ceqn_scoped_reader_reports&) = delete;

private:
    ceqn_reader_reports* previous_;
};
