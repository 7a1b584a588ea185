// XML property lists (docs/formats.md): a small value type, a deterministic writer and a
// reader that reports what is wrong in plain words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace assets::plist {

// One property-list value. Dictionaries keep their keys in document order.
class Value {
  public:
    enum class Kind { Dict, Array, String, Integer, Real, Bool };

    Value() : kind_(Kind::Dict) {}
    static Value dict() { return Value(Kind::Dict); }
    static Value array() { return Value(Kind::Array); }
    static Value string(std::string s);
    static Value integer(std::int64_t i);
    static Value real(double d);
    static Value boolean(bool b);

    Kind kind() const { return kind_; }
    bool isDict() const { return kind_ == Kind::Dict; }
    bool isArray() const { return kind_ == Kind::Array; }

    // Builders. set() appends or replaces a key; push() appends to an array.
    Value& set(const std::string& key, Value v);
    Value& set(const std::string& key, const char* s) { return set(key, string(s)); }
    Value& set(const std::string& key, const std::string& s) { return set(key, string(s)); }
    Value& set(const std::string& key, int i) { return set(key, integer(i)); }
    Value& set(const std::string& key, double d) { return set(key, real(d)); }
    Value& set(const std::string& key, bool b) { return set(key, boolean(b)); }
    Value& push(Value v);

    // Accessors; find() returns nullptr for a missing key.
    const Value* find(const std::string& key) const;
    const std::vector<std::pair<std::string, Value>>& entries() const { return dict_; }
    const std::vector<Value>& items() const { return array_; }
    const std::string& str() const { return string_; }
    bool boolValue() const { return bool_; }

    // Numeric reading with the conversions formats.md allows: integer <-> real (truncated
    // toward zero) and a string holding a number. Empty when the value is not a number.
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const;

    // Human name of the kind, for messages ("dictionary", "array", ...).
    static const char* kindName(Kind k);

  private:
    explicit Value(Kind k) : kind_(k) {}
    Kind kind_;
    std::vector<std::pair<std::string, Value>> dict_;
    std::vector<Value> array_;
    std::string string_;
    std::int64_t integer_ = 0;
    double real_ = 0;
    bool bool_ = false;
};

// The XML text of a property list whose root is `root`. Byte-for-byte stable.
std::string write(const Value& root);

// Reads a property list. On failure returns nothing and sets `error` to a plain reason.
std::optional<Value> read(const std::filesystem::path& file, std::string& error);
std::optional<Value> parse(const std::string& text, std::string& error);

}  // namespace assets::plist
