// goto: a search of the script from the program start for the first line equal to the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/run_state.h"
#include "core/text.h"
#include "platform/file_identity.h"

class ScriptReader;
struct LineBuffer;

// The rule of every goto search, one line at a time from the program start: blank lines and
// the target line of each goto command are no candidates; letter case and the blanks at
// either end do not count. The run and the checker search by it.
class GotoRule {
  public:
    enum class Line { passed_over, differs, target };
    explicit GotoRule(std::string_view lowered_target) : target_(lowered_target) {}
    // The next line of the search, trimmed.
    Line take(std::string_view trimmed) {
        if (trimmed.empty()) return Line::passed_over;
        if (passing_target_line_) {
            passing_target_line_ = false;
            return Line::passed_over;
        }
        if (equals_lowered(trimmed, keyword::go_to)) {
            passing_target_line_ = true;
            return Line::passed_over;
        }
        return equals_lowered(trimmed, target_) ? Line::target : Line::differs;
    }

  private:
    std::string_view target_;
    bool passing_target_line_ = false;
};

// Where a goto search ended.
enum class SearchEnd { found, end_of_text, stream_failed };

// The search itself: from start, the first candidate equal to target (lowered, trimmed); on
// found, resume is the position after it. Candidates are read into spill when they do not lie
// whole in the reader's buffer.
SearchEnd search_target(ScriptReader& script, int64_t start, std::string_view target,
                        LineBuffer& spill, int64_t& resume);

// The answers of completed searches: target to resume position, valid while the script file
// shows the identity it had when they were found.
class JumpCache {
  public:
    static constexpr size_t capacity = 256;

    // Forgets every answer when now is not the identity they were found under; false then.
    bool holds_for(const FileIdentity& now);
    bool find(std::string_view target, int64_t& resume) const;
    // When full, the answers so far are forgotten first, so the cache stays small.
    void add(std::string_view target, int64_t resume);
    void clear() { jumps_.clear(); }
    size_t size() const { return jumps_.size(); }

  private:
    FileIdentity identity_;
    std::unordered_map<std::string, int64_t> jumps_;
};

Next run_goto(RunState& run, JumpCache& jumps);
