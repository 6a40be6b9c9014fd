#pragma once
// A value kept from a first pass over the input for a second one: the
// members of a tagged union's object that are read once the tag is known.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "infra/json/reader.hpp"

namespace tolvane::json {

class Buffered {
public:
    using ReadFn = void (*)(Reader&, void*);

    Buffered();
    ~Buffered();
    Buffered(const Buffered&) = delete;
    Buffered& operator=(const Buffered&) = delete;

    // Adds one object member; a repeated key fails with "duplicate field".
    void add_member(std::string key, Reader& from);
    // Keeps one whole value.
    void set_value(Reader& from);
    // Runs `fn` on a reader over what was kept (an object when members were added).
    void read(ReadFn fn, void* context) const;

    template <class F>
    void read_with(F& f) const {
        read([](Reader& reader, void* context) { (*static_cast<F*>(context))(reader); }, &f);
    }

private:
    std::unique_ptr<nlohmann::json> m_value;
};

}  // namespace tolvane::json
