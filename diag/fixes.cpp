// Fixes: a checker's request spelled out on the physical line it names, and edits made.
#include "diag/fixes.h"

#include <algorithm>

#include "core/text.h"

namespace {

// A fix rewrites a line of a command, never one long enough to be read in pieces.
constexpr size_t longest_line = 1024;

std::string joined(const std::vector<std::string>& lines, std::string_view lead,
                   std::string_view trail, std::string_view ending) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text.append(ending);
        text.append(lead).append(lines[i]);
    }
    return text.append(trail);
}

bool spell_line(ScriptBytes bytes, const FixRequest& request, Fix& fix) {
    char buffer[longest_line + 1];
    const long got = bytes.read_at(buffer, sizeof buffer, request.start);
    if (got <= 0) return false;
    std::string_view raw(buffer, static_cast<size_t>(got));
    const size_t lf = raw.find('\n');
    if (lf == std::string_view::npos && raw.size() > longest_line) return false;
    std::string_view content = raw.substr(0, lf);
    std::string_view ending = "\n";
    if (!content.empty() && content.back() == '\r' && lf != std::string_view::npos) {
        content.remove_suffix(1);
        ending = "\r\n";
    }
    if (content.find_first_of(std::string_view("\r\0\x1a", 3)) != std::string_view::npos) {
        return false;
    }
    const std::string_view middle = trim_view(content);
    if (middle != request.trimmed) return false;
    const size_t lead = static_cast<size_t>(middle.data() - content.data());
    const std::string_view trail = content.substr(lead + middle.size());
    fix.edits.push_back(
        {request.line, 1, joined(request.new_lines, content.substr(0, lead), trail, ending)});
    return true;
}

// Lines added after the last line of the text: that line kept, or, when the text ends with a
// line end, its empty last line replaced with them and a line end of their own.
bool spell_addition(ScriptBytes bytes, const FixRequest& request, Fix& fix) {
    char buffer[1 << 16];
    int64_t offset = 0;
    int64_t line = 1;
    std::string last;  // the bytes of the line after the last line feed
    std::string_view ending = "\n";
    bool cr = false;
    for (;;) {
        const long got = bytes.read_at(buffer, sizeof buffer, offset);
        if (got < 0) return false;
        if (got == 0) break;
        for (long i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\x1a') return false;
            if (c == '\n') {
                ++line;
                ending = cr ? "\r\n" : "\n";
                last.clear();
            } else if (last.size() <= longest_line) {
                last.push_back(c);
            }
            cr = c == '\r';
        }
        offset += got;
    }
    if (last.size() > longest_line) return false;
    std::string text = last.empty() ? std::string() : last + std::string(ending);
    text += joined(request.new_lines, "", "", ending);
    if (last.empty()) text += ending;
    fix.edits.push_back({line, 1, std::move(text)});
    return true;
}

// Where each line of text starts, and where its text ends before its line end.
struct LineSpan {
    size_t start;
    size_t end;
};
std::vector<LineSpan> line_spans(std::string_view text) {
    std::vector<LineSpan> spans;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            spans.push_back({start, text.size()});
            return spans;
        }
        spans.push_back({start, lf > start && text[lf - 1] == '\r' ? lf - 1 : lf});
        start = lf + 1;
    }
}

}  // namespace

bool spell_fix(ScriptBytes bytes, const FixRequest& request, Fix& fix) {
    fix = Fix{request.title, request.sure, {}};
    if (request.new_lines.empty()) return false;
    return request.line == 0 ? spell_addition(bytes, request, fix)
                             : request.start >= 0 && spell_line(bytes, request, fix);
}

std::string apply_fixes(std::string_view text, const std::vector<Fix>& fixes,
                        std::vector<const Fix*>* applied) {
    const std::vector<LineSpan> spans = line_spans(text);
    const int64_t count = static_cast<int64_t>(spans.size());
    std::vector<const Fix*> order;
    for (const Fix& fix : fixes) {
        if (!fix.edits.empty()) order.push_back(&fix);
    }
    std::stable_sort(order.begin(), order.end(), [](const Fix* a, const Fix* b) {
        return a->edits.front().line < b->edits.front().line;
    });
    std::vector<const FixEdit*> edits;
    std::vector<const Fix*> made;
    for (const Fix* fix : order) {
        bool fits = true;
        for (const FixEdit& e : fix->edits) {
            fits = fits && e.line >= 1 && e.lines >= 1 && e.line + e.lines - 1 <= count;
            for (const FixEdit* other : edits) {
                fits = fits && (e.line + e.lines <= other->line || other->line + other->lines <= e.line);
            }
        }
        if (!fits) continue;
        for (const FixEdit& e : fix->edits) edits.push_back(&e);
        made.push_back(fix);
    }
    std::sort(edits.begin(), edits.end(),
              [](const FixEdit* a, const FixEdit* b) { return a->line > b->line; });
    std::string result(text);
    for (const FixEdit* e : edits) {
        const size_t from = spans[static_cast<size_t>(e->line - 1)].start;
        const size_t to = spans[static_cast<size_t>(e->line + e->lines - 2)].end;
        result.replace(from, to - from, e->text);
    }
    if (applied != nullptr) *applied = std::move(made);
    return result;
}
