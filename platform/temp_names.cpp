// The names of temporary files, made and read the same way on every system.
#include "platform/temp_names.h"

std::string temp_file_name(const std::string& name, long process, int attempt) {
    const long number = attempt == 0 ? process : process * 100 + attempt;
    return "." + name + "." + std::to_string(number);
}

long temp_file_writer(const std::string& name, std::string& target) {
    size_t dot = name.rfind('.');
    if (name.size() < 4 || name[0] != '.' || dot == std::string::npos || dot < 2 ||
        dot + 1 == name.size() || name.size() - dot > 11) {
        return 0;
    }
    long pid = 0;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    target = name.substr(1, dot - 1);
    return pid;
}
