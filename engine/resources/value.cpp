/*
 * Implements copying, checked conversion and comparison for a tagged value tree, and the ordered
 * dictionary inside it. The type tag says which storage field counts, with booleans and integers
 * sharing int_. Conversions that can fail return nullopt, and the as... readers build on them by
 * putting in the caller's fallback. Container reads and look-ups that miss return references to
 * shared constant empties, so nested reads through absent keys can be chained without checks.
 */
#include "engine/resources/value.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace px {

namespace {

const ValueVector& emptyArray() {
    static const ValueVector v;
    return v;
}

const ValueMap& emptyDict() {
    static const ValueMap m;
    return m;
}

const Value& nullValue() {
    static const Value v;
    return v;
}

// Blank text returns early, because substr would throw if given npos as its start.
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole text must be a finite number: the end check refuses "12px", ERANGE refuses "1e999",
// and isfinite refuses "inf" and "nan", which strtod itself accepts. errno is cleared first
// because strtod sets it on an error but does not reset it on success.
std::optional<double> parseReal(const std::string& s) {
    std::string t = trimmed(s);
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The lower bound is inclusive, since
// -2^63 itself fits.
std::optional<int64_t> realToInteger(double r) {
    if (!std::isfinite(r)) return std::nullopt;
    double t = std::trunc(r);
    // 2^63 is exactly representable; anything at or past it does not fit.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return std::nullopt;
    return int64_t(t);
}

}  // namespace

Value::Value(ValueVector a)
    : type_(Type::Array), array_(std::make_unique<ValueVector>(std::move(a))) {}
Value::Value(ValueMap m) : type_(Type::Dict), dict_(std::make_unique<ValueMap>(std::move(m))) {}

// Copies the whole tree: the containers are uniquely owned, so each one present is cloned, and its
// elements clone theirs in turn.
Value::Value(const Value& o)
    : type_(o.type_),
      int_(o.int_),
      real_(o.real_),
      string_(o.string_),
      array_(o.array_ ? std::make_unique<ValueVector>(*o.array_) : nullptr),
      dict_(o.dict_ ? std::make_unique<ValueMap>(*o.dict_) : nullptr) {}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // Copying before replacing keeps the source alive when it sits inside this value's own
        // tree, as when a value is assigned one of its array elements.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Defined here because deleting through unique_ptr needs ValueMap to be complete, which it is not
// yet where the header declares Value.
Value::~Value() = default;

std::optional<int64_t> Value::toInteger() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return int_;
        case Type::Real:
            return realToInteger(real_);
        case Type::String: {
            std::string t = trimmed(string_);
            if (t.empty()) return std::nullopt;
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(t.c_str(), &end, 10);
            // Text that is not wholly an integer in range falls through: "2.5" stops at the point
            // and ends as 2, while "9223372036854775808" sets ERANGE, reads as 2^63 and is refused
            // by realToInteger.
            if (end == t.c_str() + t.size() && errno != ERANGE) return int64_t(v);
            // "2.5" or "1e3": a number, read the way a real is.
            if (auto r = parseReal(t)) return realToInteger(*r);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> Value::toReal() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            // Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
            return double(int_);
        case Type::Real:
            return real_;
        case Type::String:
            return parseReal(string_);
        default:
            return std::nullopt;
    }
}

// Reals do not convert, nor do strings such as "1", so asBool gives its fallback for them.
std::optional<bool> Value::toBool() const {
    if (type_ == Type::Bool || type_ == Type::Integer) return int_ != 0;
    if (type_ == Type::String) {
        std::string t = trimmed(string_);
        if (t == "true") return true;
        if (t == "false") return false;
    }
    return std::nullopt;
}

std::optional<std::string> Value::toString() const {
    switch (type_) {
        case Type::String:
            return string_;
        case Type::Integer:
            return std::to_string(int_);
        case Type::Real: {
            char buf[32];
            // Seventeen digits bring back any finite double, so this is the result when no shorter
            // form does. 0.1 succeeds at one digit; 100000 does too, but as "1e+05".
            std::snprintf(buf, sizeof buf, "%.17g", real_);
            // The shortest text that reads back as the same number.
            for (int precision = 1; precision < 17; ++precision) {
                char shorter[32];
                std::snprintf(shorter, sizeof shorter, "%.*g", precision, real_);
                if (std::strtod(shorter, nullptr) == real_) return std::string(shorter);
            }
            return std::string(buf);
        }
        case Type::Bool:
            return std::string(int_ ? "true" : "false");
        default:
            return std::nullopt;
    }
}

// A number outside int's range gives the fallback and is not clamped: 3000000000 reads as the
// fallback.
int Value::asInt(int fallback) const {
    auto v = toInteger();
    if (!v || *v > INT_MAX || *v < INT_MIN) return fallback;
    return int(*v);
}

int64_t Value::asInt64(int64_t fallback) const {
    return toInteger().value_or(fallback);
}
float Value::asFloat(float fallback) const {
    auto v = toReal();
    // A real beyond a float's range does not fit (converting it would be undefined).
    if (!v || std::fabs(*v) > double(FLT_MAX)) return fallback;
    return float(*v);
}
double Value::asDouble(double fallback) const {
    return toReal().value_or(fallback);
}
bool Value::asBool(bool fallback) const {
    return toBool().value_or(fallback);
}
std::string Value::asString(const std::string& fallback) const {
    return toString().value_or(fallback);
}
const ValueVector& Value::asArray() const {
    return isArray() ? *array_ : emptyArray();
}
const ValueMap& Value::asDict() const {
    return isDict() ? *dict_ : emptyDict();
}

const char* Value::typeName() const {
    switch (type_) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "bool";
        case Type::Integer:
            return "integer";
        case Type::Real:
            return "real";
        case Type::String:
            return "string";
        case Type::Array:
            return "array";
        case Type::Dict:
            return "dict";
    }
    return "null";
}

// Types must match first, so integer 1 equals neither real 1.0 nor true. Dictionaries compare
// entry by entry, so the same keys in another order are unequal.
bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
        case Type::Integer:
            return int_ == o.int_;
        case Type::Real:
            return real_ == o.real_;
        case Type::String:
            return string_ == o.string_;
        case Type::Array:
            return *array_ == *o.array_;
        case Type::Dict:
            return *dict_ == *o.dict_;
    }
    return false;
}

// The linear search keeps keys unique, which lets find and erase stop at the first match. Adding a
// key may move the entries, ending the life of pointers from find.
void ValueMap::set(std::string key, Value value) {
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

bool ValueMap::erase(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

const Value* ValueMap::find(const std::string& key) const {
    for (auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

// An absent key and a stored null look alike here; find or contains tells them apart.
const Value& ValueMap::at(const std::string& key) const {
    const Value* v = find(key);
    return v ? *v : nullValue();
}

std::vector<std::string> ValueMap::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.first);
    return out;
}

}  // namespace px
