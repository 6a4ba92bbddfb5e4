// if: operands become files, compared by their first lines as numbers or by their whole contents.
#include "flow/condition.h"

#include <string>

#include "core/interpreter.h"
#include "core/text.h"
#include "store/variable_store.h"

static OperandKind operand_kind(const LineBuffer& line) {
    if (line == "return") return OperandKind::return_file;
    if (line == "value") return OperandKind::value;
    return OperandKind::variable;
}

static ComparisonType comparison_type(const LineBuffer& line) {
    if (line == "does not equal") return ComparisonType::does_not_equal;
    if (line == "is more than") return ComparisonType::is_more_than;
    if (line == "is less than") return ComparisonType::is_less_than;
    return ComparisonType::equals;
}

// The operand's file name into file; a literal is first written to its temporary value file.
// False after fatal_exit, when that file could not be written.
static bool resolve_operand(VariableStore& values, OperandKind kind, const LineBuffer& name,
                            const char* temp_name, std::string& file) {
    if (kind == OperandKind::variable) {
        file = variable_file_name(name.view());
    } else if (kind == OperandKind::return_file) {
        file = return_file_name(name.view());
    } else {
        file = temp_name;
        ValueWriter writer = values.create_value(file, Placement::in_place);
        writer.write_line(name.view());
        if (!writer.close()) return false;
    }
    return true;
}

// One side of a comparison: the operand's file, or a literal read as its temporary file
// holds it (the literal and a line break), from memory: the file was written from it.
class Operand {
  public:
    // A literal's text stays in the caller's buffer, which ends it with a zero.
    void take_literal(std::string_view text) {
        literal_ = text;
        from_memory_ = true;
    }
    ScriptReader& file() { return file_; }
    bool read_char(char& ch) {
        if (!from_memory_) return file_.read_char(ch);
        if (taken_ > literal_.size()) return false;
        ch = taken_ < literal_.size() ? literal_[taken_] : '\n';
        ++taken_;
        return true;
    }
    // The number the first line starts with; a file's line is read into buf.
    int32_t first_number(LineBuffer& buf) {
        if (from_memory_) return leading_integer(literal_.data());
        file_.read_line(buf);
        return leading_integer(buf.text);
    }

  private:
    ScriptReader file_;
    std::string_view literal_;
    bool from_memory_ = false;
    size_t taken_ = 0;
};

// Both files in step, one character from each, line breaks included.
static bool same_contents(Operand& first, Operand& second) {
    for (;;) {
        char a = 0;
        char b = 0;
        bool more_a = first.read_char(a);
        bool more_b = second.read_char(b);
        if (more_a != more_b) return false;
        if (!more_a) return true;
        if (a != b) return false;
    }
}

// Opens the operand's file, or takes its literal; false when the file cannot be opened.
static bool open_operand(VariableStore& values, OperandKind kind, const LineBuffer& name,
                         const std::string& file, Operand& operand) {
    if (kind == OperandKind::value) {
        operand.take_literal(name.view());
        return true;
    }
    values.open_value(operand.file(), file);
    return !operand.file().failed();
}

static bool read_command(Interpreter& in, OperandKind& first_kind, ComparisonType& type,
                         OperandKind& second_kind) {
    constexpr char kind_missing[] = "VARIABLE/RETURN/VALUE command not found!\n";
    constexpr char name_missing[] = "VARIABLE/RETURN NAME/VALUE not found!\n";
    ScriptReader& script = in.script;
    if (!script.require_line(in.cmd_line, trim_lower, kind_missing)) return false;
    first_kind = operand_kind(in.cmd_line);
    if (!script.require_line(in.cmd_line, trim_lower, name_missing)) return false;
    if (!script.require_line(in.arg_line, trim_lower, "COMPARISON TYPE not found!\n")) {
        return false;
    }
    type = comparison_type(in.arg_line);
    if (!script.require_line(in.arg_line, trim_lower, kind_missing)) return false;
    second_kind = operand_kind(in.arg_line);
    return script.require_line(in.arg_line, trim_lower, name_missing);
}

Next run_if(Interpreter& in) {
    OperandKind first_kind = OperandKind::variable;
    OperandKind second_kind = OperandKind::variable;
    ComparisonType type = ComparisonType::equals;
    if (!read_command(in, first_kind, type, second_kind)) return Next::abort;

    // Both literals are on disk before either file is opened, so a variable named like the
    // other operand's temporary file reads that literal.
    std::string first_file;
    std::string second_file;
    if (!resolve_operand(in.values, first_kind, in.cmd_line, "v0000001.var", first_file) ||
        !resolve_operand(in.values, second_kind, in.arg_line, "v0000002.var", second_file)) {
        return Next::abort;
    }

    Operand first;
    Operand second;
    if (!open_operand(in.values, first_kind, in.cmd_line, first_file, first)) {
        return fatal_exit({"Variable/return file ", first_file, " not found!\n"});
    }
    if (!open_operand(in.values, second_kind, in.arg_line, second_file, second)) {
        return fatal_exit({"Variable file ", second_file, " not found!\n"});
    }

    bool numeric = type == ComparisonType::is_more_than || type == ComparisonType::is_less_than;
    bool holds = false;
    if (numeric) {
        int32_t a = first.first_number(in.cmd_line);
        int32_t b = second.first_number(in.arg_line);
        holds = type == ComparisonType::is_more_than ? a > b : a < b;
    } else {
        bool same = same_contents(first, second);
        holds = type == ComparisonType::equals ? same : !same;
    }
    // A read error is no end of the text: the comparison is not decided by it.
    if (first.file().read_error()) return first.file().report_read_error();
    if (second.file().read_error()) return second.file().report_read_error();
    first.file().close();
    second.file().close();
    if (holds) return Next::loop_head;

    // The skip reads every line as plain text; nested ifs are not counted.
    do {
        if (!in.script.require_line(in.cmd_line, trim_lower, "ENDIF not found!\n")) {
            return Next::abort;
        }
    } while (!(in.cmd_line == "endif"));
    return numeric ? Next::next_test : Next::loop_head;
}
