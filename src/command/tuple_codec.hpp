/*
 * Writes and reads a tuple element by element, each through its own type's Codec. Reading fills a
 * default-constructed tuple in place from a visitor, so element types must be
 * default-constructible and assignable. The empty tuple is settled at compile time in both
 * directions, and an array of the wrong length is refused.
 */
#pragma once
// JSON form of std::tuple for the interface: an array of exactly its elements
// in order ("tuple of (text, float32)" travels as ["a", 0.5]); the empty tuple
// is the unit value, written as null.

#include <string>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"

namespace tolvane::json {

template <class... A>
struct Codec<std::tuple<A...>> {
    static void write(Writer& w, const std::tuple<A...>& value) {
        if constexpr (sizeof...(A) == 0) {
            w.null();
        } else {
            w.begin_array();
            // The comma fold runs left to right, which keeps the array in element order.
            std::apply([&](const A&... element) { (Codec<A>::write(w, element), ...); }, value);
            w.end_array();
        }
    }

    static std::tuple<A...> read(Reader& r) {
        if constexpr (sizeof...(A) == 0) {
            r.read_unit();
            return {};
        } else {
            struct Elements final : Visitor {
                std::tuple<A...> out;
                void visit_map(MapAccess&) override {}
                void visit_seq(SeqAccess& seq) override {
                    std::size_t index = 0;
                    auto one = [&](auto& element) {
                        using E = std::remove_cvref_t<decltype(element)>;
                        Reader* reader = seq.next();
                        // Here index counts the elements already decoded, so ["a"] read as a pair
                        // reports length 1.
                        if (reader == nullptr) fail(invalid_length(index, expected()));
                        element = Codec<E>::read(*reader);
                        ++index;
                    };
                    std::apply([&](auto&... element) { (one(element), ...); }, out);
                    std::size_t length = index;
                    // Surplus items are read and dropped to count them all: four items for a pair
                    // report length 4, not 3.
                    while (Reader* extra = seq.next()) {
                        nlohmann::json ignored;
                        extra->read_value(ignored);
                        ++length;
                    }
                    // Only an array that is too long can fail here; a short one has already failed
                    // in the fold.
                    if (length != sizeof...(A)) fail(invalid_length(length, expected()));
                }
            } visitor;
            r.read_container(visitor, Accept::Seq, expected());
            return std::move(visitor.out);
        }
    }

    static std::string expected() { return "a tuple of size " + std::to_string(sizeof...(A)); }
};

}  // namespace tolvane::json
