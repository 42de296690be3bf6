/*
 * Posts one replay to the records service over a plain or TLS connection and hands back one line
 * of text. SubmitRun packs its arguments into a Submission owned by a GTask; Run calls Post on a
 * worker thread, and Finished passes the line to the caller on the main loop. Failures travel as
 * lines too, so the task itself fails only when cancelled. Both threads use the Submission without
 * a lock: the worker writes the line before it returns the task, and Finished reads it after.
 */
#include "hosts/gtk/run_submission.h"

#include <memory>

namespace {

// Checked before each read, so an answer can pass it by less than one buffer: at most 65535 + 4096
// = 69631 bytes are held.
constexpr gsize ANSWER_CAP = 64 * 1024;

struct Submission {
    std::string url;
    std::string player;
    std::string replay;
    SubmissionDone done;
    guint answer_within_seconds;
    std::string line;
};

std::string NoAnswerIn(guint seconds) {
    return "the records service did not answer within " + std::to_string(seconds) + " s";
}

// Takes over the error and frees it, once its message is copied into the line.
std::string Failure(const char* what, GError* error) {
    std::string line = std::string(what) + ": " + (error != nullptr ? error->message : "failed");
    if (error != nullptr) g_error_free(error);
    return line;
}

// Each blocking call is bounded by the socket's timeout, but a service that trickles bytes would
// keep the loop going: the whole exchange is bounded as well.
class Deadline {
  public:
    // Counted in microseconds on the monotonic clock, so a change of the system time does not move
    // the end: 60 s is 60,000,000.
    explicit Deadline(guint seconds)
        : seconds_(seconds), end_(g_get_monotonic_time() + seconds * G_TIME_SPAN_SECOND) {}
    bool Passed() const { return g_get_monotonic_time() >= end_; }
    // What is left for the next call, at least one second (the socket's timeout unit).
    guint Left() const {
        // Rounded down: 59.9 s left gives 59. Below one it gives 1, because a timeout of 0 would
        // mean none at all to GLib.
        const gint64 left = (end_ - g_get_monotonic_time()) / G_TIME_SPAN_SECOND;
        return left < 1 ? 1 : static_cast<guint>(left);
    }
    guint Seconds() const { return seconds_; }
    bool TimedOut(const GError* error) const {
        return Passed() || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    }

  private:
    guint seconds_;
    gint64 end_;
};

// Once the deadline has passed, any error is told as a missing answer, whatever the call itself
// reported.
std::string Failure(const char* what, GError* error, const Deadline& deadline) {
    if (error != nullptr && deadline.TimedOut(error)) {
        g_error_free(error);
        return NoAnswerIn(deadline.Seconds());
    }
    return Failure(what, error);
}

// The request over one connection, closed by the service after its answer.
std::string Post(const Submission& submission, GCancellable* cancellable) {
    GError* error = nullptr;
    GUri* uri = g_uri_parse(submission.url.c_str(), G_URI_FLAGS_NONE, &error);
    if (uri == nullptr) return Failure("records_url", error);
    const bool tls = g_strcmp0(g_uri_get_scheme(uri), "https") == 0;
    std::string path = g_uri_get_path(uri);
    // A path of /game/ becomes /game and a bare / becomes empty, so that adding /api/runs does not
    // double the slash.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // Reserved characters are escaped, so an & in the name goes out as %26 and cannot start
    // another parameter.
    gchar* player = g_uri_escape_string(submission.player.c_str(), nullptr, FALSE);
    // Asking in HTTP/1.0 rules out a chunked answer, so the bytes after the headers are the body
    // as it is.
    const std::string request = "POST " + path + "/api/runs?player=" + player +
                                " HTTP/1.0\r\nHost: " + g_uri_get_host(uri) +
                                "\r\nAccept: text/plain\r\nContent-Type: application/octet-stream" +
                                "\r\nContent-Length: " + std::to_string(submission.replay.size()) +
                                "\r\n\r\n";
    g_free(player);
    g_uri_unref(uri);

    const Deadline deadline(submission.answer_within_seconds);
    GSocketClient* client = g_socket_client_new();
    g_socket_client_set_tls(client, tls);
    g_socket_client_set_timeout(client, deadline.Left());
    GSocketConnection* connection = g_socket_client_connect_to_uri(
        client, submission.url.c_str(), tls ? 443 : 80, cancellable, &error);
    g_object_unref(client);
    if (connection == nullptr) return Failure("cannot reach the records service", error, deadline);
    GSocket* socket = g_socket_connection_get_socket(connection);
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string answer;
    if (!g_output_stream_write_all(out, request.data(), request.size(), nullptr, cancellable,
                                   &error) ||
        !g_output_stream_write_all(out, submission.replay.data(), submission.replay.size(), nullptr,
                                   cancellable, &error)) {
        g_object_unref(connection);
        return Failure("cannot send the best", error, deadline);
    }
    char buffer[4096];
    gssize got = 1;  // the answer has not ended
    while (answer.size() < ANSWER_CAP && !deadline.Passed()) {
        g_socket_set_timeout(socket, deadline.Left());
        got = g_input_stream_read(in, buffer, sizeof buffer, cancellable, &error);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    g_object_unref(connection);
    if (error != nullptr) return Failure("no answer from the records service", error, deadline);
    // Only the deadline ends the loop with got above zero and room left; got starts at 1 so that
    // this holds even when no read was made.
    if (got > 0 && answer.size() < ANSWER_CAP) return NoAnswerIn(deadline.Seconds());

    // "HTTP/1.1 201 Created", headers, a blank line, then the line itself.
    const std::size_t blank = answer.find("\r\n\r\n");
    const std::string status = answer.substr(0, answer.find("\r\n"));
    if (blank == std::string::npos || status.rfind("HTTP/", 0) != 0)
        return "the records service gave an answer the game cannot read";
    const std::string body = answer.substr(blank + 4);
    gchar* headers = g_ascii_strdown(answer.c_str(), static_cast<gssize>(blank));
    const bool plain = std::string(headers).find("content-type: text/plain") != std::string::npos;
    g_free(headers);
    // The status code does not choose between these: a refusal in plain text shows its own words,
    // as an acceptance does.
    if (!plain || body.empty()) return "the records service answered " + status.substr(9);
    return body.substr(0, body.find('\n'));
}

void Run(GTask* task, gpointer, gpointer data, GCancellable* cancellable) {
    auto* submission = static_cast<Submission*>(data);
    submission->line = Post(*submission, cancellable);
    g_task_return_boolean(task, TRUE);
}

void Finished(GObject*, GAsyncResult* result, gpointer) {
    GTask* task = G_TASK(result);
    // GTask checks the cancellable here as well, so cancelling after Run has finished still
    // counts.
    GError* error = nullptr;
    // A cancelled task returns an error and its screen may be gone: nothing is told.
    if (!g_task_propagate_boolean(task, &error)) {
        g_error_free(error);
        return;
    }
    const auto* submission = static_cast<Submission*>(g_task_get_task_data(task));
    submission->done(submission->line);
}

}  // namespace

void SubmitRun(const std::string& records_url, const std::string& player, std::string replay,
               GCancellable* cancellable, SubmissionDone done, guint answer_within_seconds) {
    auto* submission = new Submission{
        records_url, player, std::move(replay), std::move(done), answer_within_seconds, ""};
    GTask* task = g_task_new(nullptr, cancellable, Finished, nullptr);
    g_task_set_task_data(task, submission,
                         [](gpointer data) { delete static_cast<Submission*>(data); });
    g_task_run_in_thread(task, Run);
    // The worker thread holds its own reference; the last one to go frees the Submission, and done
    // with it, called or not.
    g_object_unref(task);
}

bool IsRecordsUrl(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return false;
    const char* scheme = g_uri_get_scheme(uri);
    // Post sends only the path and adds a query of its own, so a query or fragment in the setting
    // would be lost.
    const bool ok = (g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0) &&
                    g_uri_get_host(uri) != nullptr && *g_uri_get_host(uri) != '\0' &&
                    g_uri_get_query(uri) == nullptr && g_uri_get_fragment(uri) == nullptr;
    g_uri_unref(uri);
    return ok;
}
