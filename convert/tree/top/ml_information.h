// The "\INFORMATION" header of a conversion: the creator's platform and version as a QVF parser reads them, and
// the header the readers write before the QVF text they produce.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class CMlInformation {
public:
    CMlInformation() = default;
    virtual ~CMlInformation() = default;

    // The platform (0 Windows, 1 Mac) and the version text after "v" of a "\CREATOR" line: the first three
    // digits of the text, padded with zeros, give the version number ("5, 6, 0" 560, "7.0" 700, "9" 900).
    // False when no version row applies.
    bool SetVersionText(int platform, const std::string& text);
    // The target platform and version of a reader; the version text is made from the number.
    bool SetVersionNumber(int platform, int number);
    // Back to a new information's state, keeping the room of its texts for the next equation.
    void Reset();
    // The version code and name of the last version row whose threshold is not above the number; false when
    // there is none.
    bool LookupVersion();

    int GetPlatform() const { return platform_; }
    int GetVersionNumber() const { return version_number_; }
    // The highest symbol id the version's QVF text holds; -1 when no row applies.
    int GetVersionCode() const { return version_code_; }
    const std::string& GetVersionText() const { return version_text_; }
    const std::string& GetVersionName() const { return version_name_; }

    // The header block, dated now (local time).
    std::string WriteInformation() const;
    // The same, dated at the given local time.
    std::string WriteInformation(const std::tm& when) const;

private:
    std::int16_t platform_ = 0;
    std::string version_text_;
    std::int16_t version_number_ = 0;
    std::int16_t version_code_ = -1;
    std::string version_name_;
};
