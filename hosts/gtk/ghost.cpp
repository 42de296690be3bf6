/*
 * Runs this same executable headless on a recording and gathers the trace it prints through a
 * pipe, all on the GLib main loop. Start sets one watch on the pipe and one on the child's exit,
 * which may fire in either order. Each clears its own fields when done, so that Stop undoes only
 * what is left. The path is read once the pipe ends.
 */
#include "hosts/gtk/ghost.h"

#include <signal.h>
#include <sys/wait.h>

void Ghost::Start(const std::string& replay) {
    Stop();
    gchar* program = g_file_read_link("/proc/self/exe", nullptr);
    if (program == nullptr) return;
    const gchar* arguments[] = {program,   "--headless", "--replay", replay.c_str(),
                                "--trace", "-",          nullptr};
    gint output = -1;
    const bool started = g_spawn_async_with_pipes(
        nullptr, const_cast<gchar**>(arguments), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
        nullptr, &child_, nullptr, &output, nullptr, nullptr);
    g_free(program);
    // No ghost then: the run goes on without it.
    if (!started) return;
    child_watch_ = g_child_watch_add(child_, OnEnded, this);
    output_ = g_io_channel_unix_new(output);
    g_io_channel_set_close_on_unref(output_, TRUE);
    // A null encoding passes the bytes through without UTF-8 checks; nonblocking reads keep
    // OnOutput from stalling the main loop between the child's writes.
    g_io_channel_set_encoding(output_, nullptr, nullptr);
    g_io_channel_set_flags(output_, G_IO_FLAG_NONBLOCK, nullptr);
    output_watch_ = g_io_add_watch(
        output_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnOutput, this);
}

void Ghost::Stop() {
    if (output_watch_ != 0) g_source_remove(output_watch_);
    output_watch_ = 0;
    if (output_ != nullptr) g_io_channel_unref(output_);
    output_ = nullptr;
    if (child_watch_ != 0) {
        g_source_remove(child_watch_);
        kill(child_, SIGKILL);
        // With its watch removed, nothing else would reap the child; SIGKILL cannot be caught, so
        // the wait is short.
        waitpid(child_, nullptr, 0);
        g_spawn_close_pid(child_);
    }
    child_watch_ = 0;
    child_ = 0;
    trace_.clear();
    path_ = GhostPath();
    ready_ = false;
}

gboolean Ghost::OnOutput(GIOChannel* channel, GIOCondition, gpointer self) {
    auto* ghost = static_cast<Ghost*>(self);
    char buffer[65536];
    gsize read = 0;
    GIOStatus status;
    while ((status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr)) ==
           G_IO_STATUS_NORMAL)
        ghost->trace_.append(buffer, read);
    if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
    // The whole trace is in: the path is known from here.
    ghost->path_.Read(ghost->trace_);
    ghost->trace_.clear();
    ghost->trace_.shrink_to_fit();
    ghost->ready_ = !ghost->path_.Empty();
    // G_SOURCE_REMOVE drops this watch, so its id is cleared to keep Stop from removing it again.
    ghost->output_watch_ = 0;
    g_io_channel_unref(ghost->output_);
    ghost->output_ = nullptr;
    return G_SOURCE_REMOVE;
}

void Ghost::OnEnded(GPid child, gint, gpointer self) {
    auto* ghost = static_cast<Ghost*>(self);
    g_spawn_close_pid(child);
    ghost->child_watch_ = 0;
    ghost->child_ = 0;
}
