/*
 * Makes the input files of the detector tests: generated models, converted images and a PNG put
 * together by hand. Models and images come from external programs, and each model is read back and
 * hashed so that a table can pin what is really on disk.
 */
#include "tiny_detector.hpp"

#include "infra/crypto/digest.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {

std::string write_tiny_detector(const std::filesystem::path& model, const std::string& chosen) {
    run_generator("make_tiny_detector.py", {model.string(), chosen});
    const auto digest = crypto::sha256(read_file(model));
    return crypto::lower_hex(crypto::digest_bytes(digest));
}

// Members are initialised in declaration order, `m_digests` before `m_table`. Writing the files is
// a side effect of the first, so the second can already ask for their sizes.
TinyEnsemble::TinyEnsemble(const std::filesystem::path& dir, const std::string& first_spec,
                           const std::string& second_spec)
    : m_digests{write_tiny_detector(dir / figcount::MODELS[0].file_name, first_spec),
                write_tiny_detector(dir / figcount::MODELS[1].file_name, second_spec)},
      m_table{{{figcount::MODELS[0].file_name,
                std::filesystem::file_size(dir / figcount::MODELS[0].file_name), m_digests[0]},
               {figcount::MODELS[1].file_name,
                std::filesystem::file_size(dir / figcount::MODELS[1].file_name), m_digests[1]}}} {}

void write_image(const std::filesystem::path& image, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TOLVANE_IMAGE_CONVERT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(image.string());
    run_or_throw(argv);
}

namespace {

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would flip the upper bits too.
        crc ^= static_cast<std::uint8_t>(c);
        // `0U - (crc & 1U)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

std::string big_endian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

}  // namespace

// A chunk's length counts its data alone, while its CRC covers the type as well: `ihdr` has 17
// bytes but announces 13.
std::string png_header_only(std::uint32_t width, std::uint32_t height) {
    const std::string ihdr =
        "IHDR" + big_endian(width) + big_endian(height) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string idat = "IDAT" + std::string("\x78\x9c\x01\x02", 4);
    return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13) + ihdr + big_endian(crc32(ihdr)) +
           big_endian(4) + idat + big_endian(crc32(idat)) + big_endian(0) + "IEND" +
           big_endian(crc32("IEND"));
}

}  // namespace tolvane::testing
