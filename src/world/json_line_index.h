#pragma once
// Where each value of a JSON text sits, by its path ("MapElements[12].pz"), and how its numbers were
// written. A parsed document forgets both, yet a fault in a packaged track file is only useful with its
// line, and the number kind of a track file is decided by the text ("12" against "12.0").
#include <map>
#include <string>
#include <string_view>

class JsonLineIndex {
public:
    struct Entry {
        int line = 0;
        std::string number;  // the number as written; empty for other values
    };

    // Indexes a text that parsed; an unreadable tail leaves what came before it.
    explicit JsonLineIndex(std::string_view text);

    // None for a path the text does not hold.
    const Entry* Find(const std::string& path) const;
    // Every indexed value by path, in path order.
    const std::map<std::string, Entry>& entries() const { return entries_; }
    // The line of the value at path, else of its nearest enclosing value that is there; 0 when none is.
    int LineOf(std::string path) const;

private:
    void Value(const std::string& path, int depth);
    // Steps over a value without indexing it (past the depth worth indexing), without recursion.
    void SkipValue();
    void Skip();
    // After a member or an element: steps over a comma; false (the index stops) at anything but a comma
    // or the closing bracket given.
    bool Separator(char closing);
    bool String(std::string* out);

    std::string_view text_;
    size_t at_ = 0;
    int line_ = 1;
    std::map<std::string, Entry> entries_;
};
