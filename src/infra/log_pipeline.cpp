/*
 * Formats events that pass the filter and writes them to the console and to the files of their
 * exact target. Dispatch renders the message and its fields into one payload per output, and each
 * spdlog sink adds the time, level and target through its own formatter and writes under its lock.
 * The sinks are driven directly, with no spdlog logger or registry between, so the filter here is
 * what decides. Outputs are added while the pipeline is being built, because dispatch reads them
 * without a lock.
 */
#include "infra/log_pipeline.hpp"

#include <fcntl.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace tolvane::log {
namespace {

// Indexed by the numbers in LevelFlag::format, so the order here and there must agree.
constexpr std::string_view LEVEL_NAMES[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
        case Level::Trace:
            return spdlog::level::trace;
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

// "%*": our level names, upper-case and with WARN rather than spdlog's "warning".
class LevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        std::string_view name = LEVEL_NAMES[2];
        switch (msg.level) {
            case spdlog::level::trace:
                name = LEVEL_NAMES[0];
                break;
            case spdlog::level::debug:
                name = LEVEL_NAMES[1];
                break;
            case spdlog::level::warn:
                name = LEVEL_NAMES[3];
                break;
            case spdlog::level::err:
                name = LEVEL_NAMES[4];
                break;
            default:
                break;
        }
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog copies a formatter by cloning its custom flags, so the copy needs a flag object of
    // its own.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelFlag>();
    }
};

// %^ and %$ bound the coloured range: the level alone.
std::unique_ptr<spdlog::formatter> line_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
    // The flag is registered before the pattern is set, because set_pattern compiles the pattern
    // and looks up custom flags as it does so.
    formatter->add_flag<LevelFlag>('*').set_pattern("[%Y-%m-%dT%H:%M:%S.%eZ] [%^%*%$] [%n] %v");
    return formatter;
}

// One unbuffered write(2) per line, so a crash loses at most the line in flight.
class TargetFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Takes ownership of the descriptor, which the destructor closes.
    explicit TargetFileSink(int fd) : m_fd(fd) {}
    ~TargetFileSink() override { ::close(m_fd); }

protected:
    // Called by base_sink with its mutex held, which keeps the several writes of a long line
    // together.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        const char* data = line.data();
        size_t left = line.size();
        while (left > 0) {
            // A write may take only part of the line: of 100 bytes with 60 written, the loop goes
            // on with the last 40. An interrupted call is tried again, and any other failure drops
            // what is left.
            ssize_t written = ::write(m_fd, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return;
            data += written;
            left -= static_cast<size_t>(written);
        }
    }
    void flush_() override {}

private:
    int m_fd;
};

// The separator goes in only after existing text, so "saved" with a=1 and b=2 gives "saved | a=1 |
// b=2", while an empty message gives "a=1 | b=2".
std::string render(std::string_view message, std::span<const Field> fields,
                   std::string_view separator) {
    std::string text(message);
    for (const Field& field : fields) {
        if (!text.empty()) text += separator;
        text.append(field.key).append("=").append(field.value);
    }
    return text;
}

}  // namespace

LogPipeline::LogPipeline(LogFilter filter, const Clock& clock)
    : m_filter(std::move(filter)), m_clock(&clock) {}

// A pipeline has one console, so a second call replaces the first.
void LogPipeline::add_console(std::FILE* out, Colour colour) {
    auto sink = std::make_shared<spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>>(
        out, colour == Colour::On ? spdlog::color_mode::always : spdlog::color_mode::never);
    sink->set_formatter(line_formatter());
    m_console = std::move(sink);
}

Result<void> LogPipeline::add_target_file(std::string target, const std::filesystem::path& file) {
    // O_CLOEXEC keeps programs started by this process from inheriting the log file.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected<AppError>(IoError::from_errno());
    auto sink = std::make_shared<TargetFileSink>(fd);
    sink->set_formatter(line_formatter());
    // Worked out before the next line moves the target away.
    std::string display_name = target_display_name(target);
    m_files.push_back({std::move(target), std::move(display_name), std::move(sink)});
    return {};
}

std::string target_display_name(std::string_view target) {
    std::string name(target);
    for (char& c : name) {
        // Changes ASCII letters alone, whatever the locale: "model_download" becomes
        // "MODEL_DOWNLOAD".
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

void LogPipeline::dispatch(Level level, std::string_view target, std::string_view message,
                           std::span<const Field> fields) const {
    if (!m_filter.enabled(level, target)) return;
    try {
        // Read once, so the console line and the file line of an event carry the same time.
        const Clock::WallTime now = m_clock->now();
        if (m_console) {
            // log_msg holds only a view of the text, so the payload must stay alive until log()
            // returns.
            std::string payload = render(message, fields, " ");
            m_console->log(spdlog::details::log_msg(now, {}, target, to_spdlog(level), payload));
        }
        for (const TargetFile& file : m_files) {
            // Files match the exact target, unlike filter entries: a file for "llm" does not
            // receive events of "llm::loader".
            if (file.target != target) continue;
            std::string payload = render(message, fields, " | ");
            file.sink->log(
                spdlog::details::log_msg(now, {}, file.display_name, to_spdlog(level), payload));
        }
    } catch (...) {
        // A log line is never worth failing the caller for.
    }
}

}  // namespace tolvane::log
