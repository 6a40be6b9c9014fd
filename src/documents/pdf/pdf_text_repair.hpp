#pragma once
// The repairs that extracted PDF text needs before its lines are read:
// UTF-8 that was decoded as Latin-1, escape sequences left by the extractor,
// words run together, and typographic punctuation turned into plain ASCII.
// Pure functions of their input; any thread. Invalid UTF-8 passes through
// byte for byte.

#include <string>
#include <string_view>

namespace tolvane::documents {

// Undoes the usual damage of UTF-8 read one byte per character: thirteen
// sequences (curly quotes, dashes, the ellipsis, é è à ë ü ñ) become their
// character, quotes and dashes in their ASCII form.
std::string repair_misdecoded_text(std::string_view text);

// "\ " becomes a space, "\n" (backslash, letter n) a line feed, "\-" a "-",
// one pass each over the whole text, in that order.
std::string undo_backslash_escapes(std::string_view text);

// Writes a space between two adjacent characters of the input when a
// sentence mark is followed by a capital ("end.Next"), a comma, colon or
// semicolon by a letter ("one,two"), or a lower-case letter by a capital
// ("camelCase"). Decisions look at the input only; line feeds are not touched.
std::string insert_missing_spaces(std::string_view text);

// Curly quotes and primes become ' and ", the ellipsis "...", the em dash
// "--", the en dash and minus sign "-", the no-break space a space; the soft
// hyphen, zero-width characters and the byte-order mark are removed.
std::string normalize_typography(std::string_view text);

}  // namespace tolvane::documents
