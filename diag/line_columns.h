// LineColumns: the column where each line's text begins once its leading blanks are trimmed,
// for the report forms that give one, read forward through the script as findings come.
#pragma once

#include <cstdint>
#include <string>

#include "core/script_source.h"

class LineColumns {
  public:
    explicit LineColumns(const ScriptSource& script) : script_(script) {}
    LineColumns(const LineColumns&) = delete;
    LineColumns& operator=(const LineColumns&) = delete;
    ~LineColumns();
    // The 1-based column of the first character of the line that is no blank or tab (a CR,
    // which the line rule drops, is not counted); 1 for a blank or missing line.
    int column(int64_t line);

  private:
    int next();  // the next byte, or -1 at the end
    void restart();

    const ScriptSource& script_;
    std::string block_;  // the bytes of a file read so far, one block at a time
    size_t at_ = 0;      // the next byte: in block_, or in the text in memory
    int64_t offset_ = 0; // of the next block in the file
    int64_t line_ = 1;   // the line the next byte stands in
    int handle_ = -1;
    bool opened_ = false;
    int64_t last_line_ = 0;  // the line asked last, its column found: findings share lines
    int last_column_ = 1;
};
