#pragma once
// How much the service SDK says: each level adds to the one before it.
namespace Quillarbor {

enum class LogLevel {
    ERROR = 0,    // errors (and exceptions) only
    WARN = 1,     // adds warnings and success lines
    VERBOSE = 2,  // adds info lines
};

}  // namespace Quillarbor
