#include "platform/dos_names.h"

#include "platform/ascii_case.h"

namespace kova {
namespace {

bool same_letter(char a, char b) {
    return upper_ascii(a) == upper_ascii(b);
}

bool glob_matches(std::string_view pattern, std::string_view text) {
    // Iterative matching with one backtrack point for the last `*` seen.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same_letter(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

struct Split {
    std::string_view base;
    std::string_view extension;
};

Split split_at_last_dot(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

bool dos_name_matches(std::string_view pattern, std::string_view name) {
    Split p = split_at_last_dot(pattern);
    Split n = split_at_last_dot(name);
    return glob_matches(p.base, n.base) && glob_matches(p.extension, n.extension);
}

std::string to_slash_path(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

SearchPath split_search_path(std::string_view path) {
    std::string slashed = to_slash_path(path);
    std::size_t cut = slashed.find_last_of("/:");
    if (cut == std::string::npos) {
        return {{}, slashed};
    }
    std::string directory = slashed.substr(0, cut + 1);
    if (directory.back() == ':') {
        directory.clear();  // a drive letter alone names the current directory
    }
    return {directory, slashed.substr(cut + 1)};
}

}  // namespace kova
