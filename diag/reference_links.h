// Reference links: where in the language reference each finding code is explained, as a
// file: URI with the section's anchor, and the section's own text for reports that carry it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "diag/finding_codes.h"

// text for a URI: every byte that is no unreserved character, nor one of kept, as %XX.
std::string percent_encoded(std::string_view text, std::string_view kept);

// The anchor of a code's section, as Markdown renderers make it from the heading
// "TVR113: goto cut off": "tvr113-goto-cut-off".
std::string code_anchor(const FindingKind& kind);

class ReferenceLinks {
  public:
    // reference: the path of the reference document; empty when there is none.
    explicit ReferenceLinks(std::string reference);
    bool any() const { return !base_.empty(); }
    // The link to a code's section; empty without a reference.
    std::string link(std::string_view id) const;
    // The text of a code's section (its first paragraph), read from the reference once;
    // empty where it has none.
    const std::string& help(std::string_view id);

  private:
    std::string path_;
    std::string base_;  // file: URI of the document
    bool read_ = false;
    std::map<std::string, std::string, std::less<>> sections_;
};
