/*
 * Composes, stores and reads back a project's writing-context text, one file per ContextType.
 * Load, save and reset first turn the id into a path through the project check, and their writes
 * go through one helper that makes the folder and then writes atomically. Load also repairs: an
 * unreadable or blank file is replaced by a default built from the settings, and reset is a
 * removal followed by that same load. The ensure route, which runs after a settings save, refuses
 * to overwrite, because the user may have edited the file by then. Nothing is cached between
 * calls, so the file on disk is the only state.
 */
#include "local_llm/llm_context.hpp"

#include <system_error>
#include <vector>

#include "infra/atomic_write.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"
#include "infra/unicode_space.hpp"
#include "project/existing_project.hpp"
#include "project/hooks.hpp"
#include "project/project_settings.hpp"

namespace tolvane::local_llm::llm_context {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_TARGET = "studio_lib::local_llm::llm_context";

// The match is exact and case-sensitive: "formal" picks a line, while "Formal" adds none. The
// returned views point at string literals, so they stay valid after the settings are gone.
std::optional<std::string_view> tone_line(const std::optional<std::string>& ai_style) {
    if (!ai_style) return std::nullopt;
    if (*ai_style == "formal") return "Write in a professional, structured tone.";
    if (*ai_style == "casual") return "Write in a conversational, relaxed tone.";
    if (*ai_style == "technical") return "Write in a precise, detailed, and accurate tone.";
    if (*ai_style == "creative")
        return "Write in an imaginative, expressive tone with vivid prose.";
    return std::nullopt;
}

// Unlike the tone and focus lines, an unknown genre still yields a line: "Western" becomes "This
// is a Western project" followed by the general advice on genre conventions. That sentence is
// built at run time, so the function returns an owning string instead of a view.
std::optional<std::string> genre_line(const std::optional<std::string>& genre) {
    struct KnownGenre {
        std::string_view genre;
        std::string_view line;
    };
    static constexpr KnownGenre KNOWN[] = {
        {"Drama", "This is a Drama project \u2014 focus on dialogue and emotional impact."},
        {"Poetry", "This is a Poetry project \u2014 attend to rhythm, imagery, and form."},
        {"Academic", "This is an Academic project \u2014 maintain scholarly tone and rigor."},
        {"Technical", "This is a Technical project \u2014 be precise and well-structured."},
        {"Self-Help", "This is a Self-Help project \u2014 be clear, actionable, and encouraging."},
        {"Biography", "This is a Biography \u2014 maintain factual accuracy and narrative flow."},
        {"Historical", "This is a Historical project \u2014 maintain period accuracy."},
        {"Horror", "This is a Horror project \u2014 maintain atmosphere and dread."},
        {"Romance", "This is a Romance project \u2014 maintain emotional depth."},
        {"Thriller", "This is a Thriller project \u2014 maintain suspense and urgency."},
        {"Mystery", "This is a Mystery project \u2014 maintain tension and pacing."},
        {"Science Fiction", "This is a Science Fiction project \u2014 maintain genre conventions."},
        {"Fantasy", "This is a Fantasy project \u2014 maintain genre conventions."},
        {"Non-Fiction", "This is a Non-Fiction project \u2014 prioritize clarity and accuracy."},
        {"Fiction", "This is a Fiction project."},
    };
    // These values have to leave before the fallback at the end, which would otherwise turn
    // "Other" into "This is a Other project" and an empty genre into a sentence with a gap.
    if (!genre || genre->empty() || *genre == "Other") return std::nullopt;
    for (const KnownGenre& known : KNOWN) {
        if (*genre == known.genre) return std::string(known.line);
    }
    return "This is a " + *genre + " project \u2014 maintain genre conventions.";
}

// A template name without a case here adds no line, so a new template works without a change to
// this function but gets no focus sentence.
std::optional<std::string_view> focus_line(const std::optional<std::string>& template_name) {
    if (!template_name) return std::nullopt;
    if (*template_name == "screenplay")
        return "Focus on dialogue, action lines, and scene direction.";
    if (*template_name == "novel")
        return "Focus on narrative prose, character voice, and chapter flow.";
    if (*template_name == "blog") return "Focus on readability, engagement, and clear structure.";
    if (*template_name == "research")
        return "Focus on clarity, citations, and logical organization.";
    return std::nullopt;
}

// Takes a folder that has already passed the project check; a raw project id must not be joined
// into a path here.
fs::path context_file_path(const fs::path& project_folder, ContextType type) {
    return project_folder / paths::STUDIO_DIR_NAME / context_file_name(type);
}

bool has_visible_character(std::string_view text) {
    return !trim_unicode_space(text).empty();
}

std::string project_default_text(std::string_view project_id, ContextType type) {
    // Settings that cannot be read count as none: the fixed lines still make a usable file.
    auto settings = project::load_project_settings(project_id);
    return default_context_text(type,
                                settings ? *settings : std::optional<project::ProjectSettings>{});
}

// The folder comes first because the atomic write needs a place to put its file.
// create_directories reports no error when the folder already exists, so repeated writes pass
// through. `if_exists` decides what happens to a file already under that name.
Result<void> write_context_file(const fs::path& file, std::string_view text, IfExists if_exists) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    return write_file_atomically(file, text, if_exists);
}

Result<void> create_context_file(std::string_view project_id, ContextType type) {
    const fs::path folder = TRY(project::existing_project_dir(project_id));
    const fs::path file = context_file_path(folder, type);
    std::error_code error;
    // `error` is there to keep status() from throwing and is not tested. A file whose metadata
    // cannot be read counts as absent here, and the write below is then attempted.
    if (fs::exists(fs::status(file, error))) return {};
    // Refuse: a file that appeared since the check above is the user's and stays.
    return write_context_file(file, project_default_text(project_id, type), IfExists::Refuse);
}

// Each call logs and drops its own failure, so a problem with the inline file does not keep the
// chat file from being created.
void on_settings_saved(const project::ProjectSettings& saved) {
    ensure_context_file(saved.project_id, ContextType::Inline);
    ensure_context_file(saved.project_id, ContextType::Chat);
}

}  // namespace

// These names are the link to files already on disk: after a rename, load would find nothing under
// the new name and write a default, leaving the user's text behind in the old file.
std::string_view context_file_name(ContextType type) {
    return type == ContextType::Inline ? "llm_inline_context.md" : "llm_chat_context.md";
}

// The order is fixed: opening, tone, genre, focus, closing. A chat project with "casual", "Drama"
// and "novel" gets six lines, two opening, three from the settings and one closing; without
// settings three remain. Inline also gives six or three, with one opening and two closing lines.
std::string default_context_text(ContextType type,
                                 const std::optional<project::ProjectSettings>& settings) {
    std::vector<std::string> lines;
    if (type == ContextType::Inline) {
        lines.emplace_back("You are a writing assistant for authors.");
    } else {
        lines.emplace_back("You are a helpful writing assistant for authors.");
        lines.emplace_back(
            "Engage in conversation about the project, offer feedback, brainstorm ideas, and "
            "answer questions about craft.");
    }
    if (settings) {
        // emplace_back is needed for the views, since std::string accepts a string_view only by
        // explicit construction, which push_back would not do. The genre line is already a string
        // and is moved.
        if (auto line = tone_line(settings->ai_style)) lines.emplace_back(*line);
        if (auto line = genre_line(settings->genre)) lines.push_back(std::move(*line));
        if (auto line = focus_line(settings->template_)) lines.emplace_back(*line);
    }
    if (type == ContextType::Inline) {
        lines.emplace_back("Fix grammar errors and suggest one short improvement to the prose.");
        lines.emplace_back("Return only the revised text, no commentary.");
    } else {
        lines.emplace_back("Be concise but thorough. Ask clarifying questions when needed.");
    }

    std::string joined;
    for (const std::string& line : lines) {
        // The separator goes before every line but the first, so the text has no trailing newline.
        // This relies on the first line not being empty.
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    // Chat text is returned plain. Inline text is wrapped as a whole prompt: a system turn, a user
    // turn and an assistant turn left open. The empty, already closed think block makes the model
    // continue with the answer itself.
    if (type == ContextType::Chat) return joined;
    // "{context}" stays literal: inline suggestion puts the passage there.
    return "<|im_start|>system\n" + joined +
           "<|im_end|>\n<|im_start|>user\n{context}<|im_end|>\n<|im_start|>assistant\n"
           "<think>\n\n</think>\n\n";
}

Result<std::string> load_llm_context(std::string_view project_id, ContextType type) {
    const fs::path file = context_file_path(TRY(project::existing_project_dir(project_id)), type);
    // The text is looked at only after the read has succeeded. A read error is not passed on to
    // the caller; it leads to the default below, just as a blank file does.
    if (auto text = read_text_file(file); text && has_visible_character(*text)) {
        return std::move(*text);
    }
    std::string text = project_default_text(project_id, type);
    // Replace is required here, because a blank or unreadable file may still sit under this name
    // and Refuse would leave it in place. The default is returned only once it has been written.
    TRY(write_context_file(file, text, IfExists::Replace));
    return text;
}

Result<void> save_llm_context(std::string_view project_id, ContextType type,
                              std::string_view content) {
    const fs::path file = context_file_path(TRY(project::existing_project_dir(project_id)), type);
    return write_context_file(file, content, IfExists::Replace);
}

Result<std::string> reset_llm_context(std::string_view project_id, ContextType type) {
    const fs::path file = context_file_path(TRY(project::existing_project_dir(project_id)), type);
    std::error_code error;
    // The old file has to go first, since load keeps any file with visible text and would hand the
    // old text back. A failed removal therefore ends the reset before the load. When the file is
    // absent, whatever status() left in `error` is ignored.
    if (fs::exists(fs::status(file, error))) {
        fs::remove(file, error);
        if (error) return std::unexpected(IoError::from_error_code(error));
    }
    return load_llm_context(project_id, type);
}

void ensure_context_file(std::string_view project_id, ContextType type) {
    if (auto created = create_context_file(project_id, type); !created) {
        log::warn(LOG_TARGET, "[llm_context] failed to create {} for {}: {}",
                  context_file_name(type), project_id, created.error().io_text());
    }
}

void register_context_files_on_settings_save() {
    project::add_settings_saved_step(&on_settings_saved);
}

}  // namespace tolvane::local_llm::llm_context
