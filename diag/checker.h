// The checker: a script's mistakes found without running it (talvero --check).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/name_rule.h"
#include "core/script_source.h"
#include "diag/findings.h"

struct CheckSettings {
    std::vector<std::string> ignore;  // codes silenced for the whole check
    bool hint_codepage = false;       // say so when the text looks written in a DOS code page
    NameEncoding names = NameEncoding::utf8;  // how the script's bytes make a name's characters
    // Asked now and then while the script is walked: true stops the check without a verdict,
    // as when a newer text makes it useless.
    std::function<bool()> cancelled;
};

struct CheckCounts {
    int errors = 0;
    int warnings = 0;
    int silenced = 0;
    std::string unchecked;  // why a script that opens has no verdict; empty otherwise
    bool cancelled = false;  // the check was stopped by CheckSettings::cancelled
};

// Reads the script as a run would read it and hands each finding to sink, in line order; its
// programs are looked up in its folder. Reads no value file, writes none, starts nothing.
// False when the script cannot be read, or the check cannot have what it needs
// (counts.unchecked says why): then no finding counts.
bool check_source(const ScriptSource& script, const CheckSettings& settings, FindingSink& sink,
                  CheckCounts& counts);
// The check of the file at path, its programs looked up in the current directory, where a run
// started here looks them up.
bool check_file(const std::string& path, const CheckSettings& settings, FindingSink& sink,
                CheckCounts& counts);
