// Reference links: anchors made from the catalogue's titles, sections read from the document.
#include "diag/reference_links.h"

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/folder.h"

namespace {

// A path as a file: URI, a Windows drive path given its leading slash and '/' for '\\'.
std::string file_uri(std::string path) {
    for (char& c : path) c = c == '\\' ? '/' : c;
    return std::string(path.empty() || path[0] == '/' ? "file://" : "file:///") +
           percent_encoded(path, "/:");
}

}  // namespace

std::string percent_encoded(std::string_view text, std::string_view kept) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || kept.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string code_anchor(const FindingKind& kind) {
    std::string heading = std::string(kind.id) + ": " + std::string(kind.title);
    std::string anchor;
    for (char c : heading) {
        if (c >= 'A' && c <= 'Z') {
            anchor += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            anchor += c;
        } else if (c == ' ') {
            anchor += '-';
        }
    }
    return anchor;
}

ReferenceLinks::ReferenceLinks(std::string reference) : path_(std::move(reference)) {
    if (!path_.empty()) base_ = file_uri(path_);
}

std::string ReferenceLinks::link(std::string_view id) const {
    if (base_.empty()) return {};
    int count = 0;
    const FindingKind* kinds = finding_kinds(count);
    for (int i = 0; i < count; ++i) {
        if (kinds[i].id == id) return base_ + "#" + code_anchor(kinds[i]);
    }
    return {};
}

// Sections are headed "#### TVRnnn: title"; the paragraph after the heading is the help.
const std::string& ReferenceLinks::help(std::string_view id) {
    if (!read_ && !path_.empty()) {
        read_ = true;
        // Read whole through the platform's calls: the C++ streams would bring their locales
        // into every run's binary.
        std::string whole;
        if (const int fd = file_open_read(Folder{}, path_.c_str()); fd >= 0) {
            char block[4096];
            for (long n; (n = file_read(fd, block, sizeof block)) > 0;) {
                whole.append(block, static_cast<size_t>(n));
            }
            file_close(fd);
        }
        std::string line;
        std::string current;
        for (size_t at = 0; at < whole.size();) {
            const size_t lf = std::min(whole.find('\n', at), whole.size());
            line.assign(whole, at, lf - at);
            at = lf + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("#### TVR", 0) == 0 && line.size() > 11) {
                current = line.substr(5, 6);
                sections_[current];
            } else if (line.rfind("#", 0) == 0) {
                current.clear();
            } else if (!current.empty()) {
                std::string& text = sections_[current];
                if (line.empty()) {
                    if (!text.empty()) current.clear();  // the first paragraph only
                } else {
                    if (!text.empty()) text += ' ';
                    text += line;
                }
            }
        }
    }
    static const std::string none;
    auto found = sections_.find(id);
    return found == sections_.end() ? none : found->second;
}
