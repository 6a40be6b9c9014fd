#pragma once
// Removal of narration audio when its document or its whole project goes away.
// Both are best effort and never fail: the deletion that calls them has its
// own outcome. Problems go to standard error as "[paragraph_audio_ops] ..."
// lines, never through the log. Any thread.

#include <string_view>

namespace tolvane::audio {

// Deletes the audio files of one document's paragraph_audio rows (and their
// ".raw.wav" intermediates), then the rows themselves.
void delete_file_paragraph_audio(std::string_view project_id, std::string_view file_path);

// Deletes the audio files of every paragraph_audio row of the project and
// their intermediates, silently; the rows stay (the project folder is about to
// go). A project without a database is left alone.
void delete_project_paragraph_audio_files(std::string_view project_id);

// Has the project store run the two deletions above when a tree deletion
// removes documents and before a project's folder goes. Any thread; repeated
// calls register once.
void register_paragraph_audio_cleanup();

}  // namespace tolvane::audio
