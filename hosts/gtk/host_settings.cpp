/*
 * Reads and writes the window's settings as a GLib key file, one group for the window's values and
 * one for the key bindings. LoadHostSettings looks at the file's kind and size before parsing it,
 * fills a separate HostSettings through the Read helpers and hands it over only when every checked
 * value passes. The checking helpers return true for an absent key, so that the default stands,
 * and false with a reason, to which the loader adds the path. SaveHostSettings builds its text
 * from the struct alone and writes it through OutputFile.
 */
#include "hosts/gtk/host_settings.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "cli/output_file.h"
#include "cli/printable_text.h"
#include "hosts/gtk/run_submission.h"
#include "pacing/tick_schedule.h"

namespace {

constexpr const char* GROUP = "window";
constexpr const char* KEYS_GROUP = "keys";
constexpr int MAX_SCALE = 16;
// Far above what the window writes; a larger file is not its settings, and reading it whole
// would hold the window back.
constexpr long long MAX_SETTINGS_BYTES = 64 * 1024;

// An integer key within its range; left as it is when the key is absent.
bool ReadInteger(GKeyFile* file, const char* key, int low, int high, int* value,
                 std::string* error) {
    // Asked first because GLib treats a missing key as an error, while here it is the ordinary
    // case.
    if (!g_key_file_has_key(file, GROUP, key, nullptr)) return true;
    GError* failure = nullptr;
    const int read = g_key_file_get_integer(file, GROUP, key, &failure);
    // A failed read returns 0, which the file could also hold, so the error tells them apart and
    // not the number.
    if (failure != nullptr) {
        *error = failure->message;
        g_error_free(failure);
        return false;
    }
    // Both ends are allowed: a scale of 16 passes and 17 does not. A written scale of 0 is refused
    // too; "none remembered" is said by leaving the key out.
    if (read < low || read > high) {
        *error = std::string(key) + " must be from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not " + std::to_string(read);
        return false;
    }
    *value = read;
    return true;
}

bool ReadLanguage(GKeyFile* file, std::string* language, std::string* error) {
    gchar* read = g_key_file_get_string(file, GROUP, "language", nullptr);
    if (read == nullptr) return true;
    // Copied so that GLib's string can be freed once, ahead of both ways out.
    const std::string text = read;
    g_free(read);
    if (!IsMenuLanguage(text)) {
        *error = "language must be ja or en, not '" + text + "'";
        return false;
    }
    *language = text;
    return true;
}

// A text setting, absent or empty left as it is.
std::string ReadText(GKeyFile* file, const char* key) {
    gchar* read = g_key_file_get_string(file, GROUP, key, nullptr);
    // An absent key comes back as an empty string; g_free accepts a null pointer, so that case
    // needs no branch.
    const std::string text = read != nullptr ? read : "";
    g_free(read);
    return text;
}

// Takes the pairs in the file's order without judging them; KeyBindings::Bind is what refuses an
// unknown game key or key name. With no [keys] group the list is null, which the loop and
// g_strfreev both accept.
void ReadKeys(GKeyFile* file, HostSettings* settings) {
    gchar** names = g_key_file_get_keys(file, KEYS_GROUP, nullptr, nullptr);
    for (gchar** name = names; name != nullptr && *name != nullptr; ++name) {
        gchar* value = g_key_file_get_string(file, KEYS_GROUP, *name, nullptr);
        if (value != nullptr) settings->keys.emplace_back(*name, value);
        g_free(value);
    }
    g_strfreev(names);
}

bool ReadGhost(GKeyFile* file, bool* ghost, std::string* error) {
    gchar* read = g_key_file_get_string(file, GROUP, "ghost", nullptr);
    if (read == nullptr) return true;
    const std::string text = read;
    g_free(read);
    // The match is exact, so "On" or "true" is an error and not a guess.
    if (text != "on" && text != "off") {
        *error = "ghost must be on or off, not '" + text + "'";
        return false;
    }
    *ghost = text == "on";
    return true;
}

bool ReadSettings(GKeyFile* file, HostSettings* settings, std::string* error) {
    ReadKeys(file, settings);
    // The chain stops at the first failure, so *error holds that key's reason. What was filled in
    // before it does not matter, as the loader drops the whole struct.
    if (!ReadInteger(file, "scale", 1, MAX_SCALE, &settings->scale, error) ||
        !ReadInteger(file, "speed", MIN_TICKS_PER_SECOND, MAX_TICKS_PER_SECOND, &settings->speed,
                     error) ||
        !ReadLanguage(file, &settings->language, error) ||
        !ReadGhost(file, &settings->ghost, error)) {
        return false;
    }
    settings->records_url = ReadText(file, "records_url");
    // An empty address is let through because it means that there is no records service.
    if (!settings->records_url.empty() && !IsRecordsUrl(settings->records_url)) {
        *error = "records_url must be an http:// or https:// address, not '" +
                 MessageText(settings->records_url) + "'";
        return false;
    }
    settings->player = ReadText(file, "player");
    if (!g_key_file_has_key(file, GROUP, "fullscreen", nullptr)) return true;
    GError* failure = nullptr;
    // FALSE comes back both for "false" and for a value that is no boolean; only the error
    // separates the two.
    settings->fullscreen = g_key_file_get_boolean(file, GROUP, "fullscreen", &failure) != FALSE;
    if (failure == nullptr) return true;
    *error = failure->message;
    g_error_free(failure);
    return false;
}

}  // namespace

bool IsMenuLanguage(const std::string& language) {
    return language == "ja" || language == "en";
}

std::string HostSettingsPath() {
    return std::string(g_get_user_config_dir()) + "/velkor2/settings.ini";
}

bool LoadHostSettings(const std::string& path, HostSettings* settings, std::string* error) {
    *settings = HostSettings{};
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return true;
    GStatBuf status;
    // Checked before loading, because the load reads the file to its end and a pipe could keep it
    // waiting. A file of exactly 65536 bytes still passes. When g_stat itself fails, the load
    // below is left to give the reason.
    if (g_stat(path.c_str(), &status) == 0 &&
        (!S_ISREG(status.st_mode) || status.st_size > MAX_SETTINGS_BYTES)) {
        *error = "settings " + path + ": " +
                 (S_ISREG(status.st_mode)
                      ? "the file is larger than " + std::to_string(MAX_SETTINGS_BYTES) + " bytes"
                      : std::string("not a plain file"));
        return false;
    }
    GKeyFile* file = g_key_file_new();
    GError* failure = nullptr;
    // Filled apart from *settings, so that a bad key halfway through leaves the caller with plain
    // defaults and not a mixture.
    HostSettings read;
    bool ok = g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, &failure) != FALSE;
    if (!ok) {
        *error = failure->message;
        g_error_free(failure);
    } else {
        ok = ReadSettings(file, &read, error);
    }
    g_key_file_free(file);
    // The reason then reads like "settings PATH: language must be ja or en, not 'fr'".
    if (!ok) {
        *error = "settings " + path + ": " + *error;
        return false;
    }
    *settings = read;
    return true;
}

bool SaveHostSettings(const std::string& path, const HostSettings& settings, std::string* error) {
    // The folder is all that comes before the last slash, so the path must contain one, as
    // HostSettingsPath's does.
    const std::string folder = path.substr(0, path.rfind('/'));
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
        *error = "cannot create the settings folder " + folder;
        return false;
    }
    // Starts empty and does not load the old file, so comments and keys unknown to HostSettings
    // are not carried over.
    GKeyFile* file = g_key_file_new();
    // Zero means none remembered and ReadInteger would refuse it as a scale at the next start, so
    // the key is left out.
    if (settings.scale != 0) g_key_file_set_integer(file, GROUP, "scale", settings.scale);
    g_key_file_set_boolean(file, GROUP, "fullscreen", settings.fullscreen);
    if (settings.speed != 0) g_key_file_set_integer(file, GROUP, "speed", settings.speed);
    g_key_file_set_string(file, GROUP, "language", settings.language.c_str());
    // Written only when on; a missing key reads back as the default, off.
    if (settings.ghost) g_key_file_set_string(file, GROUP, "ghost", "on");
    if (!settings.records_url.empty())
        g_key_file_set_string(file, GROUP, "records_url", settings.records_url.c_str());
    if (!settings.player.empty())
        g_key_file_set_string(file, GROUP, "player", settings.player.c_str());
    for (const auto& [name, key] : settings.keys)
        g_key_file_set_string(file, KEYS_GROUP, name.c_str(), key.c_str());
    gchar* text = g_key_file_to_data(file, nullptr, nullptr);
    g_key_file_free(file);
    OutputFile output;
    bool written = output.Open(path, "settings", error);
    // A failed write is told by Finish, which then leaves the old file in place.
    if (written) {
        output.Write(text);
        written = output.Finish(error);
    }
    g_free(text);
    return written;
}
