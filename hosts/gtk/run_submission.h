// A best sent to the records service named in the settings: POST URL/api/runs?player=NAME with
// the replay as the body, on a thread of its own so the window stays live while the service
// verifies; the service's one-line answer comes back on the main loop.
#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>

// Called on the main loop with the line to show, unless `cancellable` was cancelled first.
using SubmissionDone = std::function<void(const std::string& line)>;

// The service verifies before it answers; past `answer_within_seconds` the line says it did not
// answer, so a service that accepts and stays silent cannot leave the screen waiting.
constexpr guint SUBMISSION_ANSWER_WITHIN_SECONDS = 60;

void SubmitRun(const std::string& records_url, const std::string& player, std::string replay,
               GCancellable* cancellable, SubmissionDone done,
               guint answer_within_seconds = SUBMISSION_ANSWER_WITHIN_SECONDS);

// Whether `url` names a service the game can send to: http:// or https://, a host, no query.
bool IsRecordsUrl(const std::string& url);
