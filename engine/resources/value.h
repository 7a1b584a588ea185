// A tree of plain values read from data files: dictionaries (keys in document order), arrays,
// strings, integers, reals and booleans.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace px {

class Value;
class ValueMap;
using ValueVector = std::vector<Value>;

class Value {
  public:
    enum class Type : uint8_t { Null, Bool, Integer, Real, String, Array, Dict };

    Value() = default;
    Value(bool b) : type_(Type::Bool), int_(b ? 1 : 0) {}
    Value(int i) : type_(Type::Integer), int_(i) {}
    Value(int64_t i) : type_(Type::Integer), int_(i) {}
    Value(double r) : type_(Type::Real), real_(r) {}
    Value(std::string s) : type_(Type::String), string_(std::move(s)) {}
    Value(const char* s) : Value(std::string(s)) {}
    Value(ValueVector a);
    Value(ValueMap m);
    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isInteger() const { return type_ == Type::Integer; }
    bool isReal() const { return type_ == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDict() const { return type_ == Type::Dict; }

    // Checked conversions: an integer reads as a real and a real as an integer (truncated
    // toward zero); a string holding a whole number (after trimming blanks) reads as that
    // number. A boolean reads as the integer 1 or 0 and an integer as a boolean (non-zero is
    // true); the strings "true" and "false" read as booleans.
    // nullopt when the value cannot be read as the type (or does not fit).
    std::optional<int64_t> toInteger() const;
    std::optional<double> toReal() const;
    std::optional<bool> toBool() const;
    // Strings as they are; numbers in decimal; booleans as "true"/"false".
    std::optional<std::string> toString() const;

    // The same with a default for values of another type.
    int asInt(int fallback = 0) const;
    int64_t asInt64(int64_t fallback = 0) const;
    float asFloat(float fallback = 0) const;
    double asDouble(double fallback = 0) const;
    bool asBool(bool fallback = false) const;
    std::string asString(const std::string& fallback = {}) const;
    // An empty container for values of another type.
    const ValueVector& asArray() const;
    const ValueMap& asDict() const;
    ValueVector* arrayPtr() { return isArray() ? array_.get() : nullptr; }
    ValueMap* dictPtr() { return isDict() ? dict_.get() : nullptr; }

    // "dict", "array", "string", "integer", "real", "bool" or "null", for messages.
    const char* typeName() const;

    bool operator==(const Value& o) const;

  private:
    Type type_ = Type::Null;
    int64_t int_ = 0;
    double real_ = 0;
    std::string string_;
    std::unique_ptr<ValueVector> array_;
    std::unique_ptr<ValueMap> dict_;
};

// A dictionary that keeps its keys in the order they were first added. Setting a key that
// exists replaces its value in place.
class ValueMap {
  public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const std::vector<Entry>& entries() const { return entries_; }

    void set(std::string key, Value value);
    bool erase(const std::string& key);
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    const Value* find(const std::string& key) const;
    // The value of a key, or a null value when absent.
    const Value& at(const std::string& key) const;
    std::vector<std::string> keys() const;

    // Typed look-ups with defaults (see Value's conversions).
    int getInt(const std::string& key, int fallback = 0) const { return at(key).asInt(fallback); }
    float getFloat(const std::string& key, float fallback = 0) const {
        return at(key).asFloat(fallback);
    }
    double getDouble(const std::string& key, double fallback = 0) const {
        return at(key).asDouble(fallback);
    }
    bool getBool(const std::string& key, bool fallback = false) const {
        return at(key).asBool(fallback);
    }
    std::string getString(const std::string& key, const std::string& fallback = {}) const {
        return at(key).asString(fallback);
    }
    const ValueVector& getArray(const std::string& key) const { return at(key).asArray(); }
    const ValueMap& getDict(const std::string& key) const { return at(key).asDict(); }

    bool operator==(const ValueMap& o) const { return entries_ == o.entries_; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace px
