/*
 * Turns declared C++ names into JSON names, either member keys from snake_case or variant names by
 * a Rename rule. Only ASCII letters change case, whatever the locale.
 */
#include "infra/json/naming.hpp"

namespace tolvane::json {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Every capital after the first character starts a word, so a run of capitals is split letter by
// letter: `IOError` gives `i_o_error`.
std::string separated(std::string_view name, char separator) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (i > 0 && c >= 'A' && c <= 'Z') out += separator;
        out += lower(c);
    }
    return out;
}

}  // namespace

std::string camel_case_key(std::string_view snake_case) {
    std::string out;
    bool capitalize = false;
    for (char c : snake_case) {
        if (c == '_') {
            // A leading underscore is dropped without raising the next letter, and repeated ones
            // count once: `_project__id` gives `projectId`.
            capitalize = !out.empty();
        } else {
            out += capitalize ? upper(c) : c;
            capitalize = false;
        }
    }
    return out;
}

std::string rename_variant(std::string_view name, Rename rule) {
    std::string out;
    switch (rule) {
        case Rename::AsDeclared:
            return std::string(name);
        case Rename::Lower:
            for (char c : name) out += lower(c);
            return out;
        case Rename::Snake:
            return separated(name, '_');
        case Rename::Kebab:
            return separated(name, '-');
        case Rename::Camel:
            out = name;
            if (!out.empty()) out[0] = lower(out[0]);
            return out;
        case Rename::ScreamingSnake:
            out = separated(name, '_');
            for (char& c : out) c = upper(c);
            return out;
    }
    return std::string(name);
}

}  // namespace tolvane::json
