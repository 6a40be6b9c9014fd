#include "auth/response_text.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <memory>

#include "infra/ascii.hpp"
#include "infra/utf8.hpp"

namespace tolvane::auth {
namespace {

struct ConverterDeleter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterDeleter>;

// ICU's own substitute writes U+001A for some single-byte sets; the caller
// is promised U+FFFD for every bad sequence.
void substitute_replacement_character(const void*, UConverterToUnicodeArgs* args, const char*,
                                      int32_t, UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
    static const UChar REPLACEMENT = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &REPLACEMENT, 1, 0, error);
}

// The body in UTF-16, sized by a first pass that only measures.
std::optional<icu::UnicodeString> to_unicode(UConverter* converter, std::string_view body) {
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, substitute_replacement_character, nullptr, nullptr, nullptr,
                        &error);
    if (U_FAILURE(error)) return std::nullopt;
    const auto size = static_cast<int32_t>(body.size());
    const int32_t length = ucnv_toUChars(converter, nullptr, 0, body.data(), size, &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return std::nullopt;
    icu::UnicodeString text;
    error = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    UChar* units = text.getBuffer(length + 1);
    const int32_t written = ucnv_toUChars(converter, units, length + 1, body.data(), size, &error);
    text.releaseBuffer(U_SUCCESS(error) ? written : 0);
    if (U_FAILURE(error)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> charset_of(std::string_view content_type) {
    for (std::size_t semicolon = content_type.find(';'); semicolon != std::string_view::npos;) {
        std::string_view rest = content_type.substr(semicolon + 1);
        const std::size_t next = rest.find(';');
        std::string_view parameter = trim_spaces_and_tabs(rest.substr(0, next));
        semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) continue;
        if (!ascii_equal_ignoring_case(trim_spaces_and_tabs(parameter.substr(0, equals)),
                                       "charset"))
            continue;
        std::string_view value = trim_spaces_and_tabs(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::string decode_body(std::string_view body, const std::optional<std::string>& charset) {
    if (!charset || ascii_equal_ignoring_case(*charset, "utf-8") ||
        ascii_equal_ignoring_case(*charset, "utf8"))
        return utf8::to_lossy(body);
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset->c_str(), &error));
    if (U_FAILURE(error) || !converter) return utf8::to_lossy(body);
    auto unicode = to_unicode(converter.get(), body);
    if (!unicode) return utf8::to_lossy(body);
    std::string text;
    unicode->toUTF8String(text);
    return text;
}

}  // namespace tolvane::auth
