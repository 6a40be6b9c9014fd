/*
 * Turns a tokenizer.json document into a fixed set of parts once, then encodes texts against them.
 * from_json parses the JSON and hands each section to its own reader, which yields a flat list of
 * steps or, for the model section, a finished BpeModel; together these become one Parts. encode
 * scans the raw text for added tokens and sends the stretches between them through encode_text,
 * which normalises, splits into words and runs the model. One growing id vector passes through
 * these calls, and the template is applied to it last.
 */
#include "local_tts_codec/tokenizer.hpp"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include "infra/text_file.hpp"
#include "local_tts_codec/bpe_model.hpp"
#include "local_tts_codec/pre_tokenizer.hpp"

namespace tolvane::local_tts_codec {
namespace {

using nlohmann::json;

enum class Normalization { Lowercase, Nfc, Nfkc, Nfd, Nfkd };

struct AddedToken {
    std::string content;
    std::uint32_t id = 0;
};

// One element of the single-sequence template: a special token's ids, or the text's ids.
struct TemplatePiece {
    // When true, ids stays empty and encode puts the text's own ids in this place.
    bool is_sequence = false;
    std::vector<std::uint32_t> ids;
};

// Always holds an error, so a TRY around it leaves the calling reader and the statements after it
// do not run. A node without a type is reported as `(none)`.
TextResult<void> unsupported(std::string_view component, const json& node) {
    return std::unexpected(fmt::format("unsupported {} type `{}`", component,
                                       node.value("type", std::string("(none)"))));
}

// Flattens nested Sequences depth first, keeping their order: a Sequence of NFD and an inner
// Sequence of Lowercase gives {Nfd, Lowercase}. A null node means no steps, and one unsupported
// step fails the whole list.
TextResult<std::vector<Normalization>> read_normalizer(const json& node) {
    std::vector<Normalization> steps;
    if (node.is_null()) return steps;
    const std::string type = node.value("type", "");
    if (type == "Sequence") {
        for (const json& step : node.at("normalizers")) {
            const auto inner = TRY(read_normalizer(step));
            steps.insert(steps.end(), inner.begin(), inner.end());
        }
        return steps;
    }
    if (type == "Lowercase") return std::vector{Normalization::Lowercase};
    if (type == "NFC") return std::vector{Normalization::Nfc};
    if (type == "NFKC") return std::vector{Normalization::Nfkc};
    if (type == "NFD") return std::vector{Normalization::Nfd};
    if (type == "NFKD") return std::vector{Normalization::Nfkd};
    TRY(unsupported("normalizer", node));
    return steps;
}

TextResult<std::vector<PreTokenizerStep>> read_pre_tokenizer(const json& node) {
    std::vector<PreTokenizerStep> steps;
    if (node.is_null()) return steps;
    const std::string type = node.value("type", "");
    if (type == "Sequence") {
        for (const json& step : node.at("pretokenizers")) {
            const auto inner = TRY(read_pre_tokenizer(step));
            steps.insert(steps.end(), inner.begin(), inner.end());
        }
        return steps;
    }
    if (type == "Whitespace") return std::vector{PreTokenizerStep{PreTokenizerKind::Whitespace}};
    if (type == "WhitespaceSplit") {
        return std::vector{PreTokenizerStep{PreTokenizerKind::WhitespaceSplit}};
    }
    if (type == "ByteLevel") {
        // An absent add_prefix_space counts as false and an absent use_regex as true.
        return std::vector{PreTokenizerStep{PreTokenizerKind::ByteLevel,
                                            node.value("add_prefix_space", false),
                                            node.value("use_regex", true)}};
    }
    TRY(unsupported("pre_tokenizer", node));
    return steps;
}

TextResult<BpeModel> read_model(const json& node) {
    if (node.value("type", "") != "BPE") {
        TRY(unsupported("model", node));
    }
    BpeSettings settings;
    for (const auto& [token, id] : node.at("vocab").items()) {
        settings.vocab.emplace(token, id.get<std::uint32_t>());
    }
    // The order of the list is kept in settings.merges.
    for (const json& merge : node.at("merges")) {
        // Older files write "left right", newer ones ["left", "right"].
        if (merge.is_array()) {
            settings.merges.emplace_back(merge.at(0).get<std::string>(),
                                         merge.at(1).get<std::string>());
            continue;
        }
        const std::string text = merge.get<std::string>();
        const std::size_t space = text.find(' ');
        if (space == std::string::npos) {
            return std::unexpected(fmt::format("merge `{}` has no space between its halves", text));
        }
        // Splits at the first space: "th e" has it at index 2, giving "th" and "e". A further
        // space would stay in the right half.
        settings.merges.emplace_back(text.substr(0, space), text.substr(space + 1));
    }
    // An explicit null has to be caught here as well as a missing key, because converting null to
    // a string throws.
    const auto text_or_empty = [&](const char* key) {
        const auto found = node.find(key);
        return found == node.end() || found->is_null() ? std::string() : found->get<std::string>();
    };
    // Absent and null both leave unk_token at its default rather than setting it to an empty
    // string.
    if (const auto unk = node.find("unk_token"); unk != node.end() && !unk->is_null()) {
        settings.unk_token = unk->get<std::string>();
    }
    settings.continuing_subword_prefix = text_or_empty("continuing_subword_prefix");
    settings.end_of_word_suffix = text_or_empty("end_of_word_suffix");
    settings.fuse_unk = node.value("fuse_unk", false);
    settings.byte_fallback = node.value("byte_fallback", false);
    return BpeModel::create(std::move(settings));
}

// An empty result means that encode returns the text's ids unframed, which is the case for null
// and ByteLevel.
TextResult<std::vector<TemplatePiece>> read_post_processor(const json& node) {
    std::vector<TemplatePiece> pieces;
    if (node.is_null()) return pieces;
    const std::string type = node.value("type", "");
    if (type == "ByteLevel") return pieces;
    if (type != "TemplateProcessing") {
        TRY(unsupported("post_processor", node));
    }
    const json& specials = node.at("special_tokens");
    for (const json& piece : node.at("single")) {
        if (piece.contains("Sequence")) {
            pieces.push_back({true, {}});
            continue;
        }
        const std::string name = piece.at("SpecialToken").at("id").get<std::string>();
        // The template refers to a special token by name, and special_tokens maps that name to a
        // list, so one piece may add several ids.
        const auto special = specials.find(name);
        if (special == specials.end()) {
            return std::unexpected(
                fmt::format("template names the unknown special token `{}`", name));
        }
        pieces.push_back({false, special->at("ids").get<std::vector<std::uint32_t>>()});
    }
    return pieces;
}

// Applies the steps in list order. Without steps the bytes come back untouched; otherwise the text
// goes through UTF-16, where ICU replaces malformed UTF-8 with U+FFFD.
std::string normalize(std::string_view text, const std::vector<Normalization>& steps) {
    if (steps.empty()) return std::string(text);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    for (const Normalization step : steps) {
        if (step == Normalization::Lowercase) {
            // The root locale keeps the result independent of the machine's language; under a
            // Turkish locale "I" would become a dotless i and miss its vocabulary entry.
            unicode.toLower(icu::Locale::getRoot());
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        // ICU owns these shared instances, so they must not be deleted.
        const icu::Normalizer2* normalizer =
            step == Normalization::Nfc    ? icu::Normalizer2::getNFCInstance(status)
            : step == Normalization::Nfkc ? icu::Normalizer2::getNFKCInstance(status)
            : step == Normalization::Nfd  ? icu::Normalizer2::getNFDInstance(status)
                                          : icu::Normalizer2::getNFKDInstance(status);
        // A step that fails leaves the text as the earlier steps made it, and the caller gets no
        // error.
        if (U_FAILURE(status)) continue;
        icu::UnicodeString normalized = normalizer->normalize(unicode, status);
        if (U_SUCCESS(status)) unicode = std::move(normalized);
    }
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

}  // namespace

// from_json fills this as an aggregate, so the order of the fields must match the order of its
// initialisers.
struct Tokenizer::Parts {
    std::vector<AddedToken> added;
    std::vector<Normalization> normalizer;
    std::vector<PreTokenizerStep> pre_tokenizer;
    BpeModel model;
    std::vector<TemplatePiece> single_template;

    // Appends to ids rather than replacing them, so encode can call it once per stretch.
    // Normalisation sees one stretch at a time, so nothing composes across an added token. After
    // an error ids may hold the words already done; encode discards them.
    TextResult<void> encode_text(std::string_view text, std::vector<std::uint32_t>& ids) const {
        for (const std::string& word : pre_tokenize(normalize(text, normalizer), pre_tokenizer)) {
            TRY(model.encode(word, ids));
        }
        return {};
    }

    // The longest added token that starts at `offset`, if any.
    const AddedToken* added_at(std::string_view text, std::size_t offset) const {
        const AddedToken* best = nullptr;
        for (const AddedToken& token : added) {
            // Empty contents are skipped because they would match everywhere and encode would
            // never advance. With "<a" and "<a>" both listed, the text "<a>b" matches "<a>"; on
            // equal length the earlier entry stays.
            if (!token.content.empty() && text.substr(offset).starts_with(token.content) &&
                (!best || token.content.size() > best->content.size())) {
                best = &token;
            }
        }
        return best;
    }
};

Tokenizer::Tokenizer(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;
// Defined here, as are the moves, because unique_ptr needs the complete Parts to delete it and the
// header only declares the type. A moved-from Tokenizer has no parts and must not encode.
Tokenizer::~Tokenizer() = default;

TextResult<Tokenizer> Tokenizer::load(const std::filesystem::path& file) {
    auto text = read_text_file(file);
    if (!text) return std::unexpected(text.error().message());
    return from_json(*text);
}

TextResult<Tokenizer> Tokenizer::from_json(std::string_view text) {
    // Parsing without exceptions gives a discarded value for bad syntax, which the next check
    // turns into an error.
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        return std::unexpected(std::string("tokenizer.json is not a JSON object"));
    }
    // The readers use at() and get() freely: a missing key or a wrong type throws a
    // json::exception, which the handler below turns into the error text.
    try {
        std::vector<AddedToken> added;
        if (const auto tokens = root.find("added_tokens"); tokens != root.end()) {
            for (const json& token : *tokens) {
                added.push_back(
                    {token.at("content").get<std::string>(), token.at("id").get<std::uint32_t>()});
            }
        }
        // A missing section becomes null here, so the readers treat both alike. The model is
        // fetched with at() instead, since there is no tokenizer without one.
        auto normalizer = TRY(read_normalizer(root.value("normalizer", json())));
        auto pre_tokenizer = TRY(read_pre_tokenizer(root.value("pre_tokenizer", json())));
        auto model = TRY(read_model(root.at("model")));
        auto single_template = TRY(read_post_processor(root.value("post_processor", json())));
        return Tokenizer(std::make_unique<Parts>(Parts{std::move(added), std::move(normalizer),
                                                       std::move(pre_tokenizer), std::move(model),
                                                       std::move(single_template)}));
    } catch (const json::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

TextResult<std::vector<std::uint32_t>> Tokenizer::encode(std::string_view text,
                                                         AddSpecialTokens special) const {
    std::vector<std::uint32_t> ids;
    std::size_t plain_start = 0;
    // Offsets count bytes. Take "a<s>b" with "<s>" added as id 1: offset 0 has no match, offset 1
    // matches, so "a" is encoded, 1 is pushed, and both offset and plain_start become 4. The loop
    // then ends at 5 with "b" left over.
    for (std::size_t offset = 0; offset < text.size();) {
        const AddedToken* token = m_parts->added_at(text, offset);
        if (!token) {
            ++offset;
            continue;
        }
        TRY(m_parts->encode_text(text.substr(plain_start, offset - plain_start), ids));
        ids.push_back(token->id);
        offset += token->content.size();
        plain_start = offset;
    }
    // Encodes what follows the last added token, or the whole text if none matched.
    TRY(m_parts->encode_text(text.substr(plain_start), ids));
    if (special == AddSpecialTokens::No || m_parts->single_template.empty()) return ids;
    std::vector<std::uint32_t> framed;
    // With pieces {1}, the sequence, {2} and text ids {7, 8}, the result is {1, 7, 8, 2}. The
    // text's ids appear only where a sequence piece stands.
    for (const TemplatePiece& piece : m_parts->single_template) {
        const auto& source = piece.is_sequence ? ids : piece.ids;
        framed.insert(framed.end(), source.begin(), source.end());
    }
    return framed;
}

}  // namespace tolvane::local_tts_codec
