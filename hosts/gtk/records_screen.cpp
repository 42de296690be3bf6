/*
 * Lets the player look over each level's best run and the last runs, and watch, export, delete or
 * submit the best of the level chosen. Keys enter through TakeKey, which matches them against the
 * ACTIONS table, and Draw lists that same table on the screen. Actions leave what they have to say
 * in said_, which Draw shows after the next redraw_. Watching and submitting outlast the key
 * press: a child process and a task on another thread report back on the main loop, and the
 * destructor detaches both.
 */
#include "hosts/gtk/records_screen.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "cli/printable_text.h"
#include "hosts/gtk/records_texts.h"
#include "hosts/gtk/run_submission.h"
#include "hosts/gtk/screen_drawing.h"

// Keys stand here in lower case, since TakeKey lowers the pressed key before comparing: Shift+E
// still exports. Draw shows the rows in this order.
const RecordsScreen::Action RecordsScreen::ACTIONS[] = {
    {RecordsText::Watch, GDK_KEY_Return, "Enter", &RecordsScreen::Watch},
    {RecordsText::Export, GDK_KEY_e, "E", &RecordsScreen::Export},
    {RecordsText::Delete, GDK_KEY_Delete, "Delete", &RecordsScreen::Delete},
    {RecordsText::Submit, GDK_KEY_s, "S", &RecordsScreen::Submit},
};

namespace {

// The time a run took at the speed it was played.
std::string Seconds(const KeptRun& run, bool japanese) {
    // A speed of 0 marks an unpaced run, which has no seconds to show and would divide by zero;
    // 1234 ticks at speed 60 give 20.57.
    if (run.speed == 0) return RecordsSaid(RecordsText::Unpaced, japanese);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f",
                  static_cast<double>(run.result.ticks) / run.speed);
    return RecordsSaid(RecordsText::Seconds, japanese, {seconds});
}

// 2026-12-26T05:30:00Z as 2026-12-26 05:30.
std::string ShortDate(const std::string& date) {
    // Sixteen characters reach to the end of the minutes; a shorter date is shown as it stands,
    // since substr throws when it starts past the end.
    return date.size() >= 16 ? date.substr(0, 10) + " " + date.substr(11, 5) : date;
}

std::string BestLine(int level, const std::optional<KeptRun>& best, bool japanese) {
    if (!best.has_value())
        return RecordsSaid(RecordsText::NoClearYet, japanese, {std::to_string(level)});
    return RecordsSaid(
        RecordsText::Best, japanese,
        {std::to_string(level), Seconds(*best, japanese), std::to_string(best->result.ticks),
         std::to_string(best->result.clock_left), ShortDate(best->date),
         RecordsSaid(best->live ? RecordsText::Live : RecordsText::NotLive, japanese)});
}

std::string RunLine(const KeptRun& run, bool japanese) {
    const std::string gap = RecordsSaid(RecordsText::Gap, japanese);
    return RecordsSaid(RecordsText::Run, japanese,
                       {ShortDate(run.date), std::to_string(run.result.level),
                        RecordsSaid(OutcomeText(run.result.outcome), japanese),
                        std::to_string(run.result.ticks), std::to_string(run.result.clock_left),
                        run.result.fresh ? "" : gap + RecordsSaid(RecordsText::Continued, japanese),
                        run.live ? gap + RecordsSaid(RecordsText::Live, japanese) : ""});
}

}  // namespace

RecordsScreen::~RecordsScreen() {
    // Both callbacks hold this screen's address, so neither may fire after it is gone. A program
    // still playing a best is left to run on.
    if (watch_source_ != 0) g_source_remove(watch_source_);
    if (submitting_ != nullptr) {
        // Cancelling is enough to keep the answer's callback from running; the task holds its own
        // reference to the cancellable, so ours can go at once.
        g_cancellable_cancel(submitting_);
        g_object_unref(submitting_);
    }
}

void RecordsScreen::Open() {
    open_ = true;
    japanese_ = settings_().language == "ja";
    // The first level with a best, as the player most likely comes to see it.
    for (int level = 3; level >= 1; --level) {
        // Counting down lets the lowest level win: with bests at 2 and 3, level_ becomes 3, then
        // 2. With none, the level chosen before stays.
        if (bests_->Best(level).has_value()) level_ = level;
    }
    delete_asked_ = false;
    said_.clear();
    redraw_();
}

void RecordsScreen::Close() {
    open_ = false;
    redraw_();
}

bool RecordsScreen::TakeKey(guint keyval, GtkWindow* parent) {
    if (!open_) return false;
    // While a best plays in its own window, this one waits for it.
    if (StillWatching()) return true;
    // The question to delete holds for one key only: it is taken back here, and only a second
    // Delete puts it back below.
    const bool asked = std::exchange(delete_asked_, false);
    if (asked) said_.clear();
    if (keyval == GDK_KEY_Escape || keyval == GDK_KEY_F9) {
        Close();
        return true;
    }
    if (keyval == GDK_KEY_Up || keyval == GDK_KEY_Down) {
        // Both ways wrap round within 1 to 3: Down takes 3 to 3 % 3 + 1 = 1, Up takes 1 to 2 % 3 +
        // 1 = 3.
        level_ = keyval == GDK_KEY_Down ? level_ % 3 + 1 : (level_ + 1) % 3 + 1;
    }
    for (const Action& action : ACTIONS) {
        if (action.key != gdk_keyval_to_lower(keyval)) continue;
        // The actions count on a best being there; Watch reads it without asking again.
        if (!bests_->Best(level_).has_value()) {
            said_ = Said(RecordsText::NoBestTo, {std::to_string(level_), Said(action.name)});
        } else {
            delete_asked_ = asked && action.run == &RecordsScreen::Delete;
            (this->*action.run)(parent);
        }
    }
    redraw_();
    return true;
}

void RecordsScreen::Watch(GtkWindow*) {
    const KeptRun& best = *bests_->Best(level_);
    const std::string replay = bests_->BestPath(level_);
    const std::string speed = std::to_string(best.speed);
    gchar* program = g_file_read_link("/proc/self/exe", nullptr);
    const gchar* paced[] = {program, "--replay", replay.c_str(), "--speed", speed.c_str(), nullptr};
    const gchar* unpaced[] = {program, "--replay", replay.c_str(), "--unpaced", nullptr};
    GError* failure = nullptr;
    // With no path nothing is spawned and failure stays null, which is how the message below tells
    // an unknown path from a failed spawn. The child is left unreaped because g_child_watch_add
    // has to reap it itself.
    const bool started =
        program != nullptr &&
        g_spawn_async(nullptr, const_cast<gchar**>(best.speed != 0 ? paced : unpaced), nullptr,
                      G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &watching_, &failure);
    g_free(program);
    if (!started) {
        said_ = Said(RecordsText::CannotPlay,
                     {failure != nullptr ? failure->message : Said(RecordsText::PathUnknown)});
        if (failure != nullptr) g_error_free(failure);
        return;
    }
    said_ = Said(RecordsText::Watching, {std::to_string(level_)});
    watch_source_ = g_child_watch_add(watching_, OnWatchEnded, this);
}

void RecordsScreen::OnWatchEnded(GPid, gint, gpointer self) {
    auto* screen = static_cast<RecordsScreen*>(self);
    screen->watch_source_ = 0;
    screen->WatchEnded();
    screen->redraw_();
}

// GLib reaps the child on a thread of its own and tells this one later: a key pressed in
// between, once the program is gone, would be lost.
bool RecordsScreen::StillWatching() {
    if (watching_ == 0) return false;
    // Ours and unreaped, a finished child is still there to signal.
    if (kill(watching_, 0) == 0 || errno != ESRCH) return true;
    // The process is gone but its watch has not fired. The source has to go first, or OnWatchEnded
    // would run WatchEnded a second time, on a pid already cleared.
    g_source_remove(watch_source_);
    watch_source_ = 0;
    WatchEnded();
    return false;
}

void RecordsScreen::WatchEnded() {
    g_spawn_close_pid(watching_);
    watching_ = 0;
    // The window that played it kept its own runs in the same folder.
    std::vector<std::string> errors;
    bests_->Load(&errors);
    said_.clear();
}

void RecordsScreen::Export(GtkWindow* parent) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        Said(RecordsText::ExportTitle).c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
        Said(RecordsText::Cancel).c_str(), GTK_RESPONSE_CANCEL, Said(RecordsText::Save).c_str(),
        GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    const std::string name = "velkor2-level-" + std::to_string(level_) + ".replay";
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        std::string error;
        if (path != nullptr)
            said_ = bests_->ExportBest(level_, path, &error) ? Said(RecordsText::ExportedTo, {path})
                                                             : error;
        g_free(path);
    }
    gtk_widget_destroy(chooser);
}

void RecordsScreen::Delete(GtkWindow*) {
    // A best is asked for once more: its recording cannot be made again.
    if (!delete_asked_) {
        delete_asked_ = true;
        said_ = Said(RecordsText::DeleteAgain, {std::to_string(level_)});
        return;
    }
    // Reached only on the second Delete in a row, for which TakeKey restored the flag.
    delete_asked_ = false;
    std::string error;
    said_ = bests_->DeleteBest(level_, &error)
                ? Said(RecordsText::Deleted, {std::to_string(level_)})
                : error;
}

void RecordsScreen::Submit(GtkWindow*) {
    // One submission at a time: submitting_ stays set until the answer's callback clears it.
    if (submitting_ != nullptr) return;
    const HostSettings settings = settings_();
    if (settings.records_url.empty()) {
        said_ = Said(RecordsText::NoService, {HostSettingsPath()});
        return;
    }
    gchar* replay = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(bests_->BestPath(level_).c_str(), &replay, &size, nullptr)) {
        said_ = Said(RecordsText::CannotRead, {std::to_string(level_)});
        return;
    }
    const std::string player = settings.player.empty() ? g_get_user_name() : settings.player;
    said_ = Said(RecordsText::Sending, {std::to_string(level_), settings.records_url});
    submitting_ = g_cancellable_new();
    // The replay's length is given so that a zero byte in it does not cut it short.
    SubmitRun(settings.records_url, player, std::string(replay, size), submitting_,
              [this](const std::string& line) {
                  g_clear_object(&submitting_);
                  // The service's words are shown, never obeyed.
                  said_ = MessageText(line);
                  redraw_();
              });
    g_free(replay);
}

void RecordsScreen::Draw(cairo_t* cairo, double left, double top, double width,
                         double height) const {
    if (!open_) return;
    cairo_save(cairo);
    DimPicture(cairo, left, top, width, height, 0.85);
    cairo_rectangle(cairo, left, top, width, height);
    cairo_clip(cairo);
    // Thirty lines fill the picture: three bests, their actions, twenty runs and headings.
    const double line = height / 30;
    ScreenText text(cairo, line * 0.62);
    double y = top + line * 0.4;
    auto write = [&](const std::string& shown, double shade) {
        cairo_set_source_rgb(cairo, shade, shade, shade);
        text.Write(shown, left + line, y);
        y += line;
    };
    write(Said(RecordsText::Title), 1);
    for (int level = 1; level <= 3; ++level) {
        if (level == level_) {
            cairo_set_source_rgba(cairo, 1, 1, 1, 0.2);
            cairo_rectangle(cairo, left + line * 0.5, y - line * 0.05, width - line, line);
            cairo_fill(cairo);
        }
        write(BestLine(level, bests_->Best(level), japanese_), level == level_ ? 1 : 0.75);
    }
    std::string actions;
    for (const Action& action : ACTIONS)
        actions += Said(RecordsText::ActionKey, {action.key_name, Said(action.name)});
    write(actions, 0.9);
    // Written even when empty, so that the runs below keep their place.
    write(said_, 1);
    write(Said(RecordsText::LastRuns), 1);
    for (const KeptRun& run : bests_->LastRuns())
        write(RunLine(run, japanese_), 0.75);
    cairo_restore(cairo);
}
