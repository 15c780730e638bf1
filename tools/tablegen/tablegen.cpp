// tablegen SOURCE.json OUTPUT.txt: writes the table text of one table source. The table (or language
// variant) is the source file's name. On a mistake it prints where, writes nothing and fails.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/tables/table_source.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tablegen SOURCE.json OUTPUT.txt\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", source.string().c_str());
        return 1;
    }
    std::ostringstream json;
    json << in.rdbuf();

    tables::SourceResult result =
        tables::ConvertTableSource(source.stem().string(), json.str(), source.string());
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    // Through a temporary file, so a failed write never leaves half a table behind.
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << result.text;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write\n", temporary.string().c_str());
            return 1;
        }
    }
    std::error_code ec;
    fs::rename(temporary, output, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot write: %s\n", output.string().c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
