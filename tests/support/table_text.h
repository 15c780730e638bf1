#pragma once
// Table texts written by hand in tests: rows joined by "%-%" + LF, a row's cells by "%^%".
#include <map>
#include <string>
#include <vector>

namespace testsupport {

std::string Rows(const std::vector<std::string>& rows);
std::string Cells(const std::vector<std::string>& cells);
// A row of `columns` cells after the key, empty but for the given ones (numbered from 1, as cells are).
std::string Row(const std::string& key, size_t columns, const std::map<size_t, std::string>& cells);

}  // namespace testsupport
