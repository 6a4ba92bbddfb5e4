// if: operands become files, compared by their first lines as numbers or by their whole contents.
#include "flow/condition.h"

#include <string>

#include "core/text.h"

namespace {

// The operand's file name into file; a literal is first written to its temporary value file.
// False, with the failure set, when that file could not be written.
bool resolve_operand(RunState& run, VariableStore& values, OperandKind kind, const LineBuffer& name,
                     const char* temp_name, std::string& file) {
    if (kind == OperandKind::variable) {
        file = variable_file_name(name.view(), run.names());
    } else if (kind == OperandKind::return_file) {
        file = return_file_name(name.view(), run.names());
    } else {
        file = temp_name;
        if (!values.write_literal(temp_name, name.view())) {
            run.fail(message::write_error.around(file));
            return false;
        }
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

// Opens the operand's file, or takes its literal; false when the file cannot be opened.
bool open_operand(VariableStore& values, OperandKind kind, const LineBuffer& name,
                  const std::string& file, Operand& operand) {
    if (kind == OperandKind::value) {
        operand.take_literal(name.view());
        return true;
    }
    values.open_value(operand.file(), file, ValueReading::at_once);
    return !operand.file().failed();
}

// Both operands in step, one character from each, line breaks included.
bool same_contents(Operand& first, Operand& second) {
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

// The five lines after "if": the first operand into cmd_line, the second into arg_line.
bool read_command(RunState& run, OperandKind& first_kind, ComparisonType& type,
                  OperandKind& second_kind) {
    CommandLines lines(run, Command::if_condition);
    if (!lines.read(run.cmd_line)) return false;
    first_kind = operand_kind(run.cmd_line.view());
    if (!lines.read(run.cmd_line)) return false;
    if (!lines.read(run.arg_line)) return false;
    type = comparison_type(run.arg_line.view());
    if (!lines.read(run.arg_line)) return false;
    second_kind = operand_kind(run.arg_line.view());
    return lines.read(run.arg_line);
}

// Compares the two operands by the type; the numeric types read the first lines of files into
// cmd_line and arg_line.
bool compare_operands(LineBuffer& first_line, LineBuffer& second_line, ComparisonType type,
                      Operand& first, Operand& second) {
    if (!is_numeric(type)) return comparison_holds(type, same_contents(first, second));
    const int32_t a = first.first_number(first_line);
    const int32_t b = second.first_number(second_line);
    return comparison_holds(type, a, b);
}

// The skip of a condition that fails: every line read as plain text, nested ifs not counted.
Next skip_to_endif(RunState& run) {
    do {
        if (!run.read_part(run.cmd_line, Part::skipped)) return Next::abort;
    } while (!(run.cmd_line == rule_of(Part::skipped).end_line));
    return Next::loop_head;
}

}  // namespace

Next run_if(RunState& run, VariableStore& values) {
    OperandKind first_kind = OperandKind::variable;
    OperandKind second_kind = OperandKind::variable;
    ComparisonType type = ComparisonType::equals;
    if (!read_command(run, first_kind, type, second_kind)) return Next::abort;

    // Both literals are taken before either file is opened, so a variable named like the
    // other operand's temporary file reads that literal: its file is written first.
    std::string first_file;
    std::string second_file;
    if (!resolve_operand(run, values, first_kind, run.cmd_line, first_literal_file, first_file) ||
        !resolve_operand(run, values, second_kind, run.arg_line, second_literal_file,
                         second_file)) {
        return Next::abort;
    }
    const bool reads_literal_file =
        (first_kind != OperandKind::value && VariableStore::is_literal_file(first_file)) ||
        (second_kind != OperandKind::value && VariableStore::is_literal_file(second_file));
    if (reads_literal_file) {
        if (std::string failure = values.settle_literals(); !failure.empty()) {
            return run.fail(failure);
        }
    }

    Operand first;
    if (!open_operand(values, first_kind, run.cmd_line, first_file, first)) {
        if (first.file().read_error()) return run.fail(first.file().read_error_message());
        return run.fail(message::no_first_operand, first_file);
    }
    Operand second;
    if (!open_operand(values, second_kind, run.arg_line, second_file, second)) {
        if (second.file().read_error()) return run.fail(second.file().read_error_message());
        return run.fail(message::no_second_operand, second_file);
    }

    const bool holds = compare_operands(run.cmd_line, run.arg_line, type, first, second);
    // A read error is no end of the text: the comparison is not decided by it.
    if (first.file().read_error()) return run.fail(first.file().read_error_message());
    if (second.file().read_error()) return run.fail(second.file().read_error_message());
    first.file().close();
    second.file().close();
    run.last_condition = holds ? ConditionOutcome::held : ConditionOutcome::failed;
    return holds ? Next::loop_head : skip_to_endif(run);
}

JudgedCondition judge_condition(VariableStore& values, const ConditionLines& condition,
                                NameEncoding names) {
    LineBuffer first_line;
    LineBuffer second_line;
    first_line.assign(condition.first_name);
    second_line.assign(condition.second_name);
    const auto file_of = [names](OperandKind kind, const LineBuffer& name) {
        return kind == OperandKind::return_file ? return_file_name(name.view(), names)
                                                : variable_file_name(name.view(), names);
    };
    const std::string first_file = file_of(condition.first_kind, first_line);
    const std::string second_file = file_of(condition.second_kind, second_line);
    Operand first;
    Operand second;
    const auto failed = [](Operand& operand, Enclosed message, const std::string& file) {
        if (operand.file().read_error()) return operand.file().read_error_message();
        return std::string(message.around(file));
    };
    if (!open_operand(values, condition.first_kind, first_line, first_file, first)) {
        return {false, failed(first, message::no_first_operand, first_file)};
    }
    if (!open_operand(values, condition.second_kind, second_line, second_file, second)) {
        return {false, failed(second, message::no_second_operand, second_file)};
    }
    const bool holds = compare_operands(first_line, second_line, condition.type, first, second);
    std::string failure;
    if (first.file().read_error()) failure = first.file().read_error_message();
    if (second.file().read_error()) failure = second.file().read_error_message();
    first.file().close();
    second.file().close();
    return {holds && failure.empty(), failure};
}
