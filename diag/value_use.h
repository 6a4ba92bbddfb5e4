// ValueUse: the value files a script's own commands write, and whether it starts programs,
// gathered in one walk of the whole text, for the hint on a file that nothing makes.
#pragma once

#include <set>
#include <string>

#include "diag/script_walker.h"

class ValueUse {
  public:
    // Every read of the walk, with the walk's state after it.
    void take(const WalkRead& r, const WalkState& s);
    // Whether a variable block or a userinput of the script names the file (as "x.var").
    bool written(const std::string& file) const { return written_.count(file) != 0; }
    // A # line may make any file.
    bool starts_programs() const { return starts_programs_; }

  private:
    std::set<std::string> written_;
    bool starts_programs_ = false;
};
