// args: appends the count of its parameters and each one in brackets to args.ret.
#include <cstdio>

int main(int argc, char** argv) {
    std::FILE* f = std::fopen("args.ret", "ab");
    if (f == nullptr) return 1;
    std::fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "[%s]\n", argv[i]);
    return std::fclose(f) == 0 ? 0 : 1;
}
