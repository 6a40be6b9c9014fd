// The driver of the fuzz targets where the compiler offers no libFuzzer (g++):
// it runs a target's seed corpus, then mutated copies of the corpus for a given
// time, and keeps the input that brought the target down.
//
//   fuzz_<target> [--seconds=N] [--seed=N] [--max-len=N] [--timeout=N]
//                 [--crash-dir=DIR] PATH...
//
// Each PATH is a corpus folder (every file in it) or one input file; with
// --seconds=0 (the default) only those inputs run, which is how a crash is
// replayed. The inputs run in a child process that publishes the one it is on
// in shared memory, so whatever ends the child (a sanitizer report, an abort, a
// fatal signal, or an input still running after --timeout seconds) leaves the
// parent able to write that input to DIR/crash-<digest> and print its path.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

struct Options {
    double seconds = 0;
    std::optional<std::uint64_t> seed;
    std::size_t max_len = 64 * 1024;
    double timeout = 10;
    fs::path crash_dir = ".";
    std::vector<fs::path> paths;
};

template <class T>
bool parse_number(std::string_view text, T& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--")) {
            options.paths.emplace_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
        bool ok = equals != std::string_view::npos;
        if (name == "--seconds")
            ok = ok && parse_number(value, options.seconds);
        else if (name == "--seed")
            ok = ok && parse_number(value, options.seed.emplace());
        else if (name == "--max-len")
            ok = ok && parse_number(value, options.max_len);
        else if (name == "--timeout")
            ok = ok && parse_number(value, options.timeout);
        else if (name == "--crash-dir")
            options.crash_dir = std::string(value);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "unknown or malformed option: %s\n", argv[i]);
            return std::nullopt;
        }
    }
    return options;
}

std::optional<Bytes> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of every folder, sorted, then the single files, as given.
std::optional<std::vector<Bytes>> load_inputs(const std::vector<fs::path>& paths) {
    std::vector<Bytes> inputs;
    for (const fs::path& path : paths) {
        std::vector<fs::path> files;
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (const auto& entry : fs::directory_iterator(path, error)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const fs::path& file : files) {
            auto bytes = read_file(file);
            if (!bytes) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return std::nullopt;
            }
            inputs.push_back(std::move(*bytes));
        }
    }
    return inputs;
}

// What the child tells the parent, ahead of the bytes of the input it is
// running: that input's size, how many it has run, and whether it got through
// all of them.
struct SharedHeader {
    std::atomic<std::uint64_t> executions;
    std::atomic<bool> finished;
    std::size_t size;
};

class SharedInput {
public:
    explicit SharedInput(std::size_t capacity) : m_capacity(capacity) {
        void* memory = ::mmap(nullptr, sizeof(SharedHeader) + capacity, PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            std::perror("mmap");
            std::abort();
        }
        m_header = new (memory) SharedHeader{};
        m_data = static_cast<std::uint8_t*>(memory) + sizeof(SharedHeader);
    }

    SharedHeader& header() { return *m_header; }

    void publish(const Bytes& input) {
        m_header->size = std::min(input.size(), m_capacity);
        std::copy_n(input.begin(), m_header->size, m_data);
        m_header->executions.fetch_add(1);
    }

    std::string_view current() const {
        return {reinterpret_cast<const char*>(m_data), m_header->size};
    }

private:
    std::size_t m_capacity;
    SharedHeader* m_header = nullptr;
    std::uint8_t* m_data = nullptr;
};

// The target sees a buffer of exactly the input's size, so that the address
// sanitizer catches a read one byte past its end.
void run_one(SharedInput& shared, const Bytes& input) {
    shared.publish(input);
    const auto exact = std::make_unique<std::uint8_t[]>(input.size());
    std::copy(input.begin(), input.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), input.size());
}

// Stacked random edits of corpus inputs: bit flips, byte changes, inserts,
// deletions, copies within the input, splices with another input and
// interesting values, binary and as text.
class Mutator {
public:
    Mutator(std::uint64_t seed, const std::vector<Bytes>& corpus, std::size_t max_len)
        : m_random(seed), m_corpus(corpus), m_max_len(max_len) {}

    Bytes next() {
        Bytes input = m_corpus.empty() ? Bytes() : pick(m_corpus);
        const int edits = 1 + static_cast<int>(below(8));
        for (int i = 0; i < edits; ++i) {
            mutate(input);
            if (input.size() > m_max_len) input.resize(m_max_len);
        }
        return input;
    }

private:
    std::uint64_t below(std::uint64_t bound) {
        return bound == 0 ? 0
                          : std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(m_random);
    }

    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

    // A range inside `input` for a copy or a deletion: at most a quarter of
    // it, and never nothing.
    std::size_t span_length(std::size_t size) {
        return 1 + below(std::max<std::size_t>(size / 4, 1));
    }

    void mutate(Bytes& input) {
        switch (below(input.empty() ? 1 : 8)) {
            case 0:
                return insert_random(input);
            case 1:
                return flip_bit(input);
            case 2:
                return set_byte(input);
            case 3:
                return erase_range(input);
            case 4:
                return copy_range(input);
            case 5:
                return splice(input);
            case 6:
                return put_interesting_binary(input);
            default:
                return put_interesting_text(input);
        }
    }

    void flip_bit(Bytes& input) { input[below(input.size())] ^= std::uint8_t(1u << below(8)); }

    void set_byte(Bytes& input) { input[below(input.size())] = std::uint8_t(below(256)); }

    void insert_random(Bytes& input) {
        const std::size_t at = below(input.size() + 1);
        const std::size_t count = 1 + below(8);
        // Either one byte repeated or random bytes.
        const bool repeated = below(2) == 0;
        const auto fill = std::uint8_t(below(256));
        Bytes bytes(count);
        for (auto& b : bytes) b = repeated ? fill : std::uint8_t(below(256));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
    }

    void erase_range(Bytes& input) {
        const std::size_t count = span_length(input.size());
        const std::size_t at = below(input.size() - count + 1);
        const auto first = input.begin() + static_cast<std::ptrdiff_t>(at);
        input.erase(first, first + static_cast<std::ptrdiff_t>(count));
    }

    void copy_range(Bytes& input) {
        const std::size_t count = span_length(input.size());
        const std::size_t from = below(input.size() - count + 1);
        const Bytes part(input.begin() + static_cast<std::ptrdiff_t>(from),
                         input.begin() + static_cast<std::ptrdiff_t>(from + count));
        const std::size_t at = below(input.size() + 1);
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), part.begin(), part.end());
    }

    // This input's start with another's end, or a piece of another inserted.
    void splice(Bytes& input) {
        if (m_corpus.empty()) return;
        const Bytes& other = pick(m_corpus);
        if (other.empty()) return;
        const std::size_t from = below(other.size());
        if (below(2) == 0) {
            input.resize(below(input.size() + 1));
            input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from),
                         other.end());
            return;
        }
        const std::size_t count = span_length(other.size() - from);
        const std::size_t at = below(input.size() + 1);
        const auto first = other.begin() + static_cast<std::ptrdiff_t>(from);
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), first,
                     first + static_cast<std::ptrdiff_t>(count));
    }

    // The edges where sizes, counts and signs change meaning.
    static constexpr std::array<std::uint64_t, 22> INTERESTING = {0,
                                                                  1,
                                                                  2,
                                                                  7,
                                                                  8,
                                                                  16,
                                                                  32,
                                                                  64,
                                                                  100,
                                                                  0x7F,
                                                                  0x80,
                                                                  0xFF,
                                                                  0x100,
                                                                  0x7FFF,
                                                                  0x8000,
                                                                  0xFFFF,
                                                                  0x10000,
                                                                  0x7FFFFFFF,
                                                                  0x80000000,
                                                                  0xFFFFFFFF,
                                                                  0x7FFFFFFFFFFFFFFF,
                                                                  0xFFFFFFFFFFFFFFFF};

    // A little- or big-endian value of 1, 2, 4 or 8 bytes written over the input.
    void put_interesting_binary(Bytes& input) {
        const std::size_t width = std::size_t(1) << below(4);
        if (input.size() < width) return;
        std::uint64_t value = pick_interesting();
        if (below(2) == 0) value = 0 - value;
        const std::size_t at = below(input.size() - width + 1);
        const bool big_endian = below(2) == 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t shift = 8 * (big_endian ? width - 1 - i : i);
            input[at + i] = std::uint8_t(value >> shift);
        }
    }

    std::uint64_t pick_interesting() { return INTERESTING[below(INTERESTING.size())]; }

    // The same values as decimal text, and numbers no double or integer holds.
    void put_interesting_text(Bytes& input) {
        static constexpr std::array<std::string_view, 6> WORDS = {
            "-1", "1e309", "-0", "0.1e-400", "18446744073709551616", "-9223372036854775809"};
        std::string text;
        if (below(3) == 0) {
            text = std::string(WORDS[below(WORDS.size())]);
        } else {
            const std::uint64_t value = pick_interesting();
            text = below(2) == 0 ? std::to_string(value)
                                 : std::to_string(static_cast<std::int64_t>(0 - value));
        }
        // Over a run of digits when the input has one at the spot, else inserted.
        const std::size_t at = below(input.size() + 1);
        std::size_t end = at;
        while (end < input.size() && (std::isdigit(input[end]) != 0 || input[end] == '-')) ++end;
        const auto first = input.begin() + static_cast<std::ptrdiff_t>(at);
        input.erase(first, input.begin() + static_cast<std::ptrdiff_t>(end));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), text.begin(), text.end());
    }

    std::mt19937_64 m_random;
    const std::vector<Bytes>& m_corpus;
    std::size_t m_max_len;
};

// The child's whole run; its exit status is the parent's to judge.
int run_inputs(const Options& options, const std::vector<Bytes>& corpus, std::uint64_t seed,
               SharedInput& shared, int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    for (const Bytes& input : corpus) run_one(shared, input);
    const std::uint64_t corpus_runs = corpus.size();
    if (options.seconds > 0) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(options.seconds);
        Mutator mutator(seed, corpus, options.max_len);
        while (Clock::now() < deadline) run_one(shared, mutator.next());
    }
    const std::uint64_t total = shared.header().executions.load();
    std::fprintf(stderr, "%s: %llu corpus inputs and %llu mutated inputs ran, seed %llu\n", argv[0],
                 static_cast<unsigned long long>(corpus_runs),
                 static_cast<unsigned long long>(total - corpus_runs),
                 static_cast<unsigned long long>(seed));
    shared.header().finished.store(true);
    return 0;
}

// `kind` and the input's digest: the same input always gets the same name.
std::string digest_name(std::string_view kind, std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // 64-bit FNV-1a
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char digest[17];
    std::snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kind) + "-" + digest;
}

int report_crash(const Options& options, std::string_view input, std::string_view kind,
                 const char* what, const char* program) {
    std::error_code error;
    fs::create_directories(options.crash_dir, error);
    const fs::path path =
        fs::absolute(options.crash_dir / digest_name(kind, input), error).lexically_normal();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: %s, and its input could not be written to %s\n", program, what,
                     path.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: %s; the input is in %s (replay: %s %s)\n", program, what,
                 path.c_str(), program, path.c_str());
    return 1;
}

sigset_t child_ended_signal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    return set;
}

// Waits for the child, killing it when one input runs past the timeout.
int supervise(pid_t child, SharedInput& shared, const Options& options, const char* program) {
    const sigset_t child_ended = child_ended_signal();
    std::uint64_t seen = shared.header().executions.load();
    auto since = Clock::now();
    for (;;) {
        const timespec slice{0, 200'000'000};
        sigtimedwait(&child_ended, nullptr, &slice);
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
            if (shared.header().finished.load()) {
                std::fprintf(stderr,
                             "%s: the run failed after its last input (a leak or a fault at "
                             "exit; see the report above)\n",
                             program);
                return 1;
            }
            return report_crash(options, shared.current(), "crash", "an input crashed the target",
                                program);
        }
        const std::uint64_t now_seen = shared.header().executions.load();
        if (now_seen != seen) {
            seen = now_seen;
            since = Clock::now();
        } else if (Clock::now() - since > std::chrono::duration<double>(options.timeout)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            char what[96];
            std::snprintf(what, sizeof(what), "an input ran longer than %g seconds",
                          options.timeout);
            return report_crash(options, shared.current(), "timeout", what, program);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse_options(argc, argv);
    if (!options || options->paths.empty()) {
        std::fprintf(stderr,
                     "usage: %s [--seconds=N] [--seed=N] [--max-len=N] [--timeout=N] "
                     "[--crash-dir=DIR] CORPUS-OR-FILE...\n",
                     argv[0]);
        return 2;
    }
    const auto corpus = load_inputs(options->paths);
    if (!corpus) return 2;
    std::size_t capacity = options->max_len;
    for (const Bytes& input : *corpus) capacity = std::max(capacity, input.size());
    SharedInput shared(capacity);
    const std::uint64_t seed = options->seed.value_or(std::random_device()());

    // SIGCHLD stays blocked in the parent so that its wait never misses the end.
    const sigset_t child_ended = child_ended_signal();
    sigprocmask(SIG_BLOCK, &child_ended, nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        sigprocmask(SIG_UNBLOCK, &child_ended, nullptr);
        return run_inputs(*options, *corpus, seed, shared, argc, argv);
    }
    return supervise(child, shared, *options, argv[0]);
}
