// The HTTP face of the service: the read API, submissions and the pages.
#pragma once

#include <httplib.h>

#include "records_service/gif_maker.h"
#include "records_service/job_queue.h"
#include "records_service/rate_limiter.h"
#include "records_service/store.h"
#include "records_service/web_files.h"

struct ServiceLimits {
    double submits_per_minute = 30;
    double reads_per_second = 50;
    int max_waiting_submits = 256;
};

// Routes the requests of `server` to the store, the runs' GIFs and the browser build's files
// (empty: run pages play nothing); all of them outlive it.
void ServeRecords(httplib::Server& server, Store& store, JobQueue& jobs, GifMaker& gifs,
                  const WebFiles& web, const ServiceLimits& limits);
