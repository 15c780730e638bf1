#pragma once
// A table's rows by key, in table order. Rows never move: other tables hold them by address, and
// one key always stands for one row object.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

template <class Row>
class RowMap {
public:
    // The row with exactly this key (case-sensitive), or null.
    Row* Find(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : it->second;
    }
    bool Contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    const std::vector<Row*>& rows() const { return order_; }
    auto begin() const { return order_.begin(); }
    auto end() const { return order_.end(); }

    // Null when the key is taken already.
    Row* Add(std::unique_ptr<Row> row) {
        if (Contains(row->key)) return nullptr;
        Row* raw = row.get();
        index_.emplace(raw->key, raw);
        order_.push_back(raw);
        owned_.push_back(std::move(row));
        return raw;
    }

    // Empties the map but keeps the row objects alive: references that other tables took stay valid.
    void Clear() {
        for (auto& row : owned_)
            retired_.push_back(std::move(row));
        owned_.clear();
        order_.clear();
        index_.clear();
    }

    void ResetForTests() {
        Clear();
        retired_.clear();
    }

private:
    std::map<std::string, Row*, std::less<>> index_;
    std::vector<Row*> order_;
    std::vector<std::unique_ptr<Row>> owned_;
    std::vector<std::unique_ptr<Row>> retired_;
};

}  // namespace tables
