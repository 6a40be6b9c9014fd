/*
 * Chooses the reader by asset type and puts its result into one variant, whose blank name
 * apply_version_name can fill afterwards.
 */
#include "promptkit/structured_record.hpp"

#include <string>

#include "infra/unicode_space.hpp"

namespace tolvane::promptkit {
namespace {

// Each reader returns its own expected type; this brings them to one, passing the error on
// unchanged.
template <class R>
std::expected<StructuredRecord, JsonError> as_record(std::expected<R, JsonError> read) {
    if (!read) return std::unexpected(std::move(read).error());
    return StructuredRecord(std::move(*read));
}

}  // namespace

std::expected<StructuredRecord, JsonError> read_structured(std::string_view asset_type,
                                                           std::string_view payload) {
    // The comparison is exact, so "Location" would be read as an item.
    if (asset_type == "location") return as_record(read_location(payload));
    if (asset_type == "character") return as_record(read_character(payload));
    return as_record(read_item(payload));
}

void apply_version_name(StructuredRecord& record, std::string_view version_name) {
    // Every alternative of the variant needs a `name` string for this to compile.
    std::visit(
        [&](auto& r) {
            if (is_blank(r.name)) r.name = std::string(version_name);
        },
        record);
}

}  // namespace tolvane::promptkit
