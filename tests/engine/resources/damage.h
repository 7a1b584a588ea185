// Seeded damaged copies of data files that know the file's structure: cuts at element, token and
// chunk boundaries, hostile numbers (huge, negative, NaN, infinite), values of the wrong type,
// empty, very long and non-UTF-8 strings, duplicated, swapped and removed elements, very deep
// nesting and flipped bytes. Only the standard library, so that every test folder can use it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace px::damage {

struct Copy {
    std::string how;  // what was done, for failure messages
    std::vector<uint8_t> bytes;
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// A small deterministic generator (splitmix64).
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next();
    // Uniform in [0, n); 0 when n is 0.
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }

  private:
    uint64_t s_;
};

// XML property lists.
std::vector<Copy> plistCopies(const std::string& xml, int count, uint64_t seed);
// JSON documents.
std::vector<Copy> jsonCopies(const std::string& json, int count, uint64_t seed);
// PNG files (chunk lengths and CRCs kept right where the damage is meant to reach the decoder).
std::vector<Copy> pngCopies(const std::vector<uint8_t>& png, int count, uint64_t seed);
// TrueType fonts (the table directory and the tables it points at).
std::vector<Copy> fontCopies(const std::vector<uint8_t>& ttf, int count, uint64_t seed);

}  // namespace px::damage
