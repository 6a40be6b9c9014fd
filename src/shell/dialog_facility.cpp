#include "shell/dialog_facility.hpp"

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/dialog_options.hpp"
#include "shell/facility_args.hpp"
#include "shell/glib_handles.hpp"

namespace tolvane::shell {
namespace {

using nlohmann::json;

template <class Pending>
void free_pending(gpointer data, GClosure*) {
    delete static_cast<Pending*>(data);
}

std::string json_text(const json& value) {
    // File names need not be UTF-8; such bytes are replaced rather than failing the answer.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// One open dialog and the call it answers; freed with the dialog, so a dialog that goes
// without an answer (its window closed) still lets the call be answered.
struct PendingFileDialog {
    GtkFileChooserNative* dialog = nullptr;
    ReplyCallback reply;
    bool multiple = false;
};

// The folder of the last path a file dialog answered with in this process; the next
// dialog that is given no folder starts there. Main thread only, as the dialogs.
std::filesystem::path& last_answered_folder() {
    static std::filesystem::path folder;
    return folder;
}

void answer_file_dialog(GtkNativeDialog*, gint response, gpointer data) {
    auto* pending = static_cast<PendingFileDialog*>(data);
    // Dropped once the answer is out; the pending call goes with it.
    GObjectPtr<GtkFileChooserNative> dialog(pending->dialog);
    if (response != GTK_RESPONSE_ACCEPT) {
        pending->reply(std::string("null"));
        return;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
    json paths = json::array();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item != nullptr; item = item->next) {
        paths.push_back(static_cast<const char*>(item->data));
    }
    g_slist_free_full(names, g_free);
    if (!paths.empty()) {
        last_answered_folder() =
            std::filesystem::path(paths.front().get<std::string>()).parent_path();
    }
    if (pending->multiple) {
        pending->reply(json_text(paths));
    } else {
        pending->reply(json_text(paths.empty() ? json(nullptr) : paths.front()));
    }
}

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
    for (const DialogFilter& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating; the chooser sinks it
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const std::string& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

void start_file_dialog(GtkWindow* parent, GtkFileChooserAction action, const char* title,
                       const char* accept, const std::optional<std::string>& default_path,
                       const std::vector<DialogFilter>& filters, bool multiple,
                       ReplyCallback& reply) {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title, parent, action, accept, "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    }
    add_filters(chooser, filters);

    const std::filesystem::path& last = last_answered_folder();
    std::error_code gone;
    const DialogStart start = dialog_start(
        default_path.value_or(""),
        std::filesystem::is_directory(last, gone) ? last : std::filesystem::path(g_get_home_dir()));
    if (start.folder) gtk_file_chooser_set_current_folder(chooser, start.folder->c_str());
    if (start.name) {
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_current_name(chooser, start.name->c_str());
        } else if (start.folder) {
            gtk_file_chooser_select_filename(chooser, (*start.folder / *start.name).c_str());
        }
    }

    auto* pending = new PendingFileDialog{dialog, std::move(reply), multiple};
    g_signal_connect_data(dialog, "response", G_CALLBACK(answer_file_dialog), pending,
                          free_pending<PendingFileDialog>, GConnectFlags{});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// A message dialog's call; freed with the dialog.
struct PendingMessage {
    ReplyCallback reply;
    bool answers_choice = false;  // ask and confirm answer a boolean, message null
};

void answer_message(GtkDialog* dialog, gint response, gpointer data) {
    const auto* pending = static_cast<PendingMessage*>(data);
    if (pending->answers_choice) {
        pending->reply(std::string(response == GTK_RESPONSE_OK ? "true" : "false"));
    } else {
        pending->reply(std::string("null"));
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return GTK_MESSAGE_WARNING;
        case MessageKind::Error:
            return GTK_MESSAGE_ERROR;
        case MessageKind::Info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

struct Buttons {
    const char* ok;
    const char* cancel;  // nullptr: one button only
};

void start_message_dialog(GtkWindow* parent, const MessageDialogArgs& args, Buttons defaults,
                          ReplyCallback& reply) {
    // "%s": the message is shown as given, never read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        message_type(args.kind), GTK_BUTTONS_NONE, "%s", args.message.c_str());
    if (args.title) gtk_window_set_title(GTK_WINDOW(dialog), args.title->c_str());
    if (defaults.cancel != nullptr) {
        gtk_dialog_add_button(GTK_DIALOG(dialog),
                              args.cancel_label.value_or(defaults.cancel).c_str(),
                              GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), args.ok_label.value_or(defaults.ok).c_str(),
                          GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    auto* pending = new PendingMessage{std::move(reply), defaults.cancel != nullptr};
    g_signal_connect_data(dialog, "response", G_CALLBACK(answer_message), pending,
                          free_pending<PendingMessage>, GConnectFlags{});
    gtk_widget_show_all(dialog);
}

template <class Args>
std::optional<Args> decoded_or_fail(std::string_view name, const json& args, ReplyCallback& reply) {
    auto decoded = decode_facility_args<Args>(name, args);
    if (!decoded) {
        reply(std::unexpected(decoded.error()));
        return std::nullopt;
    }
    return std::move(*decoded);
}

}  // namespace

bool dialog_command(GtkWindow* parent, std::string_view name, const json& args,
                    ReplyCallback& reply) {
    if (name == "open") {
        if (auto open = decoded_or_fail<OpenDialogArgs>(name, args, reply)) {
            const bool folders = open->directory;
            const char* fallback_title = folders ? "Open Folder" : "Open File";
            start_file_dialog(
                parent,
                folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
                open->title.value_or(fallback_title).c_str(), folders ? "_Select" : "_Open",
                open->default_path, open->filters, open->multiple, reply);
        }
        return true;
    }
    if (name == "save") {
        if (auto save = decoded_or_fail<SaveDialogArgs>(name, args, reply)) {
            start_file_dialog(parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                              save->title.value_or("Save File").c_str(), "_Save",
                              save->default_path, save->filters, false, reply);
        }
        return true;
    }
    Buttons buttons{};
    if (name == "message")
        buttons = {"OK", nullptr};
    else if (name == "ask")
        buttons = {"Yes", "No"};
    else if (name == "confirm")
        buttons = {"OK", "Cancel"};
    else
        return false;
    if (auto message = decoded_or_fail<MessageDialogArgs>(name, args, reply)) {
        start_message_dialog(parent, *message, buttons, reply);
    }
    return true;
}

}  // namespace tolvane::shell
