// rewrite: rewrites in place every .TVR script of the current folder, its lines "shown before"
// now "shown after!", as an editor saving over the file would.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().extension() != ".TVR") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (size_t at; (at = text.find("\nshown before\n")) != std::string::npos;) {
            text.replace(at, 14, "\nshown after!\n");
        }
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
    }
    return 0;
}
