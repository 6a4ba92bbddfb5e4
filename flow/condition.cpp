// if: operands become files, compared by their first lines as numbers or by their whole contents.
#include "flow/condition.h"

#include <string>

#include "core/text.h"

OperandKind operand_kind(std::string_view lowered) {
    if (lowered == keyword::return_file) return OperandKind::return_file;
    if (lowered == keyword::value) return OperandKind::value;
    return OperandKind::variable;
}

ComparisonType comparison_type(std::string_view lowered) {
    if (lowered == keyword::does_not_equal) return ComparisonType::does_not_equal;
    if (lowered == keyword::is_more_than) return ComparisonType::is_more_than;
    if (lowered == keyword::is_less_than) return ComparisonType::is_less_than;
    return ComparisonType::equals;
}

namespace {

// The operand's file name into file; a literal is first written to its temporary value file.
// False, with the failure set, when that file could not be written.
bool resolve_operand(RunState& run, VariableStore& values, OperandKind kind, const LineBuffer& name,
                     const char* temp_name, std::string& file) {
    if (kind == OperandKind::variable) {
        file = variable_file_name(name.view());
    } else if (kind == OperandKind::return_file) {
        file = return_file_name(name.view());
    } else {
        file = temp_name;
        ValueWriter writer = values.create_value(file);
        writer.write_line(name.view());
        if (!writer.close()) {
            run.fail(writer.failure());
            return false;
        }
    }
    return true;
}

// Both files in step, one character from each, line breaks included.
bool same_contents(ScriptReader& first, ScriptReader& second) {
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
    if (!run.read_part(run.cmd_line, Part::first_kind)) return false;
    first_kind = operand_kind(run.cmd_line.view());
    if (!run.read_part(run.cmd_line, Part::first_name)) return false;
    if (!run.read_part(run.arg_line, Part::comparison)) return false;
    type = comparison_type(run.arg_line.view());
    if (!run.read_part(run.arg_line, Part::second_kind)) return false;
    second_kind = operand_kind(run.arg_line.view());
    return run.read_part(run.arg_line, Part::second_name);
}

// Compares the two open files by the type; the numeric types read their first lines into
// cmd_line and arg_line.
bool compare_files(RunState& run, ComparisonType type, ScriptReader& first, ScriptReader& second) {
    if (!is_numeric(type)) return comparison_holds(type, same_contents(first, second));
    first.read_line(run.cmd_line);
    second.read_line(run.arg_line);
    return comparison_holds(type, leading_integer(run.cmd_line.text),
                            leading_integer(run.arg_line.text));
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

    // Both literals are on disk before either file is opened, so a variable named like the
    // other operand's temporary file reads that literal.
    std::string first_file;
    std::string second_file;
    if (!resolve_operand(run, values, first_kind, run.cmd_line, first_literal_file, first_file) ||
        !resolve_operand(run, values, second_kind, run.arg_line, second_literal_file,
                         second_file)) {
        return Next::abort;
    }

    ScriptReader first;
    values.open_value(first, first_file);
    if (first.failed()) return run.fail(message::no_first_operand, first_file);
    ScriptReader second;
    values.open_value(second, second_file);
    if (second.failed()) return run.fail(message::no_second_operand, second_file);

    const bool holds = compare_files(run, type, first, second);
    // A read error is no end of the text: the comparison is not decided by it.
    if (first.read_error()) return run.fail(first.read_error_message());
    if (second.read_error()) return run.fail(second.read_error_message());
    first.close();
    second.close();
    return holds ? Next::loop_head : skip_to_endif(run);
}
