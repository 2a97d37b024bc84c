// LURD parsing and formatting.
#include "core/rules/lurd.h"

#include <cctype>


namespace sq {

namespace {

// Longest run we accept; larger counts are typing mistakes, and they would make a huge step list.
constexpr int kMaxRun = 100000;
// Longest solution we accept in all; far above any real level's.
constexpr size_t kMaxSteps = 1000000;

// Returns false and leaves *step alone for a character that names no direction. Only direction
// letters reach the case test, so the A to Z range is enough to tell a push.
bool LetterStep(char c, LurdStep* step) {
    std::optional<Direction> d = DirectionOfLetter(c);
    if (!d) return false;
    *step = {*d, c >= 'A' && c <= 'Z'};
    return true;
}

std::string Describe(char c) {
    // The cast matters because isprint is undefined for a negative char other than EOF.
    if (std::isprint(static_cast<unsigned char>(c))) return std::string("'") + c + "'";
    static const char* hex = "0123456789abcdef";
    unsigned char u = static_cast<unsigned char>(c);
    // The two halves of the byte index the digits: 7 gives "byte 0x07".
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

}  // namespace

LurdParseResult ParseLurd(std::string_view text) {
    LurdParseResult result;
    auto fail = [&](std::string what, size_t index) {
        result.error = std::move(what) + " at position " + std::to_string(index + 1);
        result.steps.clear();
        return result;
    };
    bool haveCount = false;
    int run = 0;
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Skipping here leaves a pending count alive, so "1 2r" means twelve steps.
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (c >= '0' && c <= '9') {
            if (!haveCount) runStart = i;
            haveCount = true;
            run = run * 10 + (c - '0');
            // Checked after each digit, so run never exceeds 1000009 before it is refused and
            // cannot overflow.
            if (run > kMaxRun) return fail("run-length count above " + std::to_string(kMaxRun), runStart);
            continue;
        }
        LurdStep step;
        if (!LetterStep(c, &step)) return fail("unexpected character " + Describe(c), i);
        // haveCount tells a written zero from no count at all: "0r" fails, "r" is one step.
        if (haveCount && run == 0) return fail("run-length count of zero", runStart);
        size_t count = size_t(haveCount ? run : 1);
        // Tested before inserting, so the step list never grows past the limit.
        if (result.steps.size() + count > kMaxSteps)
            return fail("more than " + std::to_string(kMaxSteps) + " moves", haveCount ? runStart : i);
        result.steps.insert(result.steps.end(), count, step);
        haveCount = false;
        run = 0;
    }
    if (haveCount) return fail("run-length count without a move", runStart);
    return result;
}

std::string FormatLurd(std::span<const LurdStep> steps, bool runLength) {
    std::string out;
    out.reserve(steps.size());
    for (size_t i = 0; i < steps.size();) {
        size_t j = i + 1;
        // Runs stop at the longest count the reader takes, so what we write always reads back.
        while (runLength && j < steps.size() && steps[j] == steps[i] && j - i < size_t(kMaxRun)) ++j;
        char letter = LurdLetter(steps[i].direction, steps[i].push);
        size_t n = j - i;
        // Two repeats stay as letters because "2r" is no shorter than "rr". Without runLength n is
        // 1 on each pass. A run of 100001 walks right comes out as "100000r" followed by "r".
        if (n >= 3) {
            out += std::to_string(n);
            out += letter;
        } else {
            out.append(n, letter);
        }
        i = j;
    }
    return out;
}

}  // namespace sq
