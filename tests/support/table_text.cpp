/*
 * Joins strings with the table format's separators, which stand between items and not after the
 * last; Row fills a sparse row and hands it to Cells.
 */
#include "support/table_text.h"

namespace testsupport {

std::string Rows(const std::vector<std::string>& rows) {
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i)
        out += (i ? "%-%\n" : "") + rows[i];
    return out;
}

std::string Cells(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i)
        out += (i ? "%^%" : "") + cells[i];
    return out;
}

std::string Row(const std::string& key, size_t columns, const std::map<size_t, std::string>& cells) {
    // The key takes index 0, so at() accepts cells up to `columns` and throws beyond. Row("7", 3,
    // {{2, "x"}}) gives "7%^%%^%x%^%".
    std::vector<std::string> all(columns + 1);
    all[0] = key;
    for (const auto& [at, text] : cells)
        all.at(at) = text;
    return Cells(all);
}

}  // namespace testsupport
