/*
 * Gives each column kind a fixed lower-case name. The strings are literals, so callers may keep
 * the pointers.
 */
#include "data/tables/table_columns.h"

namespace tables {

const char* CellKindName(CellKind kind) {
    switch (kind) {
        case CellKind::Text:
            return "text";
        case CellKind::Int:
            return "int";
        case CellKind::Float:
            return "float";
        case CellKind::Bool:
            return "bool";
        case CellKind::Enum:
            return "enum";
        case CellKind::Reference:
            return "reference";
        case CellKind::Skipped:
            return "skipped";
    }
    // Reached only by a value that is no enumerator, such as a number cast to CellKind.
    return "?";
}

}  // namespace tables
