// The public entry points of the codec: each catches the codec's internal
// failure and hands it on as a JsonError value.

#include <nlohmann/json.hpp>

#include "infra/json/buffered.hpp"
#include "infra/json/codec.hpp"
#include "infra/json/generic_text.hpp"
#include "infra/json/lone_surrogates.hpp"
#include "infra/json/text_reader.hpp"
#include "infra/json/text_writer.hpp"
#include "infra/json/utf8.hpp"
#include "infra/json/value_reader.hpp"
#include "infra/json/value_writer.hpp"

namespace tolvane::json {

namespace {

// `read` takes one value from the reader; only white space may follow it.
template <class Read>
std::optional<JsonError> read_whole_text(std::string_view text, LoneSurrogates lone, Read read,
                                         SpentText* spent = nullptr) {
    try {
        TextReader reader(text, lone, spent);
        read(reader);
        reader.finish();
        return std::nullopt;
    } catch (Failure& failure) {
        return JsonError{std::move(failure.message), failure.line, failure.column};
    }
}

}  // namespace

namespace detail {

namespace {

std::optional<JsonError> decode_text_with(std::string_view text, ReadFn fn, void* context,
                                          LoneSurrogates lone) {
    return read_whole_text(text, lone, [&](TextReader& reader) { fn(reader, context); });
}

}  // namespace

std::optional<JsonError> decode_text(std::string_view text, ReadFn fn, void* context) {
    return decode_text_with(text, fn, context, LoneSurrogates::Refuse);
}

std::optional<JsonError> decode_spent_text(std::string_view text, ReadFn fn, void* context,
                                           SpentText& spent) {
    return read_whole_text(
        text, LoneSurrogates::Refuse, [&](TextReader& reader) { fn(reader, context); }, &spent);
}

std::optional<JsonError> decode_value(const nlohmann::json& value, ReadFn fn, void* context) {
    try {
        ValueReader reader(value);
        fn(reader, context);
        return std::nullopt;
    } catch (Failure& failure) {
        return JsonError{std::move(failure.message)};
    }
}

std::string encode_text(Style style, WriteFn fn, const void* context) {
    TextWriter writer(style == Style::Pretty ? Layout::Pretty : Layout::Compact);
    fn(writer, context);
    return writer.take();
}

std::string encode_generic_text(WriteFn fn, const void* context) {
    TextWriter writer(Layout::CompactGeneric);
    fn(writer, context);
    return writer.take();
}

void encode_value(nlohmann::json& out, WriteFn fn, const void* context) {
    ValueWriter writer(out);
    fn(writer, context);
}

}  // namespace detail

namespace {

std::expected<nlohmann::json, JsonError> parse_with(std::string_view text, LoneSurrogates lone) {
    nlohmann::json out;
    auto read = [](Reader& reader, void* context) {
        reader.read_value(*static_cast<nlohmann::json*>(context));
    };
    if (auto error = detail::decode_text_with(text, read, &out, lone)) {
        return std::unexpected(*error);
    }
    return out;
}

}  // namespace

std::expected<nlohmann::json, JsonError> parse(std::string_view text) {
    return parse_with(text, LoneSurrogates::Refuse);
}

std::expected<nlohmann::json, JsonError> parse_replacing_lone_surrogates(std::string_view text) {
    return parse_with(text, LoneSurrogates::Replace);
}

std::optional<JsonError> parse_error(std::string_view text) {
    return read_whole_text(text, LoneSurrogates::Refuse,
                           [](TextReader& reader) { reader.check_value(); });
}

bool is_json(std::string_view text) {
    return !read_whole_text(text, LoneSurrogates::Refuse,
                            [](TextReader& reader) { reader.pass_value(); });
}

std::string write_compact(const nlohmann::json& value) {
    TextWriter writer(Layout::Compact);
    writer.value(value);
    return writer.take();
}

void append_string_literal(std::string& out, std::string_view text) {
    append_quoted(out, text);
}

std::string write_pretty(const nlohmann::json& value) {
    TextWriter writer(Layout::Pretty);
    writer.value(value);
    return writer.take();
}

Buffered::Buffered() = default;
Buffered::~Buffered() = default;

void Buffered::add_member(std::string key, Reader& from) {
    if (!m_value) m_value = std::make_unique<nlohmann::json>(nlohmann::json::object());
    if (m_value->contains(key)) fail(duplicate_field(key));
    from.read_value((*m_value)[key]);
}

void Buffered::set_value(Reader& from) {
    m_value = std::make_unique<nlohmann::json>();
    from.read_value(*m_value);
}

void Buffered::read(ReadFn fn, void* context) const {
    static const nlohmann::json EMPTY = nlohmann::json::object();
    ValueReader reader(m_value ? *m_value : EMPTY);
    fn(reader, context);
}

}  // namespace tolvane::json
